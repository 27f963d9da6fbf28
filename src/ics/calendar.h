// kiro-ics - the weekly timetable as an iCalendar (RFC 5545) calendar of weekly events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "listing/airing.h"
#include "platform/time_zone.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"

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
