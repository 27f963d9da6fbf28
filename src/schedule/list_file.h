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
// utf8_list_text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "schedule/problem.h"

// The line that ends a list.
constexpr std::string_view list_end_marker = ";END";

// The two list files of a timetable, beside each other in its folder.
constexpr char channel_file_name[] = "kiro.chn";
constexpr char programme_file_name[] = "kiro.prg";

// The counts are 16-bit, so a list holds at most this many records.
constexpr std::size_t max_list_records = 32767;

// No timetable comes near this; a file with more before its end is not one.
constexpr std::size_t max_list_bytes = std::size_t{256} << 20;
static_assert(max_list_bytes <= 0xffffffff, "a place in a list's text fits 32 bits");

// A list file's text, in Shift_JIS, from its start to its end: the end-marker
// line, Ctrl-Z, or the end of the file, whichever comes first.
struct list_text {
  std::shared_ptr<const void> storage;  // keeps `text` alive
  std::string_view text;
  problem_list problems;  // what kept the file from being read: at most one error
  // With read_list_text's keep_utf8, the UTF-8 data a converted text came
  // from (past its byte-order mark), which `utf8_storage` keeps alive; else empty.
  std::shared_ptr<const void> utf8_storage;
  std::string_view utf8;
};

// Reads the list file at `path`, up to its end and no further. A file that does
// not open is file_missing (file_denied when the user may not read it); one that fails part way, or holds more than
// max_list_bytes before its end, file_unreadable or file_too_large. A UTF-8 file
// comes back converted, its data kept beside the text with `keep_utf8`. A
// conversion that cannot be made throws.
list_text read_list_text(const std::string& path, bool keep_utf8 = false);

// The same for bytes already in memory, which `storage` keeps alive.
list_text list_text_of(std::shared_ptr<const void> storage, std::string_view bytes);

// The same for bytes handed over whole (tests and tools).
list_text list_text_of(std::string bytes);

// Where a list's data ends in `bytes`: just after its first end-marker line, at
// its first Ctrl-Z, or npos when neither is in them yet. It carries on from
// where the last call stopped, so a file read in pieces is looked at once.
class list_end_finder {
 public:
  std::size_t operator()(std::string_view bytes_so_far);

 private:
  std::size_t data_start_ = 0;   // after a byte-order mark
  std::size_t search_from_ = 0;  // where the search for the marker goes on
  std::size_t ctrl_z_from_ = 0;  // where the search for Ctrl-Z goes on
};

// The Shift_JIS text of a list's data (up to its end), when that data is UTF-8:
// valid UTF-8 holding a character of three bytes or more (every kana and kanji
// is one), or led by a byte-order mark; the mark is dropped, and a character
// that has no Shift_JIS form becomes 〓. Nothing for any other data, which is
// Shift_JIS as it is (half-width katakana pairs that happen to be valid
// two-byte UTF-8 too). The conversion throws when it cannot be made.
std::optional<std::string> utf8_list_text(std::string_view data);

// What a line parser reports about a line it rejects: what was expected, and
// where in the line (in bytes) the text it found instead starts and ends.
struct line_fault {
  problem_code code;
  std::size_t offset = 0, length = 0;
};

// A problem at `offset` bytes into `line`, its column counted in Shift_JIS
// characters.
list_problem problem_at(problem_code code, std::size_t line_number, std::string_view line,
                        std::size_t offset, std::size_t length);

// Appends `problem` to `problems`, or only counts it once the list is full.
void report(problem_list& problems, list_problem problem);

// The records of a list and what was wrong with them.
template <class Entry>
struct parsed_list {
  std::vector<Entry> entries;  // in file order; the lines that parsed
  std::vector<std::size_t> lines;  // each entry's line number, kept in all_errors mode only
  problem_list problems;
  bool has_marker = false;
};

// Where `token`, a part of the line at `line` that starts `line_at` bytes into
// a list's text, stands in that text; 32 bits hold it, as the text is at most
// max_list_bytes.
inline std::uint32_t place_in_text(const char* line, std::string_view token, std::size_t line_at) {
  return static_cast<std::uint32_t>(line_at + static_cast<std::size_t>(token.data() - line));
}

