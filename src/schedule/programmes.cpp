// Schedule files - loading the programme table.
#include "schedule/programmes.h"

#include <array>
#include <charconv>

#include "schedule/fields.h"

// Turns the text of a programme list into a table of fixed-size entries, trying a quick pass on
// each line and falling back to a careful one that can say which field is wrong and where. The
// overloads that take bytes or a path only obtain the text and hand it on, so an error found while
// reading it comes back with an empty table. Titles are never copied into entries: an entry holds
// an offset into the shared text, which the table keeps alive. The same entries can be written
// back as keys that identify repeated lines.
static_assert(sizeof(programme_entry) == 24);

namespace {

// The shortest record line: "a 1 o 0:0:0-0:0:0" and LF.
constexpr std::size_t shortest_programme_record = 18;

bool is_blank(std::string_view line) {
  for (const char c : line)
    if (!is_ascii_space(c)) return false;
  return true;
}

// The six times of an entry, in the order a line has them, and the literal
// that follows each.
std::array<short*, 6> times_of(programme_entry& entry) {
  return {&entry.start_hour, &entry.start_minute, &entry.start_second,
          &entry.end_hour,   &entry.end_minute,   &entry.end_second};
}
// The NUL after the sixth number means that no literal is required there, so whatever follows the
// end second is left unread.
constexpr char after_time[6] = {':', ':', '-', ':', ':', '\0'};

void set_title(programme_entry& entry, const char* line, std::string_view title,
               std::size_t line_at) {
  entry.title_at = place_in_text(line, title, line_at);
  entry.title_size = static_cast<std::uint32_t>(title.size());
}

// The usual line, from `line` (its start, `line_at` bytes into the text) on
// to `end`, read in one quick pass: where its fields end, or null to send it
// to the careful pass.
const char* read_quickly(const char* line, const char* end, std::size_t line_at,
                         programme_entry& entry) {
  // A null return may leave the channel and some times already written; the careful pass reads
  // every field again from the start of the line.
  quick_fields fields(line, end);
  std::string_view title, mask;
  if (!fields.token(title)) return nullptr;
  fields.space();
  if (!fields.number(entry.channel, true)) return nullptr;
  fields.space();
  if (!fields.token(mask)) return nullptr;
  fields.space();
  const std::array<short*, 6> times = times_of(entry);
  for (int i = 0; i < 6; ++i) {
    if (!fields.number(*times[i], false)) return nullptr;
    if (after_time[i] != '\0' && !fields.literal(after_time[i])) return nullptr;
  }
  entry.days = parse_day_mask(mask);
  set_title(entry, line, title, line_at);
  return fields.position();
}

}  // namespace

key_numbers key_numbers_of(const programme_entry& entry) {
  key_numbers numbers;
  char* at = numbers.text;
  // Widening to int makes the list one type. The buffer cannot overflow: the longest value,
  // -32768, takes six characters, so eight values with their tabs fill at most 56. No NUL is
  // written, so the size alone marks the end.
  for (const int value : {int{entry.channel}, int{entry.days}, int{entry.start_hour},
                          int{entry.start_minute}, int{entry.start_second}, int{entry.end_hour},
                          int{entry.end_minute}, int{entry.end_second}}) {
    *at++ = '\t';
    at = std::to_chars(at, numbers.text + sizeof numbers.text, value).ptr;
  }
  numbers.size = static_cast<std::size_t>(at - numbers.text);
  return numbers;
}

std::string programme_key(std::string_view title, const programme_entry& entry) {
  const key_numbers numbers = key_numbers_of(entry);
  std::string key;
  key.reserve(title.size() + numbers.size);
  key.append(title).append(numbers.view());
  return key;
}

// For "ooooo--" positions 0 to 4 set 1 + 2 + 4 + 8 + 16 = 31. Positions are bytes, so a two-byte
// character moves every later day up by one more bit.
std::uint16_t parse_day_mask(std::string_view token) {
  unsigned mask = 0;
  const std::size_t positions = token.size() < 16 ? token.size() : 16;
  for (std::size_t position = 0; position < positions; ++position)
    mask |= static_cast<unsigned>(token[position] == 'o') << position;
  return static_cast<std::uint16_t>(mask);
}

