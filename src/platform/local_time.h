// Platform layer - the clock, civil dates and the local time zone: the one place where
// instants become local dates and times, and local dates and times become instants.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t days_from_civil(int year, int month, int day);
struct civil_date {
  int year = 1970, month = 1, day = 1;
};
civil_date civil_from_days(std::int64_t days);

// The fields of `seconds` counted from 1970-01-01 00:00:00 on the calendar alone
// (no zone), weekday and day of the year included; tm_isdst is -1.
std::tm civil_fields(std::int64_t seconds);

// The moment that `fields`, read as UTC, stand for. Fields out of their range
// carry over (31 November is 1 December), and `fields` come back normalised,
// so a caller can tell that they did.
std::time_t utc_moment(std::tm& fields);

// The current time, in seconds since 1970 UTC, read through the C library (so
// that a preloaded clock applies).
std::int64_t seconds_since_epoch();

// What the listing stages read the time from; tests pass a fixed time.
using local_clock = std::function<std::tm()>;

// The current time in the local time zone (TZ applies).
std::tm system_local_time();

// The local calendar fields of `moment`, weekday included.
std::tm local_fields_of(std::int64_t moment);

// The zone in force at an instant: seconds east of UTC, whether it is daylight
// saving time, and its abbreviation ("JST", "EDT"; may be empty).
struct zone_state {
  int offset = 0;
  bool daylight = false;
  std::string abbreviation;
};

// A change of the zone: at `at` (seconds since 1970 UTC) `after` comes into force.
struct zone_change {
  std::int64_t at = 0;
  zone_state before, after;
};

struct local_zone {
  std::string name;                         // as the system names it ("Asia/Tokyo"), or ""
  zone_state at_start;                      // in force at the start of the span read
  std::vector<zone_change> changes;         // within the span, in order
  std::int64_t span_from = 0, span_to = 0;  // the span read
};

// The local zone between two instants (seconds since 1970 UTC). A change that
// lasts less than a few hours may be missed: no zone has one.
local_zone read_local_zone(std::int64_t from, std::int64_t to);

// The zone in force at `at`.
zone_state local_zone_state(std::int64_t at);

// The zone's name as the system gives it: TZ's zone ("Asia/Tokyo"), else the
// system's own; "" when it has none to give.
std::string local_zone_name();

// TZ when it names a zone the system has no file for and is no rule of its
// own ("JST-9"), which the C library reads as UTC; otherwise nothing.
std::optional<std::string> unknown_zone_setting();

// The offset `zone` has at `at`: before the span read, its first state's, after
// it, its last's.
int offset_at(const local_zone& zone, std::int64_t at);

// The local date, time and weekday of `moment`, and whether it is daylight
// saving time, as local_fields_of gives them: from `zone` within the span read,
// from the system outside it.
std::tm local_fields_in(const local_zone& zone, std::int64_t moment);

// The instant of a local date and time, given as seconds from 1970-01-01
// 00:00:00 on the local calendar, always one answer: a time the clock shows
// twice (the hour repeated when it is turned back) is its first instant, and a
// time it skips (turned forward) is read with the offset before the change, so
// 02:30 of a spring change in Berlin is 03:30 summer time. Calendars read
// iCalendar's local times the same way.
std::int64_t instant_of(const local_zone& zone, std::int64_t local_seconds);

// The same, in the zone as the system reads it.
std::int64_t local_instant(std::int64_t local_seconds);
