// Fuzz target - kiro-import on an existing pair: the user's lines kept, and the pair read back.
#include <cstdint>
#include <string>
#include <string_view>

#include "import/own_lines.h"
#include "platform/encoding.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"
#include "scratch_files.h"

namespace {

// Whether `lines` stand in `bytes` one after another, each byte for byte.
template <class Fields>
bool in_order(std::string_view bytes, const std::vector<kept_line<Fields>>& lines, std::size_t& from) {
  for (const auto& line : lines) {
    // A last line without its line end gets one.
    const std::string_view kept = line.bytes;
    const std::size_t at = bytes.find(kept, from);
    if (at == std::string_view::npos) return false;
    from = at + kept.size();
  }
  return true;
}

template <class Fields>
void require_kept(std::string_view written, const kept_list<Fields>& kept) {
  std::size_t from = 0;
  require(in_order(written, kept.before, from));
  require(in_order(written, kept.after, from));
  if (kept.end_is_own) require(written.ends_with(kept.end));
}

}  // namespace

// The input's first byte says where it is cut into kiro.chn and kiro.prg. When
// the import would keep their lines, what it writes must read with kiro's own
// loaders as exactly the lines kept and its own, keep each line of the user's
// byte for byte and in order (or refuse), and
// give the same lines kept when it is read again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size == 0 ? 0 : static_cast<std::uint8_t>(bytes[0]) % (size + 1);
  const std::string folder = data_folder();
  put(folder + "kiro.chn", bytes.substr(cut == 0 ? 0 : 1, cut == 0 ? 0 : cut - 1), cut != 0);
  put(folder + "kiro.prg", bytes.substr(cut));
  existing_pair existing;
  try {
    existing = read_existing_pair(folder);
  } catch (...) {
    return 0;  // a conversion the system cannot make: the import's one catch says so
  }
  if (existing.outcome != existing_pair::status::ok) return 0;

  timetable table;
  table.channels = {{1, "総合"}, {3, "ＭＸ"}};
  table.lines = {{"ニュース", 1, 0x1f, 19, 0, 0, 19, 54, 0}, {"縺ｱ", 3, 0x40, 25, 0, 0, 26, 0, 0},
                 {"Café", 3, 0x7f, 6, 0, 0, 6, 30, 0}};
  fit_to_kept(table, existing);
  for (const bool utf8 : {false, true}) {
    const timetable_files files = render_timetable(table, utf8, existing.kept);
    // Refused: the user's Shift_JIS would have to change.
    if (!files.misread_file.empty()) continue;
    const auto channels = parse_channels(files.channels);
    const auto programmes = parse_programmes(files.programmes);
    require(!channels.problems.has_error() && !programmes.problems.has_error());
    require(channels.table.entries.size() == files.expected.channels.size());
    require(programmes.table.entries.size() == files.expected.lines.size());
    for (std::size_t i = 0; i < files.expected.channels.size(); ++i) {
      const channel_entry& entry = channels.table.entries[i];
      require(entry.number == files.expected.channels[i].number &&
              name_of(channels.table, entry) == files.expected.channels[i].name);
    }
    for (std::size_t i = 0; i < files.expected.lines.size(); ++i) {
      const programme_entry& entry = programmes.table.entries[i];
      const timetable_line& line = files.expected.lines[i];
      require(title_of(programmes.table, entry) == line.title && entry.channel == line.channel &&
              entry.days == line.days && entry.start_hour == line.start_hour &&
              entry.end_hour == line.end_hour && entry.end_second == line.end_second);
    }
    require_kept(files.channels, existing.kept.channels);
    require_kept(files.programmes, existing.kept.programmes);

    // Read again, the pair keeps the same lines of the user's.
    put(folder + "kiro.chn", files.channels);
    put(folder + "kiro.prg", files.programmes);
    const existing_pair again = read_existing_pair(folder);
    require(again.outcome == existing_pair::status::ok);
    require(again.kept_lines == existing.kept_lines);
    require(again.kept.programmes.marked.size() == table.lines.size());
  }
  return 0;
}
