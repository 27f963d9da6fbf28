// kiro-import - the lines of an existing pair that are the user's, kept as they are.
//
// Each line the import writes carries its mark where kiro reads nothing more;
// the next import replaces those lines and keeps every other one byte for byte:
//
//   kiro.chn                                     kiro.prg
//   1 総合 #kiro-import        (the import's)      ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import
//   12 地元局                  (the user's)        祭り中継 12 -----o- 10:00:00-12:00:00
//   ;END                                         ;END
//                                                what follows the marker, kept too
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "import/timetable.h"
#include "platform/import_files.h"

struct existing_pair {
  enum class status { ok, unreadable, cannot_read } outcome = status::ok;
  kept_pair kept;
  existing_numbers numbers;   // every channel's number by name, the user's lines first
  reserved_numbers reserved;  // the numbers the user's lines use
  std::size_t kept_lines = 0;  // the user's record lines, in both files
  std::size_t other_sources = 0;  // lines of other sources' imports, kept too
  // unreadable, cannot_read: which file ("kiro.chn" or "kiro.prg"); unreadable:
  // the first line kiro cannot read; cannot_read: what the system said.
  std::string file;
  std::size_t line = 0;
  io_error error;
};

// Reads kiro.chn and kiro.prg in `folder` (a prefix ending in '/') as kiro
// reads them, and sorts their lines by the mark: those of `source` ("" for
// the mark without a source) are the import's, and every other line stays,
// the other sources' among them. A file that is not there
// keeps nothing. A file kiro cannot read is unreadable at its first line kiro
// cannot read: its lines cannot be kept as they are. A conversion that cannot
// be made throws.
existing_pair read_existing_pair(const std::string& folder, std::string_view source = "");

// Whether kiro.chn and kiro.prg in `folder` are still the sample week as
// shipped, byte for byte: no line of them is the user's.
bool is_sample_week(const std::string& folder);

// Fits `table` to the lines that stay: leaves out the days on which a line of
// the user's already gives the same title, channel, start and end (a line left
// with no day goes), and lists again an import's channel, gone from the
// guide, whose number the user's programme lines still use. Returns how many
// of the guide's airings (a line on one day) were left out so.
std::size_t fit_to_kept(timetable& table, const existing_pair& existing);
