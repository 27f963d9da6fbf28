// Fuzz target - the programme loader on the raw bytes of a kiro.prg.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "schedule/list_file.h"
#include "schedule/programmes.h"
#include "token_check.h"

// Either a table whose every title is one token of the file's own text, or one
// error of a record line; in both modes the same first error; anything else
// stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const list_text text = list_text_of(std::string(reinterpret_cast<const char*>(data), size));
  const auto first = parse_programmes(text, report_mode::first_error);
  const auto all = parse_programmes(text, report_mode::all_errors);
  if (first.table.entries.size() > max_list_records) std::abort();
  if (first.problems.items.size() > 1) std::abort();
  if (first.problems.has_error() != all.problems.has_error()) std::abort();
  if (first.problems.has_error() &&
      (first.problems.items[0].code != all.problems.first_error()->code ||
       first.problems.items[0].column != all.problems.first_error()->column))
    std::abort();
  if (all.lines.size() != all.table.entries.size()) std::abort();
  for (const programme_entry& entry : all.table.entries)
    if (!is_token_of(title_of(all.table, entry), text.text)) std::abort();
  // Each line the table took, read again by the careful reader alone, gives
  // the same entry: the quick reader never takes a line another way.
  for_each_taken_line(text.text, all.lines, [&](std::string_view line, std::size_t k) {
    programme_entry careful;
    programme_layout layout;
    if (parse_programme_line(line, careful, &layout, line_offset(text.text, line))) std::abort();
    const programme_entry& quick = all.table.entries[k];
    if (careful.title_at != quick.title_at || careful.title_size != quick.title_size ||
        careful.days != quick.days || careful.channel != quick.channel ||
        careful.start_hour != quick.start_hour || careful.start_minute != quick.start_minute ||
        careful.start_second != quick.start_second || careful.end_hour != quick.end_hour ||
        careful.end_minute != quick.end_minute || careful.end_second != quick.end_second)
      std::abort();
  });
  return 0;
}
