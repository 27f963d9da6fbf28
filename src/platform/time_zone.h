// Platform layer - the local time zone (TZ, else the system's), as its offsets and their changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t days_from_civil(int year, int month, int day);
struct civil_date {
  int year = 1970, month = 1, day = 1;
};
civil_date civil_from_days(std::int64_t days);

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

// The current time, in seconds since 1970 UTC.
std::int64_t seconds_since_epoch();
