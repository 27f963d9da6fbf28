// Day listing - selection and order of the day list.
#include "listing/day_list.h"

#include <algorithm>
#include <bit>

#include "schedule/list_file.h"

namespace {

// Below the keys, each word holds the position (15 bits) and the two kind bits.
constexpr int position_bits = 15;
constexpr int key_shift = position_bits + 2;
constexpr int key_room = 64 - key_shift;
static_assert(max_list_records < (std::size_t{1} << position_bits));

constexpr int key_count = 7;

// The keys of compare_day_entries after next_day, in their order.
void keys_of(const programme_entry& p, int (&keys)[key_count]) {
  keys[0] = p.start_hour;
  keys[1] = p.start_minute;
  keys[2] = p.start_second;
  keys[3] = p.end_hour;
  keys[4] = p.end_minute;
  keys[5] = p.end_second;
  keys[6] = p.channel;
}

std::uint64_t kinds_of(const programme_entry& p, std::uint16_t today, std::uint16_t tomorrow) {
  const bool tonight = (p.days & tomorrow) &&
      seconds_of_day(p.start_hour, p.start_minute, p.start_second) < day_boundary;
  return ((p.days & today) ? day_airs_today : 0) | (tonight ? day_airs_tonight : 0);
}

// Sorts the words, every bit of which lies below bit `high`, in place: a byte
// at a time from the top, each byte's buckets sorted on their own, and a short
// run by insertion. No second array, which would be as large again. Every word
// holds its programme's position, so no two are equal and the order is the
// same as any sort's: by the keys, then in file order.
void sort_words(std::uint64_t* first, std::uint64_t* last, int high) {
  const std::ptrdiff_t size = last - first;
  if (size <= 32 || high <= 0) {
    for (std::uint64_t* i = first + 1; i < last; ++i)
      for (std::uint64_t* j = i; j > first && *j < *(j - 1); --j) std::swap(*j, *(j - 1));
    return;
  }
  const int shift = high > 8 ? high - 8 : 0;
  const auto bucket = [shift](std::uint64_t word) { return word >> shift & 0xff; };
  std::ptrdiff_t next[256] = {}, end[256];
  for (const std::uint64_t* i = first; i < last; ++i) ++next[bucket(*i)];
  std::ptrdiff_t at = 0;
  for (int digit = 0; digit < 256; ++digit) {
    const std::ptrdiff_t count = next[digit];
    next[digit] = at;
    end[digit] = at += count;
  }
  // Each word goes straight to its bucket, swapping out the one there.
  for (int digit = 0; digit < 256; ++digit)
    while (next[digit] < end[digit]) {
      const std::uint64_t word = first[next[digit]];
      const auto home = bucket(word);
      if (static_cast<int>(home) == digit)
        ++next[digit];
      else
        std::swap(first[next[digit]], first[next[home]++]);
    }
  std::ptrdiff_t from = 0;
  for (int digit = 0; digit < 256; ++digit) {
    sort_words(first + from, first + end[digit], shift);
    from = end[digit];
  }
}

// Keys whose ranges need more than key_room bits in all, as only odd files
// have: the 112 bits of keys and the 15 of the position in two words, sorted
// whole (the position makes every item distinct, so ties come in file order).
void sort_wide(std::vector<std::uint64_t>& order, const programme_entry* programmes,
               std::uint16_t today, std::uint16_t tomorrow) {
  struct wide {
    std::uint64_t high = 0, low = 0;
    void push(std::uint64_t value, int bits) {
      high = high << bits | low >> (64 - bits);
      low = low << bits | value;
    }
  };
  std::vector<wide> items;
  items.reserve(order.size());
  for (const std::uint64_t word : order) {
    int keys[key_count];
    keys_of(programmes[word_position(word)], keys);
    wide item;
    for (const int key : keys) item.push(static_cast<std::uint16_t>(key + 32768), 16);
    item.push(word_position(word), position_bits);
    items.push_back(item);
  }
  std::sort(items.begin(), items.end(), [](const wide& a, const wide& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  });
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::size_t position = static_cast<std::size_t>(items[i].low & 0x7fff);
    order[i] = position << 2 | kinds_of(programmes[position], today, tomorrow);
  }
}

}  // namespace

day_list build_day_list(const programme_table& programmes, const local_clock& clock) {
  const auto& entries = programmes.entries;
  const std::tm now = clock();
  const std::uint16_t today = weekday_bit(now.tm_wday),
                      tomorrow = weekday_bit((now.tm_wday + 1) % 7);
  day_list days{entries.data(), programmes.text, {}};
  days.order.reserve(entries.size());
  int lowest[key_count], highest[key_count];
  std::fill(std::begin(lowest), std::end(lowest), 32767);
  std::fill(std::begin(highest), std::end(highest), -32768);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint64_t kinds = kinds_of(entries[i], today, tomorrow);
    if (kinds == 0) continue;
    days.order.push_back(std::uint64_t{i} << 2 | kinds);
    int keys[key_count];
    keys_of(entries[i], keys);
    for (int k = 0; k < key_count; ++k) {
      lowest[k] = std::min(lowest[k], keys[k]);
      highest[k] = std::max(highest[k], keys[k]);
    }
  }
  if (days.order.empty()) return days;

  // Each key counted from its lowest value needs only the bits of its range:
  // real timetables' keys then fit one word above the position, and one sort
  // of plain words orders them.
  int widths[key_count], total = 0;
  for (int k = 0; k < key_count; ++k)
    total += widths[k] = std::bit_width(static_cast<unsigned>(highest[k] - lowest[k]));
  if (total > key_room) {
    sort_wide(days.order, entries.data(), today, tomorrow);
    return days;
  }
  for (std::uint64_t& word : days.order) {
    int keys[key_count];
    keys_of(entries[word_position(word)], keys);
    std::uint64_t packed = 0;
    for (int k = 0; k < key_count; ++k)
      packed = packed << widths[k] | static_cast<unsigned>(keys[k] - lowest[k]);
    word |= packed << key_shift;
  }
  // Every current-day entry comes before every next-day entry, and within each
  // day the programmes' own keys decide, so one sort serves both days.
  sort_words(days.order.data(), days.order.data() + days.order.size(), key_shift + total);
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
