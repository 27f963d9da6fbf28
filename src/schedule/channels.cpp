// Schedule files - loading the channel table and looking names up.
#include "schedule/channels.h"

#include "run/fatal_error.h"
#include "schedule/fields.h"
#include "schedule/list_file.h"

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
  return table;
}

channel_table load_channels(const std::string& path) {
  return parse_channels(read_list_file(path, ERR_CHANNEL_OPEN, ERR_CHANNEL_READ));
}

std::string_view channel_name(const channel_table& channels, short number) {
  for (const auto& entry : channels.entries)
    if (entry.number == number) return entry.name;
  return "Undefined";
}
