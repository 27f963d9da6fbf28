// Day listing - which programmes belong to the current run, and in what order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/local_time.h"
#include "schedule/programmes.h"

struct day_entry {
  const programme_entry* programme = nullptr;
  short next_day = 0;  // 1: airs on the following weekday, before the day boundary
};

// The chosen programmes, each once, sorted by the keys of compare_day_entries
// after next_day, ties in file order. The list is the current-day entries in
// that order, then the next-day entries in that order: a walk over `order`
// for each day, with no second copy. Each word of `order` holds the
// programme's position in the table (word_position) and what it gives the
// list (day_airs_today, day_airs_tonight).
struct day_list {
  const programme_entry* programmes = nullptr;  // the table's entries
  std::string_view text;                        // the table's text, with the titles
  std::vector<std::uint64_t> order;
};

constexpr std::uint64_t day_airs_today = 1;    // gives a current-day entry
constexpr std::uint64_t day_airs_tonight = 2;  // gives a next-day entry

inline std::size_t word_position(std::uint64_t word) {
  return static_cast<std::size_t>(word >> 2 & 0x7fff);
}

// The bit of a word that gives an entry of this next_day (0 or 1).
inline std::uint64_t day_kind(int next_day) {
  return next_day == 0 ? day_airs_today : day_airs_tonight;
}

// Calls visit(day_entry) for each entry of the list, in list order.
template <class Visit>
void for_each_day_entry(const day_list& days, Visit&& visit) {
  for (const short next_day : {0, 1})
    for (const std::uint64_t word : days.order)
      if (word & day_kind(next_day)) visit(day_entry{&days.programmes[word_position(word)], next_day});
}

// The broadcast day ends at 04:30:00; programmes of the next weekday that start
// before it are the late-night ones of the coming night.
constexpr int day_boundary = 4 * 3600 + 30 * 60 + 0;

// Where an entry of the list stands at `now` (seconds of day), as the listing
// shows it: a current-day programme whose end is at or before now has ended;
// a next-day one, or one whose start is at or after now, is coming, counted to
// its start (a next-day start a whole day further on); any other is on the
// air, counted to its end.
enum class air_state { ended, on_air, coming };
struct entry_status {
  air_state state = air_state::ended;
  long countdown = 0;  // seconds; 0 for an ended entry
};

inline entry_status status_at(const programme_entry& p, int next_day, int now) {
  const int start = seconds_of_day(p.start_hour, p.start_minute, p.start_second);
  const int end = seconds_of_day(p.end_hour, p.end_minute, p.end_second);
  if (next_day == 0 && end <= now) return {air_state::ended, 0};
  if (next_day == 1 || start >= now)
    return {air_state::coming, long{start} - now + (next_day == 1 ? 24 * 3600 : 0)};
  return {air_state::on_air, long{end} - now};
}

// Reads the clock once and picks the programmes that air on the current
// weekday, and those that air on the following weekday and start before the
// day boundary; then sorts them with compare_day_entries' order, equal keys in
// file order, in time proportional to n log n for n programmes at worst.
day_list build_day_list(const programme_table& programmes, const local_clock& clock);

// -1, 0 or 1 by, in turn: next_day, start hour, minute, second, end hour,
// minute, second, channel.
int compare_day_entries(const day_entry& a, const day_entry& b);
