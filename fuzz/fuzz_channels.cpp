// Fuzz target - the channel loader on the raw bytes of a kiro.chn.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "schedule/channels.h"
#include "schedule/list_file.h"
#include "token_check.h"

// Either a table whose every name is one token of the file's own text, or one
// error of a record line; in both modes the same first error, and all the
// errors in line order; anything else stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const list_text text = list_text_of(std::string(reinterpret_cast<const char*>(data), size));
  const auto first = parse_channels(text, report_mode::first_error);
  const auto all = parse_channels(text, report_mode::all_errors);
  if (first.table.entries.size() > max_list_records) std::abort();
  if (first.problems.items.size() > 1) std::abort();
  if (first.problems.has_error() != all.problems.has_error()) std::abort();
  if (first.problems.has_error() &&
      (first.problems.items[0].code != all.problems.first_error()->code ||
       first.problems.items[0].line != all.problems.first_error()->line))
    std::abort();
  for (std::size_t i = 1; i < all.problems.items.size(); ++i)
    if (all.problems.items[i].line <= all.problems.items[i - 1].line) std::abort();
  for (const channel_entry& entry : all.table.entries) {
    if (!is_token_of(name_of(all.table, entry), text.text)) std::abort();
    if (channel_name(all.table, entry.number).empty()) std::abort();
  }
  // Each line the table took, read again by the careful reader alone, gives
  // the same entry: the quick reader never takes a line another way.
  for_each_taken_line(text.text, all.lines, [&](std::string_view line, std::size_t k) {
    channel_entry careful;
    channel_layout layout;
    if (parse_channel_line(line, careful, &layout, line_offset(text.text, line))) std::abort();
    const channel_entry& quick = all.table.entries[k];
    if (careful.name_at != quick.name_at || careful.name_size != quick.name_size ||
        careful.number != quick.number)
      std::abort();
  });
  return 0;
}