// Where `line`, a part of `text`, starts in it.
inline std::size_t line_offset(std::string_view text, std::string_view line) {
  return static_cast<std::size_t>(line.data() - text.data());
}

// Calls `visit(line_number, line)` for each record line of `text`, from line 1,
// until the end marker or the end of the text. Returns whether a marker ended it.
template <class Visit>
bool for_each_record(std::string_view text, Visit visit) {
  std::string_view rest = text, line;
  for (std::size_t number = 1; next_dos_line(rest, line); ++number) {
    if (line == list_end_marker) return true;
    if (!visit(number, line)) return false;
  }
  return false;
}

// Calls `visit(k, line_number, line)` for the k-th record line of `text` that
// a loader took, `lines` holding their numbers in increasing order.
template <class Visit>
void for_each_loaded_line(std::string_view text, const std::vector<std::size_t>& lines,
                          Visit visit) {
  std::size_t next = 0;
  for_each_record(text, [&](std::size_t number, std::string_view line) {
    if (next == lines.size()) return false;
    if (number == lines[next]) visit(next++, number, line);
    return true;
  });
}

// Where the line whose fields end at `at` ends: just after its LF, or at `end`.
inline const char* after_line(const char* at, const char* end) {
  // Nearly every line ends right after its fields.
  if (at != end && *at == '\n') return at + 1;
  if (end - at >= 2 && at[0] == '\r' && at[1] == '\n') return at + 2;
  const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
  return newline == nullptr ? end : static_cast<const char*>(newline) + 1;
}

// Parses each record line of `text` in one pass, the marker line ending it.
// `quick(line, end, line_at, entry)` reads a line of the usual shape from its
// start with no line cut out first, and gives where its fields end, or null;
// `parse(line, entry)` reads any line that one leaves, and gives a line_fault
// for a line it rejects. More than max_list_records records is an error at the
// first line too many. In first_error mode the parse stops at the first error.
template <class Entry, class Quick, class Parse>
parsed_list<Entry> parse_list(std::string_view text, report_mode mode,
                              std::size_t shortest_record, Quick quick, Parse parse) {
  parsed_list<Entry> list;
  // Room for as many records as the text can hold, up to the limit. Pages of
  // it that no record reaches are never touched, so cost no memory.
  list.entries.reserve(std::min(max_list_records, text.size() / shortest_record + 1));
  Entry entry{};
  const char* const start = text.data();
  const char* const end = start + text.size();
  const char* at = start;
  for (std::size_t number = 1; at != end; ++number) {
    // Only a record line counts against the limit: the marker may stand just past it.
    const bool within_limit = number <= max_list_records;
    // No record line starts with ';' in a plain timetable, and the marker always does.
    const char* const fields_end =
        within_limit && *at != ';' ? quick(at, end, static_cast<std::size_t>(at - start), entry)
                                   : nullptr;
    if (fields_end != nullptr) {
      at = after_line(fields_end, end);
    } else {
      std::string_view rest(at, static_cast<std::size_t>(end - at)), line;
      next_dos_line(rest, line);
      at = rest.empty() ? end : rest.data();
      if (line == list_end_marker) {
        list.has_marker = true;
        break;
      }
      if (!within_limit) {
        report(list.problems, {problem_code::too_many_records, number, 0, {}, 0, {}});
        break;
      }
      if (const std::optional<line_fault> fault = parse(line, entry)) {
        report(list.problems, problem_at(fault->code, number, line, fault->offset, fault->length));
        if (mode == report_mode::first_error) break;
        continue;
      }
    }
    list.entries.push_back(entry);
    if (mode == report_mode::all_errors) list.lines.push_back(number);
  }
  return list;
}

// The same with every line read by `parse`.
template <class Entry, class Parse>
parsed_list<Entry> parse_list(std::string_view text, report_mode mode,
                              std::size_t shortest_record, Parse parse) {
  const auto none = [](const char*, const char*, std::size_t, Entry&) -> const char* { return nullptr; };
  return parse_list<Entry>(text, mode, shortest_record, none, parse);
}

// A table loaded from a list file, with what was wrong with the file.
template <class Table>
struct loaded_list {
  Table table;
  problem_list problems;
  std::vector<std::size_t> lines;  // each entry's line number, in all_errors mode only
  bool has_marker = false;
};
