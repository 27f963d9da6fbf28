// Schedule files - loading the channel table and looking names up.
#include "schedule/channels.h"

#include <cstdlib>
#include <limits>
#include <new>

#include "schedule/fields.h"

static_assert(sizeof(channel_entry) == 12);

namespace {

std::size_t index_of(short number) { return static_cast<std::size_t>(number + 32768); }

void set_name(channel_entry& entry, const char* line, std::string_view name, std::size_t line_at) {
  entry.name_at = place_in_text(line, name, line_at);
  entry.name_size = static_cast<std::uint32_t>(name.size());
}

// The shortest record line: a digit, a space, a byte of name and LF.
constexpr std::size_t shortest_channel_record = 4;

// The usual line, from `line` (its start, `line_at` bytes into the text) on
// to `end`, read in one quick pass: where its fields end, or null to send it
// to the careful pass.
const char* read_quickly(const char* line, const char* end, std::size_t line_at,
                         channel_entry& entry) {
  quick_fields fields(line, end);
  if (!fields.number(entry.number, true)) return nullptr;
  fields.space();
  std::string_view name;
  if (!fields.token(name)) return nullptr;
  set_name(entry, line, name, line_at);
  return fields.position();
}

}  // namespace

std::optional<line_fault> parse_channel_line(std::string_view line, channel_entry& entry,
                                             channel_layout* layout, std::size_t line_at) {
  if (layout == nullptr && read_quickly(line.data(), line.data() + line.size(), line_at, entry))
    return std::nullopt;
  field_scanner fields(line);
  fields.space();
  const std::size_t number_at = fields.offset();
  switch (fields.scan_number(entry.number)) {
    case field_scanner::number_result::ok: break;
    case field_scanner::number_result::none:
      if (fields.at_end() && number_at == line.size())
        return line_fault{problem_code::blank_line, 0, 0};
      return line_fault{problem_code::number_missing, number_at, token_length(fields.rest())};
    case field_scanner::number_result::out_of_range:
      return line_fault{problem_code::number_out_of_range, number_at, token_length(fields.rest())};
  }
  fields.space();
  const std::size_t name_at = fields.offset();
  std::string_view name;
  if (!fields.token(name)) return line_fault{problem_code::name_missing, name_at, 0};
  set_name(entry, line.data(), name, line_at);
  if (layout != nullptr) *layout = {number_at, name_at};
  return std::nullopt;
}

loaded_list<channel_table> parse_channels(const list_text& text, report_mode mode) {
  loaded_list<channel_table> loaded;
  loaded.problems = text.problems;
  if (loaded.problems.has_error()) return loaded;
  channel_table& table = loaded.table;
  table.text = text.text;
  table.storage = text.storage;
  parsed_list<channel_entry> list =
      parse_list<channel_entry>(text.text, mode, shortest_channel_record,
                                [](const char* line, const char* end, std::size_t line_at,
                                   channel_entry& entry) {
                                  return read_quickly(line, end, line_at, entry);
                                },
                                [&text](std::string_view line, channel_entry& entry) {
                                  return parse_channel_line(line, entry, nullptr,
                                                            line_offset(text.text, line));
                                });
  table.entries = std::move(list.entries);
  loaded.problems = std::move(list.problems);
  loaded.lines = std::move(list.lines);
  loaded.has_marker = list.has_marker;
  // A number fits 16 bits and the table holds at most 32,767 entries, so a
  // direct index of every number is small and finds a name in one step.
  static_assert(max_list_records < std::numeric_limits<std::uint16_t>::max());
  auto* const index = static_cast<std::uint16_t*>(std::calloc(std::size_t{1} << 16, sizeof(std::uint16_t)));
  if (index == nullptr) throw std::bad_alloc();
  table.first_with_number = std::shared_ptr<const std::uint16_t[]>(index, &std::free);
  for (std::size_t i = table.entries.size(); i-- > 0;)  // backwards: the first one wins
    index[index_of(table.entries[i].number)] = static_cast<std::uint16_t>(i + 1);
  return loaded;
}

loaded_list<channel_table> parse_channels(std::string bytes, report_mode mode) {
  return parse_channels(list_text_of(std::move(bytes)), mode);
}

loaded_list<channel_table> load_channels(const std::string& path, report_mode mode) {
  return parse_channels(read_list_text(path), mode);
}

bool has_channel(const channel_table& channels, short number) {
  return channels.first_with_number && channels.first_with_number[index_of(number)] != 0;
}

std::string_view channel_name(const channel_table& channels, short number) {
  const std::size_t position =
      channels.first_with_number ? channels.first_with_number[index_of(number)] : 0;
  return position == 0 ? "Undefined" : name_of(channels, channels.entries[position - 1]);
}
