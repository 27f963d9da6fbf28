// kiro-import - selection, weekly lines and channel numbers; the text of kiro's two files.
#include "import/timetable.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "platform/local_time.h"
#include "platform/encoding.h"
#include "platform/utf8.h"
#include "schedule/import_mark.h"
#include "schedule/list_file.h"
#include "schedule/programmes.h"

namespace {

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

// Calls `each(code, bytes)` for every character; a byte that is not UTF-8
// comes alone with code 0xFFFD, so copying `bytes` loses nothing.
template <class Each>
void for_each_char(std::string_view text, Each each) {
  while (!text.empty()) {
    char32_t code = 0;
    std::size_t length = utf8_char(text, code);
    if (length == 0) {
      code = 0xFFFD;
      length = 1;
    }
    each(code, text.substr(0, length));
    text.remove_prefix(length);
  }
}

// Full-width forms of the half-width katakana U+FF61 to U+FF9F.
constexpr char16_t full_width_kana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

bool takes_semi_voiced_mark(char32_t kana) {
  return kana == 0x30CF || kana == 0x30D2 || kana == 0x30D5 || kana == 0x30D8 || kana == 0x30DB;
}

bool takes_voiced_mark(char32_t kana) {
  return (kana >= 0x30AB && kana <= 0x30C8 && kana != 0x30C3) || kana == 0x30A6 ||
         takes_semi_voiced_mark(kana);
}

bool is_ascii_space(char32_t code) {
  return code == ' ' || (code >= '\t' && code <= '\r');
}

// Characters that show nothing and are dropped; U+FEFF too, which at the start
// of a file would be taken for its byte-order mark.
bool is_control(char32_t code) {
  return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0xFEFF;
}

long day_of(const std::tm& local) {
  return static_cast<long>(days_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
}

// Compared as they would be written, so that the spaces of a name match as the user sees them.
bool names_channel(const guide_channel& channel, const std::string& folded_wanted) {
  if (fold_width(guide_token(channel.id, "")) == folded_wanted) return true;
  for (const auto& id : channel.more_ids)
    if (fold_width(guide_token(id, "")) == folded_wanted) return true;
  for (const auto& name : channel.display_names)
    if (fold_width(guide_token(name, "")) == folded_wanted) return true;
  return false;
}

// Titles are kept in UTF-8 until the files are written; the one place the
// character set is chosen is render_timetable.
std::string title_of(const guide_programme& programme) {
  // A programme without a title still needs a token kiro can read.
  return guide_token(programme.title, "無題");
}

}  // namespace

long local_day(std::time_t moment) { return day_of(local_fields_of(moment)); }

local_zone zone_of_days(const import_selection& selection) {
  // Two days either side hold the selected local days in any zone, and the
  // ends of most of their programmes.
  constexpr std::int64_t day = 86400;
  return read_local_zone((selection.first_day - 2) * day,
                         (selection.first_day + selection.days + 2) * day);
}

bool calendar_day(int year, int month, int day, long& result) {
  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  const std::time_t moment = utc_moment(date);
  if (date.tm_year != year - 1900 || date.tm_mon != month - 1 || date.tm_mday != day) return false;
  result = static_cast<long>(moment / 86400);
  return true;
}

std::string fold_width(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  char32_t pending = 0;  // a full-width kana that a following mark may voice
  auto flush = [&] {
    if (pending != 0) append_utf8(out, pending);
    pending = 0;
  };
  for_each_char(utf8, [&](char32_t code, std::string_view bytes) {
    // A half-width voiced mark joins the kana before it: ｶﾞ is ガ, ﾊﾟ is パ, ｳﾞ is ヴ.
    if (code == 0xFF9E && takes_voiced_mark(pending)) {
      pending = pending == 0x30A6 ? 0x30F4 : pending + 1;
      flush();
      return;
    }
    if (code == 0xFF9F && takes_semi_voiced_mark(pending)) {
      pending += 2;
      flush();
      return;
    }
    flush();
    if (code >= 0xFF01 && code <= 0xFF5E) {
      append_utf8(out, code - 0xFEE0);
    } else if (code == 0x3000) {
      out += ' ';
    } else if (code >= 0xFF61 && code <= 0xFF9F) {
      pending = full_width_kana[code - 0xFF61];
    } else {
      out.append(bytes);
    }
  });
  flush();
  return out;
}

std::string guide_token(std::string_view utf8, std::string_view fallback) {
  std::string out;
  bool space_pending = false;
  for_each_char(utf8, [&](char32_t code, std::string_view bytes) {
    if (is_ascii_space(code)) {
      space_pending = !out.empty();
      return;
    }
    if (is_control(code)) return;
    if (space_pending) append_utf8(out, 0x3000);
    space_pending = false;
    out.append(bytes);
  });
  return out.empty() ? std::string(fallback) : out;
}

namespace {

// A channel's name in kiro.chn: its first display name, else its id.
std::string channel_name_of(const guide_channel& channel) {
  const std::string fallback = guide_token(channel.id, "無名");
  return channel.display_names.empty() ? fallback : guide_token(channel.display_names.front(), fallback);
}

}  // namespace

void add_guide(guide& into, guide more) {
  // A channel that only programmes named has no name of its own to match by.
  std::map<std::string, std::size_t> by_id, by_name;
  const auto know = [&](const guide_channel& channel, std::size_t at) {
    by_id.try_emplace(channel.id, at);
    for (const auto& id : channel.more_ids) by_id.try_emplace(id, at);
    if (!channel.display_names.empty()) by_name.try_emplace(channel_name_of(channel), at);
  };
  for (std::size_t i = 0; i < into.channels.size(); ++i) know(into.channels[i], i);
  std::vector<std::size_t> index(more.channels.size());
  for (std::size_t i = 0; i < more.channels.size(); ++i) {
    guide_channel& channel = more.channels[i];
    std::optional<std::size_t> same;
    if (const auto known = by_id.find(channel.id); known != by_id.end()) same = known->second;
    if (!same && !channel.display_names.empty())
      if (const auto known = by_name.find(channel_name_of(channel)); known != by_name.end())
        same = known->second;
    if (!same) {
      index[i] = into.channels.size();
      know(channel, index[i]);
      into.channels.push_back(std::move(channel));
      continue;
    }
    index[i] = *same;
    guide_channel& first = into.channels[*same];
    if (first.display_names.empty()) {
      first.display_names = std::move(channel.display_names);
      if (!first.display_names.empty()) by_name.try_emplace(channel_name_of(first), *same);
    }
    if (channel.id != first.id) {
      by_id.try_emplace(channel.id, *same);
      first.more_ids.push_back(std::move(channel.id));
    }
  }
  for (guide_programme& programme : more.programmes) {
    programme.channel = index[programme.channel];
    into.programmes.push_back(std::move(programme));
  }
  if (more.first_start && (!into.first_start || *more.first_start < *into.first_start))
    into.first_start = more.first_start;
  if (more.last_start && (!into.last_start || *more.last_start > *into.last_start))
    into.last_start = more.last_start;
  into.programmes_read += more.programmes_read;
  into.bad_times += more.bad_times;
}

bool near_selected_days(const guide_programme& programme, const import_selection& selection) {
  const long day = day_of(local_fields_in(selection.zone, programme.start));
  return day >= selection.first_day - 1 && day <= selection.first_day + selection.days;
}

timetable build_timetable(const guide& read, const import_selection& selection,
                          const existing_numbers& existing, const reserved_numbers& reserved) {
  timetable table;

  // Which channels: every one, or those a --channel names.
  std::vector<bool> selected(read.channels.size(), selection.channels.empty());
  for (const auto& wanted : selection.channels) {
    const std::string folded = fold_width(guide_token(wanted, ""));
    bool found = false;
    for (std::size_t i = 0; i < read.channels.size(); ++i)
      if (names_channel(read.channels[i], folded)) selected[i] = found = true;
    if (!found) table.unmatched_channels.push_back(wanted);
  }

  // Numbers: a name already in kiro.chn keeps its number, the rest take the
  // lowest free ones from 1 in guide order. A number of the user's own
  // channel lines goes only to a channel of that line's name, which the line
  // then lists; one the user's programme lines use goes to no new name, so
  // those lines keep showing the channel they meant.
  std::vector<short> number(read.channels.size(), 0);
  std::vector<bool> numbered(read.channels.size(), false), by_hand(read.channels.size(), false);
  std::vector<bool> taken(65536, false), held(65536, false), hand_line(65536, false);
  const auto at = [](short n) { return static_cast<std::uint16_t>(n); };
  for (const short n : reserved.channel_lines) taken[at(n)] = hand_line[at(n)] = true;
  for (const short n : reserved.programme_lines) held[at(n)] = true;
  std::vector<std::string> names(read.channels.size());
  for (std::size_t i = 0; i < read.channels.size(); ++i) {
    if (!selected[i]) continue;
    names[i] = channel_name_of(read.channels[i]);
    const auto known = existing.find(utf8_to_cp932(names[i]));
    if (known == existing.end()) continue;
    const short n = known->second;
    if (hand_line[at(n)]) {
      // The first channel of that name takes the user's line; the user's line is kept.
      number[i] = n;
      numbered[i] = by_hand[i] = true;
      hand_line[at(n)] = false;
    } else if (!taken[at(n)]) {
      number[i] = n;
      numbered[i] = true;
      taken[at(n)] = true;
    }
  }
  int next = 1;
  for (std::size_t i = 0; i < read.channels.size(); ++i) {
    if (!selected[i]) continue;
    if (!numbered[i]) {
      while (next <= 32767 && (taken[at(static_cast<short>(next))] || held[at(static_cast<short>(next))]))
        ++next;
      // No number left: the caller refuses the table rather than write 0.
      if (next > 32767) {
        ++table.unnumbered;
        selected[i] = false;
        continue;
      }
      number[i] = static_cast<short>(next);
      taken[at(number[i])] = true;
    }
    table.channels.push_back({number[i], names[i], by_hand[i]});
  }

  // A programme without a stop ends where the next one on its channel starts,
  // and so does one whose stop is not after its start: tuner servers write the
  // start again, or a moment before it, for a length they do not know.
  std::vector<std::size_t> order(read.programmes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto& pa = read.programmes[a];
    const auto& pb = read.programmes[b];
    return std::tie(pa.channel, pa.start) < std::tie(pb.channel, pb.start);
  });
  // Walked from the end, each programme's next later start on its channel is
  // the next one's start, or, when that starts at the same time, its own.
  std::vector<std::optional<std::time_t>> later_start(read.programmes.size());
  for (std::size_t k = order.size(); k-- > 1;) {
    const auto& programme = read.programmes[order[k - 1]];
    const auto& next = read.programmes[order[k]];
    if (next.channel != programme.channel) continue;
    later_start[order[k - 1]] = next.start > programme.start ? next.start : later_start[order[k]];
  }
  std::vector<std::optional<std::time_t>> stops(read.programmes.size());
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const auto& programme = read.programmes[i];
    const bool stop_usable = programme.stop && *programme.stop > programme.start;
    stops[i] = stop_usable ? programme.stop : later_start[i];
  }

  std::vector<std::string> wanted_titles;
  for (const auto& text : selection.titles) wanted_titles.push_back(fold_width(guide_token(text, "")));

  using line_key = std::tuple<short, short, short, short, short, short, short, std::string>;
  std::map<line_key, std::uint16_t> merged;
  for (std::size_t i = 0; i < read.programmes.size(); ++i) {
    const guide_programme& programme = read.programmes[i];
    if (!selected[programme.channel]) continue;
    const std::tm begins = local_fields_in(selection.zone, programme.start);
    const long day = day_of(begins);
    if (day < selection.first_day || day >= selection.first_day + selection.days) continue;
    if (!wanted_titles.empty()) {
      const std::string folded = fold_width(title_of(programme));
      if (std::none_of(wanted_titles.begin(), wanted_titles.end(),
                       [&](const std::string& part) { return folded.find(part) != std::string::npos; }))
        continue;
    }
    if (!stops[i] || *stops[i] <= programme.start) {
      ++table.unusable;
      continue;
    }
    const std::tm ends = local_fields_in(selection.zone, *stops[i]);
    const long end_hour = ends.tm_hour + 24L * (day_of(ends) - day);
    const long start_seconds = begins.tm_hour * 3600L + begins.tm_min * 60L + begins.tm_sec;
    const long end_seconds = end_hour * 3600 + ends.tm_min * 60L + ends.tm_sec;
    // A clock turned back can put the local end before the start; an end
    // past the 16-bit hours kiro counts cannot be written.
    if (end_seconds <= start_seconds || end_hour > 32767) {
      ++table.unusable;
      continue;
    }
    ++table.kept;
    // kiro keeps minutes and seconds under 60; a leap second is the minute's last.
    const auto second = [](int s) { return static_cast<short>(s > 59 ? 59 : s); };
    merged[line_key{number[programme.channel], static_cast<short>(begins.tm_hour),
                    static_cast<short>(begins.tm_min), second(begins.tm_sec),
                    static_cast<short>(end_hour), static_cast<short>(ends.tm_min),
                    second(ends.tm_sec), title_of(programme)}] |= weekday_bit(begins.tm_wday);
  }
  table.lines.reserve(merged.size());
  for (const auto& [key, days] : merged) {
    const auto& [channel, sh, sm, ss, eh, em, es, title] = key;
    table.lines.push_back({title, channel, days, sh, sm, ss, eh, em, es});
  }
  return table;
}

