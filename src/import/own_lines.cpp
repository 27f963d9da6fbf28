// kiro-import - sorting an existing pair's lines into the import's and the user's.
#include "import/own_lines.h"

#include <bit>
#include <map>
#include <utility>
#include <tuple>

#include "platform/encoding.h"
#include "sample_week.h"
#include "platform/text_file.h"
#include "schedule/channels.h"
#include "schedule/import_mark.h"
#include "schedule/list_file.h"
#include "schedule/programmes.h"

namespace {

constexpr std::string_view utf8_bom = "\xef\xbb\xbf";

bool beyond_ascii(std::string_view bytes) {
  // The cast matters where char is signed: the byte 0xe3 would be negative there and never reach
  // 0x80.
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// Reads the list at `path` into `kept`. `parse(text, read, after)` reads one
// record line (Shift_JIS, without its line end) as kiro does, and gives what
// follows its last field. The lines of `source`'s mark are the import's; those
// of another source's are kept as the user's are. Returns the number of the first line kiro cannot
// read, or 0.
template <class Fields, class Parse>
std::size_t read_kept(const regular_bytes& file, std::string_view source, kept_list<Fields>& kept,
                      Parse parse) {
  const std::string& raw = file.bytes;
  list_end_finder find_end;
  const std::size_t end = find_end(raw);
  const std::string_view data(raw.data(), end == std::string_view::npos ? raw.size() : end);
  // The set is decided once over all the data, before any line is split off, because every line
  // below is converted or not by it.
  kept.utf8 = utf8_list_text(data).has_value();
  std::string_view rest = data;
  if (kept.utf8 && rest.starts_with(utf8_bom)) {
    kept.byte_order_mark = utf8_bom;
    rest.remove_prefix(utf8_bom.size());
  }
  // Splits the kept lines at the import's first line. For user A, import, user B, import, user C,
  // `before` holds A and `after` holds B and C, so the next import writes its lines together
  // between A and B.
  bool after_mark = false;
  std::size_t records = 0;
  for (std::size_t number = 1; !rest.empty(); ++number) {
    const std::size_t newline = rest.find('\n');
    // Taken with its line end, and before next_dos_line moves `rest` on, so that a kept line can
    // be written back byte for byte.
    const std::string_view bytes = rest.substr(0, newline == std::string_view::npos ? rest.size() : newline + 1);
    std::string_view text;
    next_dos_line(rest, text);
    // The first line end found decides for the lines the import adds; kept lines carry their own
    // in their bytes.
    if (kept.line_end.empty() && newline != std::string_view::npos)
      kept.line_end = bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r' ? "\r\n" : "\n";
    if (text == list_end_marker) {
      kept.has_marker = true;
      // `bytes` points into `raw`, so the difference is the marker's offset there, and `end`
      // begins with the marker itself.
      kept.end = raw.substr(static_cast<std::size_t>(bytes.data() - raw.data()));
      break;
    }
    if (++records > max_list_records) return number;
    // Only the parser gets the converted text; what is kept for writing is `bytes`.
    const std::string sjis = kept.utf8 ? utf8_to_cp932(text) : std::string(text);
    Fields read{};
    std::string_view after;
    if (!parse(std::string_view(sjis), read, after)) return number;
    const auto mark = import_mark_source(after);
    // A line without a mark gives no value, which differs even from an empty source, so the user's
    // lines do not pass for the import's.
    if (mark == source) {
      kept.marked.push_back(std::move(read));
      after_mark = true;
    } else {
      kept.other_sources += mark ? 1 : 0;
      // Marked lines are left out of this, since they are written anew and cannot hold the file to
      // a character set.
      kept.beyond_ascii = kept.beyond_ascii || beyond_ascii(bytes);
      (after_mark ? kept.after : kept.before).push_back({std::string(bytes), std::move(read)});
    }
  }
  if (!kept.has_marker) kept.end = raw.substr(data.size());
  kept.rest = file.rest;
  // A marker with nothing but one line end after it is what the import itself writes; anything
  // more counts as the user's own.
  const auto plain_marker = [](std::string_view end) {
    if (!end.starts_with(list_end_marker)) return false;
    end.remove_prefix(list_end_marker.size());
    return end.empty() || end == "\n" || end == "\r\n";
  };
  // kiro never reads what follows the data, so its bytes say nothing of the file's set.
  kept.end_is_own = !kept.rest.empty() || (kept.has_marker ? !plain_marker(kept.end) : !kept.end.empty());
  // Lines are numbered from 1, so 0 is free to mean that all could be read.
  return 0;
}

bool read_channel(std::string_view text, timetable_channel& read, std::string_view& after) {
  channel_entry entry;
  channel_layout at;
  if (parse_channel_line(text, entry, &at)) return false;
  read.number = entry.number;
  read.name = std::string(entry.name(text));
  after = text.substr(at.name + entry.name_size);
  return true;
}

bool read_programme(std::string_view text, timetable_line& read, std::string_view& after) {
  programme_entry entry;
  programme_layout at;
  if (parse_programme_line(text, entry, &at)) return false;
  // Filled by position, so this order has to follow the members of timetable_line.
  read = {std::string(entry.title(text)), entry.channel,      entry.days,
          entry.start_hour,               entry.start_minute, entry.start_second,
          entry.end_hour,                 entry.end_minute,   entry.end_second};
  after = text.substr(at.end);
  return true;
}

template <class Fields, class Each>
void for_each_kept(const kept_list<Fields>& kept, Each each) {
  for (const auto& line : kept.before) each(line.read);
  for (const auto& line : kept.after) each(line.read);
}

// A programme line by all it lists but its days.
using airing = std::tuple<std::string, short, short, short, short, short, short, short>;
// The title comes separately because a guide's line holds it in UTF-8 and must be compared in
// Shift_JIS.
airing airing_of(const timetable_line& line, std::string title) {
  return {std::move(title),  line.channel,  line.start_hour, line.start_minute,
          line.start_second, line.end_hour, line.end_minute, line.end_second};
}

}  // namespace

existing_pair read_existing_pair(const std::string& folder, std::string_view source) {
  existing_pair existing;
  kept_pair& kept = existing.kept;
  for (const char* name : {channel_file_name, programme_file_name}) {
    // Only the data is read, as kiro reads it; what follows stays in the file.
    const regular_bytes file = read_regular_file(folder + name, max_list_bytes, list_end_finder());
    if (file.error.fault == io_fault::missing) continue;
    // Set before the checks, so that either failure names its file; cleared again after the loop
    // when both went well.
    existing.file = name;
    if (file.error) {
      existing.outcome = existing_pair::status::cannot_read;
      existing.error = file.error;
      return existing;
    }
    existing.line = name == std::string_view(channel_file_name) ? read_kept(file, source, kept.channels, read_channel)
                                                         : read_kept(file, source, kept.programmes, read_programme);
    if (existing.line != 0) {
      existing.outcome = existing_pair::status::unreadable;
      return existing;
    }
  }
  existing.file.clear();

  // The user's names first: a guide channel of such a name is that line's.
  for_each_kept(kept.channels, [&](const timetable_channel& line) {
    // try_emplace keeps the first number given to a name, so an earlier line wins over a later
    // one, and these lines over the marked ones below.
    existing.numbers.try_emplace(line.name, line.number);
    existing.reserved.channel_lines.insert(line.number);
  });
  for (const auto& line : kept.channels.marked)
    if (!existing.reserved.channel_lines.contains(line.number))
      existing.numbers.try_emplace(line.name, line.number);
  for_each_kept(kept.programmes, [&](const timetable_line& line) {
    existing.reserved.programme_lines.insert(line.channel);
  });
  existing.other_sources = kept.channels.other_sources + kept.programmes.other_sources;
  // The other sources' lines sit in the same vectors, so they are taken off to leave the user's
  // alone: five kept lines with two from another source give 3.
  existing.kept_lines = kept.channels.before.size() + kept.channels.after.size() +
                        kept.programmes.before.size() + kept.programmes.after.size() -
                        existing.other_sources;
  return existing;
}

bool is_sample_week(const std::string& folder) {
  for (const auto& [name, sample] : {std::pair{channel_file_name, sample_week_chn}, std::pair{programme_file_name, sample_week_prg}}) {
    const regular_bytes file = read_regular_file(folder + name, sample.size());
    if (file.error || file.bytes != sample) return false;
  }
  return true;
}

std::size_t fit_to_kept(timetable& table, const existing_pair& existing) {
  std::size_t left_out = 0;
  std::map<airing, std::uint16_t> days_by_hand;
  for_each_kept(existing.kept.programmes, [&](const timetable_line& line) {
    // Two kept lines that differ only in their days are joined here, so together they can cover a
    // guide's line.
    days_by_hand[airing_of(line, line.title)] |= line.days & 0x7f;
  });
  if (!days_by_hand.empty()) {
    std::erase_if(table.lines, [&](timetable_line& line) {
      const auto found = days_by_hand.find(airing_of(line, utf8_to_cp932(line.title)));
      if (found != days_by_hand.end()) {
        // With guide days 0x1f and kept days 0x11, two airings are counted and 0x0e stays. The
        // count must come before the next line clears those bits.
        left_out += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(line.days & found->second)));
        line.days &= static_cast<std::uint16_t>(~found->second);
      }
      return line.days == 0;
    });
  }

  // An import's channel that the user's lines still show stays, even when the
  // guide (or the selection) no longer has it.
  std::set<short> listed;
  for (const auto& channel : table.channels) listed.insert(channel.number);
  for (const auto& line : existing.kept.channels.marked) {
    const short number = line.number;
    if (!existing.reserved.programme_lines.contains(number) ||
        existing.reserved.channel_lines.contains(number) || listed.contains(number))
      continue;
    table.channels.push_back({number, cp932_to_utf8(line.name)});
    // Keeps a second marked line of the same number from listing the channel twice.
    listed.insert(number);
  }
  return left_out;
}
