// Schedule files - end-marked list files, the form both data files share.
//
// One record per line, then a line that is exactly ";END". Lines after it are
// never read and may hold anything:
//
//   1 総合
//   3 教育
//   ;END
//
// The bytes are DOS text: CR LF ends a line as LF does, and Ctrl-Z ends the
// data. A file that ends before any marker line holds the records before its
// end. The text is Shift_JIS, or UTF-8 as today's editors save it (see
// list_file_text).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "run/fatal_error.h"

// The counts are 16-bit, so a list holds at most this many records.
constexpr std::size_t max_list_records = 32767;

// A position in a list file. It starts at the beginning of the file's bytes,
// and the data ends at the first Ctrl-Z.
struct list_cursor {
  explicit list_cursor(std::string_view bytes);
  std::string_view rest;
};

// Reads the next line of the list into `line`. Returns true when the list has
// ended: the line is the end marker, or no line was left.
bool read_list_line(list_cursor& file, std::string_view& line);

// The bytes of the list file at `path`, in Shift_JIS (list_file_text). A file
// that does not open ends the run with `open_code`, one that fails while it is
// read with `read_code`.
std::string read_list_file(const std::string& path, error_code open_code, error_code read_code);

// The Shift_JIS text of a list file's bytes. A file whose bytes, up to and
// including its end-marker line, are valid UTF-8 and hold a character of three
// bytes or more (every kana and kanji is one) is UTF-8: it comes back converted
// up to the marker, a leading byte-order mark skipped, with 〓 for a character
// that has no Shift_JIS form. Any other file is Shift_JIS and comes back as it
// is, half-width katakana pairs that happen to be valid two-byte UTF-8 too.
std::string list_file_text(std::string bytes);

// The number of record lines before the end of the list.
std::size_t count_list_records(std::string_view bytes);

// Parses each record line of the file's `bytes` with `parse(line, entry)` into a table
// allocated once at its final size. More than max_list_records records, or a
// line that `parse` rejects, ends the run with `read_code`.
template <class Entry, class Parse>
std::vector<Entry> parse_list(std::string_view bytes, error_code read_code, Parse parse) {
  const std::size_t count = count_list_records(bytes);
  if (count > max_list_records) fatal_error(read_code);
  std::vector<Entry> table(count);
  list_cursor file(bytes);
  std::string_view line;
  for (auto& entry : table) {
    read_list_line(file, line);
    if (!parse(line, entry)) fatal_error(read_code);
  }
  return table;
}
