// Schedule files - the programme table, from the programme list "kiro.prg".
//
// Each record line is a title of one token, a channel number, a day mask with
// one position per weekday from Monday ("o" airs), and the start and end times;
// the rest of the line is ignored:
//
//   ニュース 1 ooooo-- 19:00:00-19:54:00
//   映画 3 ----o-- 25:00:00-27:00:00
//   ;END
//
// Times are kept as written: an hour of 24 or more is the night after the day.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/list_file.h"

// 24 bytes, not 32 with a string_view: a full table is 32,767 of them. The
// title is kept as its place in the text the line came from.
struct programme_entry {
  std::uint32_t title_at = 0;  // bytes from the start of that text
  std::uint32_t title_size = 0;
  std::uint16_t days = 0;  // bit 0x01 Monday ... bit 0x40 Sunday
  short start_hour = 0, start_minute = 0, start_second = 0;
  short end_hour = 0, end_minute = 0, end_second = 0;
  short channel = 0;

  // The title, in `text`: the text the line came from.
  std::string_view title(std::string_view text) const { return {text.data() + title_at, title_size}; }
};

struct programme_table {
  std::vector<programme_entry> entries;  // in file order
  std::string_view text;                 // the list's text, which the titles are in
  std::shared_ptr<const void> storage;   // keeps `text` alive
};

// Seconds of day: hour * 3600 + minute * 60 + second.
constexpr int seconds_of_day(int hour, int minute, int second) {
  return hour * 3600 + minute * 60 + second;
}

// The bit of `days` for the weekday of a broken-down time (tm_wday, 0 = Sunday).
constexpr std::uint16_t weekday_bit(int tm_wday) {
  return static_cast<std::uint16_t>(1u << (tm_wday == 0 ? 6 : tm_wday - 1));
}

// The title of an entry of the table.
inline std::string_view title_of(const programme_table& programmes, const programme_entry& entry) {
  return entry.title(programmes.text);
}

// What tells one line from another: the title and every field kiro reads, the
// full day mask included ("ニュース\t1\t31\t19\t0\t0\t19\t54\t0"). Two lines
// with the same key list the same way, as repeats of each other.
std::string programme_key(std::string_view title, const programme_entry& entry);

// What programme_key puts after the title: each number with a tab before it.
struct key_numbers {
  char text[8 * 7];  // eight numbers of at most six characters each
  std::size_t size = 0;
  std::string_view view() const { return {text, size}; }
};
key_numbers key_numbers_of(const programme_entry& entry);

// Where the fields of a programme line stand, in bytes from its start.
struct programme_layout {
  std::size_t channel = 0, days = 0, days_length = 0;
  std::size_t times[6] = {};  // start hour, minute, second, end hour, minute, second
  std::size_t end = 0;        // just after the end time's second: kiro reads no further
};

// The day mask of a token: position k, counting from 0, sets bit k when it is
// a lower-case "o". Positions past the 16th fall outside the mask.
std::uint16_t parse_day_mask(std::string_view token);

// Parses one record line ("%s %d %s %d:%d:%d-%d:%d:%d"). Gives what was wrong
// when it does not give all nine fields, each number within 16 signed bits.
// With `layout`, also notes where each field stands. The title's place is
// counted from `line_at` bytes before the line: the line's own place in the
// text it comes from.
std::optional<line_fault> parse_programme_line(std::string_view line, programme_entry& entry,
                                               programme_layout* layout = nullptr,
                                               std::size_t line_at = 0);

// Builds the table from a programme list's text. A malformed record line, or
// too many records, is an error in the problems; in first_error mode the table
// is then incomplete.
loaded_list<programme_table> parse_programmes(const list_text& text,
                                              report_mode mode = report_mode::first_error);

// The same from a list file's bytes (tests and tools).
loaded_list<programme_table> parse_programmes(std::string bytes,
                                              report_mode mode = report_mode::first_error);

// Reads and parses the programme list at `path`: a file that does not open,
// cannot be read or is too large gives that error and an empty table.
loaded_list<programme_table> load_programmes(const std::string& path,
                                             report_mode mode = report_mode::first_error);
