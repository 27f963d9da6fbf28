// Tests of the clock and calendar module: civil dates, and local times read as instants
// by one rule where the clock is turned back or forward.
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <tuple>

#include "support.h"

namespace {

// Berlin in 2026: summer time from 29 March 01:00 UTC to 25 October 01:00 UTC.
local_zone berlin_2026() {
  const zone_state winter{3600, false, "CET"}, summer{7200, true, "CEST"};
  local_zone zone;
  zone.name = "Europe/Berlin";
  zone.at_start = winter;
  zone.span_from = days_from_civil(2026, 1, 1) * 86400;
  zone.span_to = days_from_civil(2027, 1, 1) * 86400;
  zone.changes = {{days_from_civil(2026, 3, 29) * 86400 + 3600, winter, summer},
                  {days_from_civil(2026, 10, 25) * 86400 + 3600, summer, winter}};
  return zone;
}

std::int64_t local(int year, int month, int day, int hour, int minute) {
  return days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60;
}

TEST(LocalTime, EachLocalTimeIsOneInstant) {
  const local_zone zone = berlin_2026();
  const struct {
    const char* what;
    std::int64_t local;
    std::int64_t utc;  // the instant chosen, as UTC's clock shows it
  } cases[] = {
      {"before the spring change", local(2026, 3, 29, 1, 59), local(2026, 3, 29, 0, 59)},
      {"skipped in spring: by the offset before", local(2026, 3, 29, 2, 30), local(2026, 3, 29, 1, 30)},
      {"the first time after it", local(2026, 3, 29, 3, 0), local(2026, 3, 29, 1, 0)},
      {"summer", local(2026, 7, 1, 12, 0), local(2026, 7, 1, 10, 0)},
      {"before the repeated hour", local(2026, 10, 25, 1, 59), local(2026, 10, 24, 23, 59)},
      {"repeated in autumn: the first", local(2026, 10, 25, 2, 30), local(2026, 10, 25, 0, 30)},
      {"after the repeated hour", local(2026, 10, 25, 3, 0), local(2026, 10, 25, 2, 0)},
      {"winter", local(2026, 12, 18, 19, 30), local(2026, 12, 18, 18, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(instant_of(zone, c.local), c.utc);
  }
  // The offset changes at the change's instant itself.
  EXPECT_EQ(offset_at(zone, zone.changes[1].at - 1), 7200);
  EXPECT_EQ(offset_at(zone, zone.changes[1].at), 3600);
}

TEST(LocalTime, CivilFieldsAndTheirCarry) {
  const struct {
    std::int64_t seconds;
    int year, month, day, hour, minute, second, weekday, year_day;
  } cases[] = {
      {0, 1970, 1, 1, 0, 0, 0, 4, 0},
      {-1, 1969, 12, 31, 23, 59, 59, 3, 364},
      {local(2026, 12, 18, 19, 30) + 15, 2026, 12, 18, 19, 30, 15, 5, 351},
      {local(2028, 2, 29, 0, 0), 2028, 2, 29, 0, 0, 0, 2, 59},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const std::tm fields = civil_fields(c.seconds);
    EXPECT_EQ(fields.tm_year + 1900, c.year);
    EXPECT_EQ(fields.tm_mon + 1, c.month);
    EXPECT_EQ(fields.tm_mday, c.day);
    EXPECT_EQ(fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec,
              c.hour * 3600 + c.minute * 60 + c.second);
    EXPECT_EQ(fields.tm_wday, c.weekday);
    EXPECT_EQ(fields.tm_yday, c.year_day);
  }
  // 31 November is 1 December, and the fields say so.
  std::tm november{};
  november.tm_year = 2026 - 1900;
  november.tm_mon = 10;
  november.tm_mday = 31;
  november.tm_hour = 25;
  EXPECT_EQ(utc_moment(november), local(2026, 12, 2, 1, 0));
  EXPECT_EQ(november.tm_mon, 11);
  EXPECT_EQ(november.tm_mday, 2);
  EXPECT_EQ(november.tm_hour, 1);
}

auto fields_of(const std::tm& t) {
  return std::make_tuple(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday,
                         t.tm_isdst > 0);
}

// A zone read once gives every instant the local fields the system gives it,
// through changes of an hour, of half an hour and at midnight; past the span
// read, the system answers.
TEST(LocalTime, FieldsFromAZoneReadOnceAreTheSystems) {
  if (!tz_applies()) GTEST_SKIP() << "TZ does not set the zone on Windows";
  const struct {
    const char* tz;
    int year, month, day;  // of a change, or of none
  } cases[] = {
      {"Europe/Berlin", 2026, 3, 29},       {"Europe/Berlin", 2026, 10, 25},
      {"America/Santiago", 2026, 4, 5},     {"America/Santiago", 2026, 9, 6},
      {"Australia/Lord_Howe", 2026, 4, 5},  {"Asia/Tokyo", 2026, 12, 18},
      {"EST5EDT,M3.2.0,M11.1.0", 2026, 3, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    const tz_setting setting(c.tz);
    const std::int64_t day = days_from_civil(c.year, c.month, c.day) * 86400;
    const local_zone zone = read_local_zone(day - 2 * 86400, day + 2 * 86400);
    // A span that ends two days before the change knows nothing of it.
    const local_zone before = read_local_zone(day - 4 * 86400, day - 2 * 86400);
    for (std::int64_t at = day - 3 * 86400; at < day + 3 * 86400; at += 7 * 60 + 13) {
      ASSERT_EQ(fields_of(local_fields_in(zone, at)), fields_of(local_fields_of(at))) << at;
      ASSERT_EQ(fields_of(local_fields_in(before, at)), fields_of(local_fields_of(at))) << at;
    }
  }
}

}  // namespace
