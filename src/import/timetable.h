// kiro-import - turning a guide's week into kiro's weekly lines, and the two files' text.
//
// A programme becomes a line of kiro.prg by its local start and end:
//
//   guide (TZ=Asia/Tokyo)                            kiro.prg
//   Mon..Fri 19:00-19:54 "ニュース" on 総合 (1)       ニュース 1 ooooo-- 19:00:00-19:54:00
//   Fri 23:30 - Sat 01:00 "映画" on 教育 (3)          映画 3 ----o-- 23:30:00-25:00:00
//   Sat 00:30-01:00 "朝の番組" on 総合 (1)            朝の番組 1 -----o- 00:30:00-01:00:00
//
// Lines with the same title, channel, start and end merge, their days marked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "import/guide.h"
#include "platform/file_swap.h"
#include "platform/local_time.h"

// Which programmes go into the timetable.
struct import_selection {
  std::vector<std::string> channels;  // ids or display names, UTF-8; empty: every channel
  std::vector<std::string> titles;    // parts of titles, UTF-8; empty: every title
  long first_day = 0;                 // the local calendar date of the first day, in days since 1970-01-01
  int days = 7;
  // The local zone over those days and two either side (zone_of_days), read
  // once: asking the system for each programme's local time took a third of the
  // time of a guide of 320,000 programmes. Left empty, the system is asked each time.
  local_zone zone;
};

// The zone of `selection`'s days, for its `zone`.
local_zone zone_of_days(const import_selection& selection);

// The local calendar date of a moment, in days since 1970-01-01.
long local_day(std::time_t moment);

// The day number of a calendar date, and whether it is one (2026-02-30 is not).
bool calendar_day(int year, int month, int day, long& result);

// The text with full-width ASCII and the ideographic space as ASCII, and
// half-width katakana as full-width, so ＭＸ and MX compare equal.
std::string fold_width(std::string_view utf8);

// The text as one token of a kiro file: runs of ASCII white space become one
// ideographic space (U+3000), none at either end; other control characters
// are dropped. `fallback` when nothing is left.
std::string guide_token(std::string_view utf8, std::string_view fallback);

// Adds the guide `more` to `into`, so that the guides of one run read as one:
// a channel of `more` whose id, or whose name as it would be written, is
// already in `into` is that channel (the first one's names win), and the
// rest come after `into`'s.
void add_guide(guide& into, guide more);

// A cheap first cut while the guide streams: a programme whose start lies
// within a day of the selected days, so that a programme without a stop time
// can still end where the next one on its channel starts.
bool near_selected_days(const guide_programme& programme, const import_selection& selection);

struct timetable_channel {
  short number = 0;
  std::string name;  // UTF-8 token
  bool by_hand = false;  // a line of the user's already lists it: not written again
};

struct timetable_line {
  std::string title;  // UTF-8 token
  short channel = 0;
  std::uint16_t days = 0;  // bit 0x01 Monday ... 0x40 Sunday
  short start_hour = 0, start_minute = 0, start_second = 0;
  short end_hour = 0, end_minute = 0, end_second = 0;
};

struct timetable {
  std::vector<timetable_channel> channels;  // in guide order
  std::vector<timetable_line> lines;        // by channel, start, end, title
  std::size_t kept = 0;      // programmes of the selection that became part of a line
  std::size_t unusable = 0;  // selected, but with no end after their start
  std::size_t unnumbered = 0;  // channels left without a number: the lines kept use all 32767
  std::vector<std::string> unmatched_channels;  // --channel texts that named no channel
};

// The channel names already numbered: the Shift_JIS name, its number.
using existing_numbers = std::map<std::string, short>;

// The channel numbers that the lines an import keeps already use.
struct reserved_numbers {
  // Of the user's channel lines: a guide channel takes one only by that line's
  // name (in `existing`), and is then by_hand.
  std::set<short> channel_lines;
  // Of the user's programme lines: no channel of a name not in `existing` takes one.
  std::set<short> programme_lines;
};

// The timetable of the selected programmes. Channels are numbered from 1 in
// guide order, except that a name in `existing` (compared in Shift_JIS) keeps
// its number; numbers in `reserved` are given as it says.
timetable build_timetable(const guide& read, const import_selection& selection,
                          const existing_numbers& existing, const reserved_numbers& reserved = {});

// A line of an existing file that an import keeps: its bytes as they were,
// its line end included, and what kiro read from it, texts in Shift_JIS.
template <class Fields>
struct kept_line {
  std::string bytes;
  Fields read;
};

// What an import keeps of an existing kiro.chn or kiro.prg: every line without
// the import's mark, and all from the end marker on.
template <class Fields>
struct kept_list {
  // The user's lines before the first line with the mark, and after it: the
  // import's lines go between.
  std::vector<kept_line<Fields>> before, after;
  std::vector<Fields> marked;   // what kiro read from the lines with the import's mark
  std::size_t other_sources = 0;  // of the lines kept, those with another source's mark
  std::string byte_order_mark;  // a UTF-8 file's, kept at its start
  // The end marker's line and all after it, byte for byte; without a marker,
  // what followed the data (a Ctrl-Z and after): `end` in memory, then `rest`
  // in the file, which may be far larger than kiro ever reads.
  std::string end;
  file_rest rest;
  bool has_marker = false;
  bool end_is_own = false;      // `end` holds more than the marker's line
  std::string line_end;         // the file's first ("\r\n" or "\n"), "" when it has none
  bool utf8 = false;            // kiro read the file as UTF-8
  bool beyond_ascii = false;    // a line kept holds a byte beyond ASCII

  // Whether the user has anything in the file, whose line ends then stay.
  bool keeps_anything() const { return !before.empty() || !after.empty() || end_is_own; }
};

struct kept_pair {
  kept_list<timetable_channel> channels;
  kept_list<timetable_line> programmes;
};

// What kiro must read back from a pair: each channel and each programme line
// in file order, its texts in Shift_JIS.
struct expected_pair {
  std::vector<timetable_channel> channels;
  std::vector<timetable_line> lines;
};

struct timetable_files {
  std::string channels, programmes;  // the bytes of kiro.chn and kiro.prg
  file_rest channels_rest, programmes_rest;  // what follows those bytes, from the files there
  // Not written when `misread_file` is set ("kiro.chn" or "kiro.prg"): the
  // user's lines there are Shift_JIS, and with `misread_line` of the import's
  // (UTF-8) kiro would read the file as UTF-8; rewriting it as UTF-8 would
  // change the user's bytes.
  std::string misread_file, misread_line;
  std::size_t replaced = 0;          // characters that became 〓
  // Shift_JIS asked for, but written as UTF-8, as kiro would misread it.
  bool channels_as_utf8 = false, programmes_as_utf8 = false;
  // The character set asked for, not taken: the user's lines in the file are in the other.
  bool channels_set_kept = false, programmes_set_kept = false;
  expected_pair expected;
};

// The two files, each line of the import's with the import mark: Shift_JIS
// with CR LF, or UTF-8 with LF (and a byte-order mark where kiro would
// otherwise take the file for Shift_JIS). A Shift_JIS file that kiro would
// take for UTF-8 goes as UTF-8 with the mark, CR LF kept. Channels by_hand
// are left out. The lines in `kept` stay as they were, the import's between
// `before` and `after`; a file with lines of the user's keeps its line end,
// and its character set once they go beyond ASCII.
// The mark is that of `source` (import_mark_source), "" for the mark alone.
timetable_files render_timetable(const timetable& table, bool utf8, const kept_pair& kept = {},
                                 std::string_view source = "");