// Title and days are stored only once all the fields have been read, so after a fault the entry
// may be partly filled and must not be used.
std::optional<line_fault> parse_programme_line(std::string_view line, programme_entry& entry,
                                               programme_layout* layout, std::size_t line_at) {
  // The quick pass records no field positions, so a caller that wants the layout goes straight to
  // the careful pass.
  if (layout == nullptr && read_quickly(line.data(), line.data() + line.size(), line_at, entry))
    return std::nullopt;
  field_scanner fields(line);
  programme_layout at;
  fields.space();
  std::string_view title;
  if (!fields.token(title)) {
    if (is_blank(line)) return line_fault{problem_code::blank_line, 0, 0};
    return line_fault{problem_code::title_missing, fields.offset(), 0};
  }
  fields.space();
  at.channel = fields.offset();
  switch (fields.scan_number(entry.channel)) {
    case field_scanner::number_result::ok: break;
    case field_scanner::number_result::none:
      return line_fault{problem_code::number_missing, at.channel, token_length(fields.rest())};
    case field_scanner::number_result::out_of_range:
      return line_fault{problem_code::number_out_of_range, at.channel,
                        token_length(fields.rest())};
  }
  fields.space();
  at.days = fields.offset();
  std::string_view mask;
  if (!fields.token(mask)) return line_fault{problem_code::days_missing, at.days, 0};
  at.days_length = mask.size();
  fields.space();
  const std::size_t times_at = fields.offset();
  if (fields.at_end()) return line_fault{problem_code::time_missing, times_at, 0};
  // A malformed time is reported over this whole stretch, not at the number that failed:
  // "19:00-19:54:00" stops at the first "-", where a second ":" was due, yet the fault starts at
  // "19". A number out of range is reported at its own place instead.
  const std::size_t times_length = token_length(fields.rest());
  const std::array<short*, 6> values = times_of(entry);
  for (int i = 0; i < 6; ++i) {
    fields.space();
    at.times[i] = fields.offset();
    switch (fields.scan_number(*values[i])) {
      case field_scanner::number_result::ok: break;
      case field_scanner::number_result::none:
        return line_fault{problem_code::time_malformed, times_at, times_length};
      case field_scanner::number_result::out_of_range:
        return line_fault{problem_code::number_out_of_range, at.times[i],
                          token_length(fields.rest())};
    }
    if (after_time[i] != '\0' && !fields.literal(after_time[i]))
      return line_fault{problem_code::time_malformed, times_at, times_length};
  }
  at.end = fields.offset();
  entry.days = parse_day_mask(mask);
  set_title(entry, line.data(), title, line_at);
  // Copied only on success, so a fault leaves the caller's layout as it was.
  if (layout != nullptr) *layout = at;
  return std::nullopt;
}

loaded_list<programme_table> parse_programmes(const list_text& text, report_mode mode) {
  loaded_list<programme_table> loaded;
  loaded.problems = text.problems;
  if (loaded.problems.has_error()) return loaded;
  loaded.table.text = text.text;
  // Entries hold offsets and the table's text is only a view, so this shared ownership is what
  // keeps titles readable after the caller's list text is gone.
  loaded.table.storage = text.storage;
  parsed_list<programme_entry> list = parse_list<programme_entry>(
      text.text, mode, shortest_programme_record,
      [](const char* line, const char* end, std::size_t line_at, programme_entry& entry) {
        return read_quickly(line, end, line_at, entry);
      },
      [&text](std::string_view line, programme_entry& entry) {
        // The line's offset makes titles count from the start of the whole text, as in the quick
        // pass: a title 2 bytes into a line at 40 is stored as 42. With 0 here, it would be looked
        // up in the first line.
        return parse_programme_line(line, entry, nullptr, line_offset(text.text, line));
      });
  loaded.table.entries = std::move(list.entries);
  loaded.problems = std::move(list.problems);
  loaded.lines = std::move(list.lines);
  loaded.has_marker = list.has_marker;
  return loaded;
}

loaded_list<programme_table> parse_programmes(std::string bytes, report_mode mode) {
  return parse_programmes(list_text_of(std::move(bytes)), mode);
}

loaded_list<programme_table> load_programmes(const std::string& path, report_mode mode) {
  return parse_programmes(read_list_text(path), mode);
}
