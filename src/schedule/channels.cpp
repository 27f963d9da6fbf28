// Schedule files - loading the channel table and looking names up.
#include "schedule/channels.h"

#include <limits>

#include "run/fatal_error.h"
#include "schedule/fields.h"
#include "schedule/list_file.h"

namespace {

std::size_t index_of(short number) { return static_cast<std::size_t>(number + 32768); }

}  // namespace

bool parse_channel_line(std::string_view line, channel_entry& entry) {
  field_scanner fields(line);
  if (!fields.number(entry.number)) return false;
  fields.space();
  return fields.token(entry.name);
}

channel_table parse_channels(std::string bytes) {
  channel_table table;
  table.text = std::make_unique<const std::string>(std::move(bytes));
  table.entries = parse_list<channel_entry>(*table.text, ERR_CHANNEL_READ, parse_channel_line);
  // A number fits 16 bits and the table holds at most 32,767 entries, so a
  // direct index of every number is small and finds a name in one step.
  static_assert(max_list_records < std::numeric_limits<std::uint16_t>::max());
  table.first_with_number.assign(std::size_t{1} << 16, 0);
  for (std::size_t i = table.entries.size(); i-- > 0;)  // backwards: the first one wins
    table.first_with_number[index_of(table.entries[i].number)] = static_cast<std::uint16_t>(i + 1);
  return table;
}

channel_table load_channels(const std::string& path) {
  return parse_channels(read_list_file(path, ERR_CHANNEL_OPEN, ERR_CHANNEL_READ));
}

std::string_view channel_name(const channel_table& channels, short number) {
  const std::size_t position =
      channels.first_with_number.empty() ? 0 : channels.first_with_number[index_of(number)];
  return position == 0 ? "Undefined" : channels.entries[position - 1].name;
}
