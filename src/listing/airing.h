// Day listing - when a line of the weekly timetable airs, as dated airings from a day on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/programmes.h"

constexpr std::int64_t day_seconds = 86400;

// Division and remainder rounded down, for days and seconds before 1970 or
// an hour written below 0.
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}
inline std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

// The weekday of a day counted from 1970-01-01 (a Thursday): 0 Monday ... 6 Sunday.
inline int weekday_of(std::int64_t day) { return static_cast<int>(floor_mod(day + 3, 7)); }

// A date of --from ("YYYY-MM-DD", 1970-01-01 to 2999-12-31) in days since
// 1970-01-01, or nothing for any other text.
std::optional<std::int64_t> parse_from_date(std::string_view text);

// Whether kiro lists the line on some day: on a weekday of its own, or the
// evening before as a late-night programme, and not ended before the day
// begins. Days without a lower-case o among the first seven never list.
bool ever_listed(const programme_entry& programme);

// When a line airs, in days since 1970-01-01 and seconds into the day. An
// hour of 24 or more moves the airing, and every weekday of it, on by a day
// (by two for 48, and so on); an end at or before the start is taken a day
// later, and a day later again while it is still not after the start.
struct airing {
  std::uint8_t weekdays = 0;                // bit 0 Monday ... bit 6 Sunday: the days it starts on
  std::int64_t start_day = 0, end_day = 0;  // the first airing on or after the day asked for
  int start_second = 0, end_second = 0;     // 0 to 86399
};
airing airing_of(const programme_entry& programme, std::int64_t from_day);

// The UID of a line's event in kiro-ics, and the id of its airings in kiro-next:
// a hash of its key (programme_key, with the days past the seventh left out, as
// they give no airing) and "@kiro", the n-th copy of a line given more than once
// with "-n" before the "@". An unchanged line keeps it from one export to the
// next, wherever it stands in the file.
std::string event_uid(std::string_view title, const programme_entry& programme, int copy);

// A line's UID before it is written: the hash and which copy of its key the line is.
struct line_uid {
  std::uint64_t hash = 0;
  int copy = 1;
};

// The text of a UID, in a buffer of its own rather than a string: kiro-next
// writes one for each of up to 65,534 airings.
struct uid_text {
  char text[16 + 12 + 5];  // 16 digits, "-" and the copy, "@kiro"
  std::size_t size = 0;
  std::string_view view() const { return {text, size}; }
};
uid_text uid_text_of(const line_uid& uid);

// event_uid of every line of `programmes`, in file order, each counted as the
// copy it is among all the lines of its key. Lines of one key share their days
// and times, so they are listed alike: counting the lines never listed too
// gives every listed line the number it has among the listed ones.
std::vector<line_uid> line_uids(const programme_table& programmes);
