// Tests of the day list: which programmes it takes, and their order.
#include "listing/day_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "support.h"

namespace {

using picks = std::vector<std::pair<std::string, int>>;  // title, next_day

// Copies the entries out so that tests can index and compare them. Each entry holds a pointer into
// the programme table, so the result is usable only while that table lives and its entries stay in
// place.
std::vector<day_entry> entries_of(const day_list& days) {
  std::vector<day_entry> entries;
  for_each_day_entry(days, [&](const day_entry& entry) { entries.push_back(entry); });
  return entries;
}

// Titles are copied into the result, so it outlives the table. The first test relies on this when
// it passes a temporary table.
picks build(const programme_table& programmes, const std::tm& now) {
  picks result;
  for (const auto& entry : entries_of(build_day_list(programmes, fixed_clock(now))))
    result.emplace_back(title_of(programmes, *entry.programme), entry.next_day);
  return result;
}

TEST(DayList, TakesTodayAndTheComingNightBeforeTheBoundary) {
  const std::tm saturday = local_time(2026, 12, 19, 12, 0, 0);
  const std::tm sunday = local_time(2026, 12, 20, 12, 0, 0);
  const std::tm tuesday_1am = local_time(2026, 12, 15, 1, 0, 0);
  // Each line carries seven day marks, Monday first. On a Friday, a Friday mark gives an entry
  // with next_day 0 at whatever hour, while a Saturday mark gives one with next_day 1 only for a
  // start before 04:30:00. So Sat at 01:00 is taken and SatDay at 09:00 is not.
  const struct {
    const char* what;
    std::initializer_list<std::string_view> lines;
    std::tm now;
    picks expected;
  } cases[] = {
      {"Friday's and Saturday's early programmes",
       {"Fri 1 ----o-- 20:00:00-21:00:00", "Sat 1 -----o- 01:00:00-02:00:00",
        "SatDay 1 -----o- 09:00:00-10:00:00", "Thu 1 ---o--- 01:00:00-02:00:00"},
       friday_at(19, 30, 0),
       {{"Fri", 0}, {"Sat", 1}}},
      {"Saturday's next day is Sunday",
       {"Sun 1 ------o 01:00:00-02:00:00", "Mon 1 o------ 01:00:00-02:00:00"},
       saturday,
       {{"Sun", 1}}},
      {"Sunday's next day is Monday",
       {"Sun 1 ------o 01:00:00-02:00:00", "Mon 1 o------ 01:00:00-02:00:00"},
       sunday,
       {{"Sun", 0}, {"Mon", 1}}},
      {"the boundary is strict",
       {"Before 1 -----o- 04:29:59-05:00:00", "At 1 -----o- 04:30:00-05:00:00"},
       friday_at(12, 0, 0),
       {{"Before", 1}}},
      {"an every-day programme before the boundary gives two entries",
       {"Daily 1 ooooooo 01:00:00-02:00:00"},
       friday_at(12, 0, 0),
       {{"Daily", 0}, {"Daily", 1}}},
      {"an hour of 24 or more is never a next-day entry",
       {"Late 1 ooooooo 24:10:00-25:00:00"},
       friday_at(12, 0, 0),
       {{"Late", 0}}},
      {"after midnight the weekday is still the calendar's",
       {"Tue 1 -o----- 22:00:00-23:00:00", "Wed 1 --o---- 02:00:00-03:00:00",
        "Mon 1 o------ 25:00:00-26:00:00"},
       tuesday_1am,
       {{"Tue", 0}, {"Wed", 1}}},
      {"time of day does not matter yet: ended programmes are kept",
       {"Morning 1 ----o-- 06:00:00-07:00:00"},
       friday_at(23, 0, 0),
       {{"Morning", 0}}},
      {"no programmes", {}, friday_at(12, 0, 0), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(build(programmes_of(c.lines), c.now), c.expected);
  }
}

TEST(DayList, OrdersByDayThenStartEndAndChannel) {
  // The lines are deliberately out of order. Minute70 shows the field-wise rule: 19:70 would be
  // 72600 seconds, after the 20:00 starts at 72000, but hour 19 sorts before hour 20.
  const programme_table programmes = programmes_of({
      "NextEarly 1 -----o- 00:10:00-01:00:00",
      "Late 1 ----o-- 23:00:00-23:30:00",
      "LongOn2 2 ----o-- 20:00:00-22:00:00",
      "LongOn1 1 ----o-- 20:00:00-22:00:00",
      "Short 3 ----o-- 20:00:00-20:30:00",
      "ShortSec 3 ----o-- 20:00:00-20:29:59",
      "Minute70 4 ----o-- 19:70:00-20:00:00",  // fields compare one by one, not as seconds
      "Early 5 ----o-- 19:40:00-19:50:00",
      "TwinB 6 ----o-- 21:00:00-21:10:00",  // every key equal: file order
      "TwinA 6 ----o-- 21:00:00-21:10:00",
  });
  // NextEarly has the smallest start yet comes last, because the day is compared before the time.
  EXPECT_EQ(build(programmes, friday_at(12, 0, 0)),
            (picks{{"Early", 0},
                   {"Minute70", 0},
                   {"ShortSec", 0},
                   {"Short", 0},
                   {"LongOn1", 0},
                   {"LongOn2", 0},
                   {"TwinB", 0},
                   {"TwinA", 0},
                   {"Late", 0},
                   {"NextEarly", 1}}));
}

TEST(DayList, OrderIsThatOfCompareDayEntriesWithTiesInFileOrder) {
  // Keys of a timetable's usual ranges, and extreme and out-of-range ones whose
  // ranges together are wider than one word. With shared channels many
  // programmes have all their keys equal, and file order decides between them.
  const std::vector<short> usual = {0, 1, 4, 5, 23, 24, 29, 30, 59};
  const std::vector<short> extreme = {-32768, -1, 0, 1, 4, 59, 60, 32767};
  for (const auto* values : {&usual, &extreme})
    for (const bool shared_channels : {true, false}) {
      SCOPED_TRACE(testing::Message() << (values == &usual ? "usual" : "extreme") << " keys, "
                                      << (shared_channels ? "shared channels" : "a channel each"));
      programme_table programmes;
      // Restarting from the same seed for each combination makes a failure repeatable.
      std::uint32_t random = 1;
      const auto pick = [&] {
        // Unsigned arithmetic wraps, and the pick uses the better-mixed high bits. The first step
        // gives 1103527590, whose upper half is 16838; modulo 9 that is index 8, the usual value
        // 59.
        random = random * 1103515245 + 12345;
        return (*values)[(random >> 16) % values->size()];
      };
      for (int i = 0; i < 5000; ++i) {
        programme_entry p;
        p.days = i % 3 == 0 ? 0x10 : i % 3 == 1 ? 0x30 : 0x20;  // Friday, Saturday or both
        p.start_hour = i % 2 ? pick() : 1;
        // One pick is shared by all four fields, and every fifth programme gets zeros, which makes
        // equal keys more frequent.
        p.start_minute = p.start_second = p.end_minute = p.end_second = i % 5 ? pick() : 0;
        p.end_hour = pick();
        // The separate channels run from -2500 to 2499, so no two programmes tie and negative
        // channels are covered too.
        p.channel = shared_channels ? (i % 7 ? pick() : 1) : static_cast<short>(i - 2500);
        programmes.entries.push_back(p);
      }
      std::vector<day_entry> expected;
      // Pointers are taken only once the table is full, since a later push_back could move the
      // entries and leave them dangling.
      for (const auto& p : programmes.entries) {
        if (p.days & 0x10) expected.push_back({&p, 0});
        // Selection weighs the start as one number of seconds, unlike the ordering, which goes
        // field by field.
        if (p.days & 0x20 &&
            seconds_of_day(p.start_hour, p.start_minute, p.start_second) < day_boundary)
          expected.push_back({&p, 1});
      }
      // The sort must be stable: entries were pushed in file order, and ties have to keep it for
      // the pointer comparison below to hold.
      std::stable_sort(expected.begin(), expected.end(), [](const day_entry& a, const day_entry& b) {
        return compare_day_entries(a, b) < 0;
      });

      const std::vector<day_entry> got =
          entries_of(build_day_list(programmes, fixed_clock(friday_at(12, 0, 0))));
      ASSERT_EQ(got.size(), expected.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        // Comparing addresses tells apart programmes whose keys are all equal, which comparing
        // keys could not.
        ASSERT_EQ(got[i].programme, expected[i].programme) << i;
        ASSERT_EQ(got[i].next_day, expected[i].next_day) << i;
      }
    }
}

TEST(DayList, HoldsTwoEntriesForEachOfTheLargestTable) {
  std::string bytes;
  for (std::size_t i = 0; i < 32767; ++i) bytes += "A 1 ooooooo 01:00:00-02:00:00\r\n";
  const programme_table programmes = parse_programmes(bytes + ";END\r\n").table;
  const std::vector<day_entry> days =
      entries_of(build_day_list(programmes, fixed_clock(friday_at(12, 0, 0))));
  // Two entries for each of 32767 programmes make 65534. The assertion stops the test before
  // front() and back() could touch an empty vector.
  ASSERT_EQ(days.size(), 65534u);
  EXPECT_EQ(days.front().next_day, 0);
  EXPECT_EQ(days.back().next_day, 1);
}

TEST(DayList, CompareGivesMinusOneZeroOrOne) {
  const programme_table programmes = programmes_of({"A 1 ooooooo 01:00:00-02:00:00",
                                                    "B 1 ooooooo 01:00:00-02:00:00",
                                                    "C 2 ooooooo 01:00:00-02:00:00"});
  const auto& p = programmes.entries;
  // A and B differ only in title, which is not a sort key, so they compare equal.
  EXPECT_EQ(compare_day_entries({&p[0], 0}, {&p[1], 0}), 0);
  EXPECT_EQ(compare_day_entries({&p[0], 0}, {&p[2], 0}), -1);
  EXPECT_EQ(compare_day_entries({&p[2], 0}, {&p[0], 0}), 1);
  // The next day outweighs the lower channel: channel 1 tomorrow comes after channel 2 today.
  EXPECT_EQ(compare_day_entries({&p[0], 1}, {&p[2], 0}), 1);
}

}  // namespace
