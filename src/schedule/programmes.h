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
#include <string>
#include <string_view>
#include <vector>

struct programme_entry {
  std::string_view title;  // points into the table's text
  std::uint16_t days = 0;  // bit 0x01 Monday ... bit 0x40 Sunday
  short start_hour = 0, start_minute = 0, start_second = 0;
  short end_hour = 0, end_minute = 0, end_second = 0;
  short channel = 0;
};

struct programme_table {
  std::vector<programme_entry> entries;  // in file order
  std::unique_ptr<const std::string> text;  // the file's bytes, which the titles point into
};

// The day mask of a token: position k, counting from 0, sets bit k when it is
// a lower-case "o". Positions past the 16th fall outside the mask.
std::uint16_t parse_day_mask(std::string_view token);

// Parses one record line ("%s %d %s %d:%d:%d-%d:%d:%d"). Returns false when it
// does not give all nine fields, each number within 16 signed bits.
bool parse_programme_line(std::string_view line, programme_entry& entry);

// Builds the table from the bytes of a programme list. A malformed record line,
// or too many records, ends the run with ERR_PROGRAMME_READ.
programme_table parse_programmes(std::string bytes);

// Reads and parses the programme list at `path`. A file that does not open
// ends the run with ERR_PROGRAMME_OPEN.
programme_table load_programmes(const std::string& path);
