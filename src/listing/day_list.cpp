// Day listing - selection and order of the day list.
#include "listing/day_list.h"

#include <algorithm>

namespace {

// Indexed by the weekday of the broken-down time (0 = Sunday); entry 7 repeats
// Sunday so that the weekday plus one gives the next day on a Saturday too.
constexpr std::uint16_t weekday_bit[8] = {0x40, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};

}  // namespace

int seconds_of_day(int hour, int minute, int second) {
  return hour * 3600 + minute * 60 + second;
}

day_list build_day_list(const programme_table& programmes, const local_clock& clock) {
  day_list days;
  days.reserve(programmes.entries.size() * 2);
  const std::tm now = clock();
  const int weekday = now.tm_wday;
  for (const auto& programme : programmes.entries) {
    if (programme.days & weekday_bit[weekday]) days.push_back({&programme, 0});
    if ((programme.days & weekday_bit[weekday + 1]) &&
        seconds_of_day(programme.start_hour, programme.start_minute, programme.start_second) <
            day_boundary)
      days.push_back({&programme, 1});
  }
  std::sort(days.begin(), days.end(), [](const day_entry& a, const day_entry& b) {
    return compare_day_entries(a, b) < 0;
  });
  return days;
}

int compare_day_entries(const day_entry& a, const day_entry& b) {
  const programme_entry& p = *a.programme;
  const programme_entry& q = *b.programme;
  const int keys_a[] = {a.next_day,   p.start_hour, p.start_minute, p.start_second,
                        p.end_hour,   p.end_minute, p.end_second,   p.channel};
  const int keys_b[] = {b.next_day,   q.start_hour, q.start_minute, q.start_second,
                        q.end_hour,   q.end_minute, q.end_second,   q.channel};
  for (std::size_t i = 0; i < std::size(keys_a); ++i) {
    if (keys_a[i] < keys_b[i]) return -1;
    if (keys_a[i] > keys_b[i]) return 1;
  }
  return 0;
}