namespace {

// One file, in the character set and line ends it is to have: the user's
// lines of `kept` as they were, the import's `lines` (UTF-8, without line
// ends) where the import's first line stood, then the end marker and what
// followed it.
struct rendered_list {
  std::string bytes;
  const file_rest* rest = nullptr;  // what follows `bytes`, when the user's tail goes on
  std::size_t replaced = 0;
  bool as_utf8 = false;   // Shift_JIS would have been misread
  bool set_kept = false;  // the set asked for was not taken
  // Not written: the user's Shift_JIS would be misread, for this line of the import's.
  bool misread = false;
  std::string misread_line;
};

// Whether the text holds a character of three bytes or more, valid UTF-8.
bool holds_wide_utf8(std::string_view text) {
  bool wide = false;
  for_each_char(text, [&](char32_t code, std::string_view bytes) {
    wide = wide || (code >= 0x800 && bytes.size() >= 3);
  });
  return wide;
}

template <class Fields>
rendered_list render_list(const kept_list<Fields>& kept, const std::vector<std::string>& lines,
                          bool utf8_asked, const std::string& mark) {
  rendered_list out;
  const bool own = kept.keeps_anything();
  // The user's bytes stay as they are, so the import's lines take their set;
  // ASCII reads the same in both.
  const bool set_of_file = own && (kept.beyond_ascii || !kept.byte_order_mark.empty());
  const bool utf8 = set_of_file ? kept.utf8 : utf8_asked;
  out.set_kept = utf8 != utf8_asked;
  const std::string line_end = own && !kept.line_end.empty() ? kept.line_end
                               : utf8                         ? "\n"
                                                              : "\r\n";
  std::string data = set_of_file && utf8 ? kept.byte_order_mark : "";
  const auto add_kept = [&](const std::vector<kept_line<Fields>>& kept_lines) {
    for (const auto& line : kept_lines) {
      data += line.bytes;
      // Only a last line can lack its line end, and something follows it now.
      if (!line.bytes.ends_with('\n')) data += line_end;
    }
  };
  add_kept(kept.before);
  std::string mine;
  for (const auto& line : lines) mine += line + ' ' + mark + line_end;
  data += utf8 ? mine : utf8_to_cp932_counted(mine, out.replaced);
  add_kept(kept.after);
  // What follows the data is never read by kiro, and stays as it was.
  const std::string tail = own ? kept.end : "";
  if (own) out.rest = &kept.rest;
  if (!own || !kept.has_marker) data += std::string(list_end_marker) + line_end;

  if (utf8) {
    // kiro reads a file as UTF-8 when it holds a character of three bytes or
    // more; one of two-byte characters alone needs the mark to say so.
    bool wide = false, non_ascii = false;
    for_each_char(data, [&](char32_t code, std::string_view) {
      wide = wide || code >= 0x800;
      non_ascii = non_ascii || code >= 0x80;
    });
    if (non_ascii && !wide) data.insert(0, "\xef\xbb\xbf");
  } else if (utf8_list_text(data)) {
    // Shift_JIS that happens to be valid UTF-8 with a character of three
    // bytes (縺ｱ is e3 81 b1) would be read as UTF-8: such a file goes as
    // UTF-8 with its mark, which kiro reads back into the same Shift_JIS,
    // unless that would change the user's lines.
    if (set_of_file) {
      out.misread = true;
      for (const auto& line : lines)
        if (holds_wide_utf8(utf8_to_cp932(line))) {
          out.misread_line = line;
          break;
        }
      return out;
    }
    data = "\xef\xbb\xbf" + cp932_to_utf8(data);
    out.as_utf8 = true;
  }
  out.bytes = data + tail;
  return out;
}

// A programme line as kiro reads it, without the mark and the line end.
std::string programme_line(const timetable_line& line) {
  std::string days(7, '-');
  for (int k = 0; k < 7; ++k)
    if (line.days & (1u << k)) days[static_cast<std::size_t>(k)] = 'o';
  char times[64];
  std::snprintf(times, sizeof times, "%02d:%02d:%02d-%02d:%02d:%02d", line.start_hour,
                line.start_minute, line.start_second, line.end_hour, line.end_minute,
                line.end_second);
  return line.title + ' ' + std::to_string(line.channel) + ' ' + days + ' ' + times;
}

}  // namespace

