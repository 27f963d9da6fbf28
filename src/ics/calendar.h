// kiro-ics - the weekly timetable as an iCalendar (RFC 5545) calendar of weekly events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"

// Whether kiro lists the line on some day: on a weekday of its own, or the
// evening before as a late-night programme, and not ended before the day
// begins. Days without a lower-case o among the first seven never list.
bool ever_listed(const programme_entry& programme);

// When a line airs in the calendar, in days since 1970-01-01 and seconds into
// the day. An hour of 24 or more moves the airing, and every weekday of it, on
// by a day (by two for 48, and so on); an end at or before the start is taken
// a day later, and a day later again while it is still not after the start.
struct airing {
  std::uint8_t weekdays = 0;                // bit 0 Monday ... bit 6 Sunday: the days it starts on
  std::int64_t start_day = 0, end_day = 0;  // the first airing on or after the day asked for
  int start_second = 0, end_second = 0;     // 0 to 86399
};
airing airing_of(const programme_entry& programme, std::int64_t from_day);

// The text of a TEXT value: \ ; , and line ends escaped, and a control
// character, which the format cannot hold, as 〓.
std::string escaped_text(std::string_view utf8);

// A content line ending in CR LF, folded so that no line is longer than 75
// octets, never inside a UTF-8 character.
std::string folded_line(std::string_view line);

// The zone's VTIMEZONE: its offsets and
// changes, each yearly change as a yearly rule. Sets `tzid` to the name the
// events give. A zone without changes has one observance (Japan: +0900).
std::string time_zone_component(const local_zone& zone, std::string& tzid);

struct calendar_settings {
  std::int64_t from_day = 0;         // days since 1970-01-01: airings from this day on
  std::optional<int> alarm_minutes;  // a reminder this many minutes before each start
  std::int64_t stamp = 0;            // seconds since 1970 UTC, for DTSTAMP
};

// The whole calendar, in UTF-8 with CR LF: a VTIMEZONE of `zone`, and one
// weekly VEVENT per line that kiro ever lists, in file order. An airing that a
// change of the zone falls within follows its line's event as an event of its
// own (RECURRENCE-ID) that ends at the line's end by the clock, as calendars
// would otherwise give it the usual length in elapsed time. Each event's UID
// comes from the line's fields (title, channel, days, times), so an unchanged
// line keeps its UID from one export to the next; the n-th copy of a line that
// is given more than once gets "-n" before the "@".
std::string calendar_text(const channel_table& channels, const programme_table& programmes,
                          const local_zone& zone, const calendar_settings& settings);
