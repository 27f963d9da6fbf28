// kiro-week - where each airing of the week stands on the grid of broadcast days.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "schedule/programmes.h"

// The grid has seven columns, one broadcast day each, from 04:30:00 of its
// date to 04:30:00 of the next. An airing stands in the column of the
// broadcast day it starts in, as kiro lists it: a Friday line at 25:00:00
// (Saturday 01:00) and a Saturday line at 00:30:00 both stand in Friday's
// column, 20:30 and 20:00 from its top.
struct week_block {
  std::size_t line = 0;          // the programme's position in the table
  int column = 0;                // 0 to 6, from the first day
  std::int64_t written_day = 0;  // days since 1970-01-01 of the weekday of the line that gives it
  int top = 0;                   // seconds from the column's 04:30:00
  int length = 0;                // seconds, at least 1
  bool cut = false;              // it ran past the grid's end, and stops there
  // Airings whose times overlap share the column's width: `lanes` lanes, this
  // one in `lane`. More than one lane: it airs at once with another.
  int lane = 0, lanes = 1;
};

// How far down the grid runs: one broadcast day, or longer for an airing that
// runs on past 04:30:00, up to two.
constexpr int grid_day = 86400;
constexpr int grid_longest = 2 * 86400;

struct week_layout {
  std::vector<week_block> blocks;  // by column, then top, the longer first, then file order
  int span = grid_day;             // seconds from top to bottom, grid_day to grid_longest
};

// The airings of the seven broadcast days from `from_day` (days since
// 1970-01-01) of every line that kiro lists on some day, each once, placed as
// kiro-ics places the line (airing_of), and laid out side by side where they
// overlap: in each run of airings that overlap one another, each takes the
// lowest lane free at its start. Time proportional to n log n for n airings.
week_layout lay_out_week(const programme_table& programmes, std::int64_t from_day);
