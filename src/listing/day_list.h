// Day listing - which programmes belong to the current run, and in what order.
#pragma once

#include <vector>

#include "platform/clock.h"
#include "schedule/programmes.h"

struct day_entry {
  const programme_entry* programme = nullptr;
  short next_day = 0;  // 1: airs on the following weekday, before the day boundary
};

// Room for two entries per programme, so its count is wider than 16 bits.
using day_list = std::vector<day_entry>;

// Seconds of day: hour * 3600 + minute * 60 + second.
int seconds_of_day(int hour, int minute, int second);

// The broadcast day ends at 04:30:00; programmes of the next weekday that start
// before it are the late-night ones of the coming night.
constexpr int day_boundary = 4 * 3600 + 30 * 60 + 0;

// Reads the clock once and picks, in file order, the programmes that air on
// the current weekday, and those that air on the following weekday and start
// before the day boundary; then sorts them with compare_day_entries, in time
// proportional to n log n for n programmes.
day_list build_day_list(const programme_table& programmes, const local_clock& clock);

// -1, 0 or 1 by, in turn: next_day, start hour, minute, second, end hour,
// minute, second, channel.
int compare_day_entries(const day_entry& a, const day_entry& b);
