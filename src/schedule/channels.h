// Schedule files - the channel table, from the channel list "kiro.chn".
//
// Each record line is a channel number and a name of one token; the rest of
// the line is ignored:
//
//   1 総合
//   3 教育
//   10 Sports
//   ;END
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/list_file.h"

// 12 bytes, not the 24 of a string_view and a number: a full table is 32,767
// of them. The name is kept as its place in the text the line came from.
struct channel_entry {
  std::uint32_t name_at = 0;  // bytes from the start of that text
  std::uint32_t name_size = 0;
  short number = 0;

  // The name, in `text`: the text the line came from.
  std::string_view name(std::string_view text) const { return {text.data() + name_at, name_size}; }
};

struct channel_table {
  std::vector<channel_entry> entries;  // in file order
  std::string_view text;               // the list's text, which the names are in
  std::shared_ptr<const void> storage;  // keeps `text` alive
  // By number, from -32768 up: 1 + the position in `entries` of the first entry
  // with that number, or 0 where none has it. parse_channels builds it, from
  // calloc: pages that no number reaches stay the system's zeroed ones, and
  // cost no memory. Null until then.
  std::shared_ptr<const std::uint16_t[]> first_with_number;
};

// Where the fields of a channel line stand, in bytes from its start.
struct channel_layout {
  std::size_t number = 0, name = 0;
};

// Parses one record line ("%d %s"). Gives what was wrong when the line does
// not give both a 16-bit number and a name. With `layout`, also notes where
// each field stands. The name's place is counted from `line_at` bytes before
// the line: the line's own place in the text it comes from.
std::optional<line_fault> parse_channel_line(std::string_view line, channel_entry& entry,
                                             channel_layout* layout = nullptr,
                                             std::size_t line_at = 0);

// The name of an entry of the table.
inline std::string_view name_of(const channel_table& channels, const channel_entry& entry) {
  return entry.name(channels.text);
}

// Builds the table, with its index by number, from a channel list's text. A
// malformed record line, or too many records, is an error in the problems;
// in first_error mode the table is then incomplete.
loaded_list<channel_table> parse_channels(const list_text& text,
                                          report_mode mode = report_mode::first_error);

// The same from a list file's bytes (tests and tools).
loaded_list<channel_table> parse_channels(std::string bytes,
                                          report_mode mode = report_mode::first_error);

// Reads and parses the channel list at `path`: a file that does not open,
// cannot be read or is too large gives that error and an empty table.
loaded_list<channel_table> load_channels(const std::string& path,
                                         report_mode mode = report_mode::first_error);

// Whether a channel of the table has this number.
bool has_channel(const channel_table& channels, short number);

// The name of the first channel in the table with this number, or "Undefined".
// It reads the index, so it costs the same for any size of table.
std::string_view channel_name(const channel_table& channels, short number);
