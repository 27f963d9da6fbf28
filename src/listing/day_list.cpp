// Day listing - selection and order of the day list.
#include "listing/day_list.h"

#include <algorithm>
#include <cstdint>

#include "schedule/list_file.h"

namespace {

// Indexed by the weekday of the broken-down time (0 = Sunday); entry 7 repeats
// Sunday so that the weekday plus one gives the next day on a Saturday too.
constexpr std::uint16_t weekday_bit[8] = {0x40, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};

// A programme as the sort sees it: the keys of compare_day_entries after
// next_day packed, in their order, into the high 112 bits of two words, and the
// programme's position in the lowest 15. Comparing the keys then costs two word
// comparisons and never reaches into the programme table.
struct sort_item {
  std::uint64_t high = 0, low = 0;

  // Shifts the 128 bits left by `bits` and puts `value` in the room made.
  void push(std::uint64_t value, int bits) {
    high = high << bits | low >> (64 - bits);
    low = low << bits | value;
  }
  // A signed 16-bit key, biased so that unsigned order is signed order.
  void push_key(int value) { push(static_cast<std::uint16_t>(value + 32768), 16); }
};

constexpr int position_bits = 15;
static_assert(max_list_records < (std::size_t{1} << position_bits));

sort_item sort_item_of(const programme_entry& p, std::size_t position) {
  sort_item item;
  for (const int key : {p.start_hour, p.start_minute, p.start_second, p.end_hour, p.end_minute,
                        p.end_second, p.channel})
    item.push_key(key);
  item.push(position, position_bits);
  return item;
}

// The order of compare_day_entries within one day; the position takes no part.
bool comes_before(const sort_item& a, const sort_item& b) {
  if (a.high != b.high) return a.high < b.high;
  return a.low >> position_bits < b.low >> position_bits;
}

std::size_t position_of(const sort_item& item) {
  return static_cast<std::size_t>(item.low & ((std::uint64_t{1} << position_bits) - 1));
}

// What a programme gives the day list.
enum : unsigned char { airs_today = 1, airs_tonight = 2 };

}  // namespace

int seconds_of_day(int hour, int minute, int second) {
  return hour * 3600 + minute * 60 + second;
}

day_list build_day_list(const programme_table& programmes, const local_clock& clock) {
  const auto& entries = programmes.entries;
  const std::tm now = clock();
  const std::uint16_t today = weekday_bit[now.tm_wday], tomorrow = weekday_bit[now.tm_wday + 1];
  std::vector<unsigned char> kinds(entries.size());
  std::vector<sort_item> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const programme_entry& p = entries[i];
    const bool tonight = (p.days & tomorrow) &&
        seconds_of_day(p.start_hour, p.start_minute, p.start_second) < day_boundary;
    kinds[i] = static_cast<unsigned char>(((p.days & today) ? airs_today : 0) |
                                          (tonight ? airs_tonight : 0));
    if (kinds[i] != 0) order.push_back(sort_item_of(p, i));
  }
  // Every current-day entry comes before every next-day entry, and within each
  // day the programmes' own keys decide, so one sort of the programmes serves
  // both days.
  std::sort(order.begin(), order.end(), comes_before);

  day_list days;
  days.reserve(entries.size() * 2);
  for (const short next_day : {0, 1})
    for (const sort_item& item : order)
      if (kinds[position_of(item)] & (next_day == 0 ? airs_today : airs_tonight))
        days.push_back({&entries[position_of(item)], next_day});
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