timetable_files render_timetable(const timetable& table, bool utf8, const kept_pair& kept,
                                 std::string_view source) {
  const std::string mark = source.empty() ? std::string(import_mark)
                                          : std::string(import_mark) + ' ' + std::string(source);
  timetable_files files;
  expected_pair& expected = files.expected;
  std::vector<std::string> channel_lines, programme_lines;
  for (const auto& line : kept.channels.before) expected.channels.push_back(line.read);
  for (const auto& channel : table.channels) {
    if (channel.by_hand) continue;
    channel_lines.push_back(std::to_string(channel.number) + ' ' + channel.name);
    expected.channels.push_back({channel.number, utf8_to_cp932(channel.name)});
  }
  for (const auto& line : kept.channels.after) expected.channels.push_back(line.read);

  for (const auto& line : kept.programmes.before) expected.lines.push_back(line.read);
  for (const auto& line : table.lines) {
    programme_lines.push_back(programme_line(line));
    timetable_line read = line;
    read.title = utf8_to_cp932(line.title);
    expected.lines.push_back(std::move(read));
  }
  for (const auto& line : kept.programmes.after) expected.lines.push_back(line.read);

  rendered_list channels = render_list(kept.channels, channel_lines, utf8, mark);
  rendered_list programmes = render_list(kept.programmes, programme_lines, utf8, mark);
  for (const auto& [name, list] : {std::pair{channel_file_name, &channels}, std::pair{programme_file_name, &programmes}})
    if (list->misread) {
      files.misread_file = name;
      files.misread_line = list->misread_line;
      return files;
    }
  files.channels = std::move(channels.bytes);
  files.programmes = std::move(programmes.bytes);
  if (channels.rest != nullptr) files.channels_rest = *channels.rest;
  if (programmes.rest != nullptr) files.programmes_rest = *programmes.rest;
  files.replaced = channels.replaced + programmes.replaced;
  files.channels_as_utf8 = channels.as_utf8;
  files.programmes_as_utf8 = programmes.as_utf8;
  files.channels_set_kept = channels.set_kept;
  files.programmes_set_kept = programmes.set_kept;
  return files;
}
