// Fuzz target - the guide reader and the timetable it gives, on the raw bytes of a guide.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/guide.h"
#include "import/timetable.h"
#include "platform/encoding.h"
#include "platform/xml_check.h"
#include "schedule/channels.h"
#include "schedule/list_file.h"
#include "schedule/programmes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("TZ", "Asia/Tokyo", 1);
  return 0;
}

// The guide goes in two pieces, cut where its first byte says, as a stream may
// cut it. A well-formed guide must pass xml_check, and give files that kiro's
// own loaders take whole, with one line per weekly line and every line a real
// time span.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size == 0 ? 0 : static_cast<std::uint8_t>(bytes[0]) % (size + 1);
  import_selection selection;
  long first_day = 0;
  if (!calendar_day(2026, 12, 14, first_day)) std::abort();
  selection.first_day = first_day;
  guide_reader reader([&](const guide_programme& p) { return near_selected_days(p, selection); });
  if (reader.feed(bytes.substr(0, cut), false)) return 0;
  if (reader.feed(bytes.substr(cut), true)) return 0;
  // What expat reads, the checks the Windows reader makes before XmlLite
  // must pass too, in the same two pieces.
  xml_check check;
  xml_problem problem;
  if (check.scan(bytes.substr(0, cut), problem) != std::string_view::npos ||
      check.scan(bytes.substr(cut), problem) != std::string_view::npos || !check.finish(problem))
    std::abort();
  const guide read = reader.take();
  const timetable table = build_timetable(read, selection, {{"\x91\x8d\x8d\x87", 3}});
  if (table.lines.size() > max_list_records || table.channels.size() > max_list_records) return 0;
  for (const auto& line : table.lines) {
    if (line.days == 0 || line.days > 0x7f) std::abort();
    if (line.end_hour * 3600L + line.end_minute * 60 + line.end_second <=
        line.start_hour * 3600L + line.start_minute * 60 + line.start_second)
      std::abort();
  }
  for (const bool utf8 : {false, true}) {
    const timetable_files files = render_timetable(table, utf8);
    const auto channels = parse_channels(files.channels, report_mode::all_errors);
    const auto programmes = parse_programmes(files.programmes, report_mode::all_errors);
    if (channels.problems.has_error() || programmes.problems.has_error()) std::abort();
    if (channels.table.entries.size() != table.channels.size()) std::abort();
    if (programmes.table.entries.size() != table.lines.size()) std::abort();
    // Each name and title reads back as it was meant, in kiro's Shift_JIS.
    for (std::size_t i = 0; i < table.channels.size(); ++i)
      if (name_of(channels.table, channels.table.entries[i]) != utf8_to_cp932(table.channels[i].name))
        std::abort();
    for (std::size_t i = 0; i < table.lines.size(); ++i)
      if (title_of(programmes.table, programmes.table.entries[i]) != utf8_to_cp932(table.lines[i].title))
        std::abort();
  }
  return 0;
}
