// Schedule files - loading the programme table.
#include "schedule/programmes.h"

#include "run/fatal_error.h"
#include "schedule/fields.h"
#include "schedule/list_file.h"

std::uint16_t parse_day_mask(std::string_view token) {
  std::uint16_t mask = 0;
  for (std::size_t position = 0; position < token.size() && position < 16; ++position)
    if (token[position] == 'o') mask |= static_cast<std::uint16_t>(1u << position);
  return mask;
}

bool parse_programme_line(std::string_view line, programme_entry& entry) {
  field_scanner fields(line);
  std::string_view mask;
  if (!fields.token(entry.title)) return false;
  fields.space();
  if (!fields.number(entry.channel)) return false;
  fields.space();
  if (!fields.token(mask)) return false;
  fields.space();
  const bool ok = fields.number(entry.start_hour) && fields.literal(':') &&
                  fields.number(entry.start_minute) && fields.literal(':') &&
                  fields.number(entry.start_second) && fields.literal('-') &&
                  fields.number(entry.end_hour) && fields.literal(':') &&
                  fields.number(entry.end_minute) && fields.literal(':') &&
                  fields.number(entry.end_second);
  if (!ok) return false;
  entry.days = parse_day_mask(mask);
  return true;
}

programme_table parse_programmes(std::string bytes) {
  programme_table table;
  table.text = std::make_unique<const std::string>(std::move(bytes));
  table.entries =
      parse_list<programme_entry>(*table.text, ERR_PROGRAMME_READ, parse_programme_line);
  return table;
}

programme_table load_programmes(const std::string& path) {
  return parse_programmes(read_list_file(path, ERR_PROGRAMME_OPEN, ERR_PROGRAMME_READ));
}
