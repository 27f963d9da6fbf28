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
#include <string>
#include <string_view>
#include <vector>

struct channel_entry {
  std::string_view name;  // points into the table's text
  short number = 0;
};

struct channel_table {
  std::vector<channel_entry> entries;  // in file order
  std::unique_ptr<const std::string> text;  // the file's bytes, which the names point into
  // By number, from -32768 up: 1 + the position in `entries` of the first entry
  // with that number, or 0 where none has it. parse_channels builds it.
  std::vector<std::uint16_t> first_with_number;
};

// Parses one record line ("%d %s"). Returns false when it does not give both a
// 16-bit number and a name.
bool parse_channel_line(std::string_view line, channel_entry& entry);

// Builds the table, with its index by number, from the bytes of a channel list.
// A malformed record line, or too many records, ends the run with
// ERR_CHANNEL_READ.
channel_table parse_channels(std::string bytes);

// Reads and parses the channel list at `path`. A file that does not open ends
// the run with ERR_CHANNEL_OPEN.
channel_table load_channels(const std::string& path);

// The name of the first channel in the table with this number, or "Undefined".
// It reads the index, so it costs the same for any size of table.
std::string_view channel_name(const channel_table& channels, short number);
