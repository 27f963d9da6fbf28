// kiro-ics - the weekly timetable as an iCalendar (RFC 5545) calendar of weekly events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "listing/airing.h"
#include "platform/local_time.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"

// The text of a TEXT value: \ ; , and line ends escaped, and a control
// character, which the format cannot hold, as 〓.
std::string escaped_text(std::string_view utf8);

// A content line ending in CR LF, folded so that no line is longer than 75
// octets, never inside a UTF-8 character.
std::string folded_line(std::string_view line);

// The span of the zone a calendar from `from_day` needs read (seconds since
// 1970 UTC): from the year before its first airings, through the years whose
// airings it writes by the clock (those starting before `airings_to`), and on
// to where the longest line's last such airing ends.
struct zone_span {
  std::int64_t from = 0, to = 0;
  std::int64_t airings_to = 0;
};
zone_span calendar_zone_span(const programme_table& programmes, std::int64_t from_day);

// The zone's VTIMEZONE: its state at the start of the span read, held from
// then (or from 1970), and each change within the span. Changes that come once
// a year on the same weekday within the same seven days of the same month, at
// the same time, are one observance with a yearly rule that is true in every
// year read; any other change is an observance of its own. Sets `tzid` to the
// name the events give. A zone without changes has one observance (Japan: +0900).
std::string time_zone_component(const local_zone& zone, std::string& tzid);

struct calendar_settings {
  std::int64_t from_day = 0;         // days since 1970-01-01: airings from this day on
  std::optional<int> alarm_minutes;  // a reminder this many minutes before each start
  // The file the calendar replaces, when it is an earlier export ("" when none):
  // its events of lines gone since are written again as cancelled.
  std::string_view earlier;
};

// The whole calendar, in UTF-8 with CR LF, named "kiro の時間割": a VTIMEZONE
// of `zone`, and one weekly VEVENT per line that kiro ever lists, in file
// order, each free time (TRANSPARENT) with its channel as its category and a
// colour of the channel's. An airing that the clock changes within follows
// its line's event as an event of its own (RECURRENCE-ID) from its start to
// its end by the clock, as calendars would otherwise give it the usual length
// in elapsed time; one that the clock skips whole is left out (EXDATE).
//
// The same timetable and settings give the same file: DTSTAMP and
// LAST-MODIFIED are the first day's local midnight, SEQUENCE that day in days
// since 1970-01-01. Over an earlier export, an event that is the same as there
// keeps its stamps and sequence, one that changed gets a sequence above the
// earlier one, and the earlier events of lines no longer there follow as
// STATUS:CANCELLED, a sequence above theirs; cancelled ones of the earlier
// file are kept until four weeks after they were cancelled.
std::string calendar_text(const channel_table& channels, const programme_table& programmes,
                          const local_zone& zone, const calendar_settings& settings);
