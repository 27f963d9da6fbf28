// kiro-week - placing the week's airings on the grid, and side by side where they overlap.
#include "week/layout.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "listing/airing.h"
#include "listing/day_list.h"

namespace {

// Gives each block of one column, sorted by top, its lane and the lane count
// of the run of overlapping blocks it belongs to.
void assign_lanes(std::vector<week_block>::iterator first, std::vector<week_block>::iterator last) {
  using lane_end = std::pair<int, int>;  // the bottom of the block in a lane, the lane
  std::priority_queue<lane_end, std::vector<lane_end>, std::greater<>> busy;
  std::priority_queue<int, std::vector<int>, std::greater<>> free_lanes;
  auto run_start = first;
  int run_bottom = 0, lanes_used = 0;
  for (auto block = first; block != last; ++block) {
    if (block != run_start && block->top >= run_bottom) {
      for (auto b = run_start; b != block; ++b) b->lanes = lanes_used;
      run_start = block;
      busy = {};
      free_lanes = {};
      lanes_used = 0;
    }
    while (!busy.empty() && busy.top().first <= block->top) {
      free_lanes.push(busy.top().second);
      busy.pop();
    }
    if (free_lanes.empty()) {
      block->lane = lanes_used++;
    } else {
      block->lane = free_lanes.top();
      free_lanes.pop();
    }
    const int bottom = block->top + block->length;
    busy.push({bottom, block->lane});
    run_bottom = block == run_start ? bottom : std::max(run_bottom, bottom);
  }
  for (auto b = run_start; b != last; ++b) b->lanes = lanes_used;
}

}  // namespace

week_layout lay_out_week(const programme_table& programmes, std::int64_t from_day) {
  week_layout layout;
  for (std::size_t line = 0; line < programmes.entries.size(); ++line) {
    const programme_entry& p = programmes.entries[line];
    if (!ever_listed(p)) continue;
    const airing a = airing_of(p, from_day);
    const std::int64_t length = (a.end_day - a.start_day) * day_seconds + a.end_second - a.start_second;
    // The days the line's own weekdays name lie this many days before the airings.
    const std::int64_t moved =
        floor_div(seconds_of_day(p.start_hour, p.start_minute, p.start_second), day_seconds);
    const bool night = a.start_second < day_boundary;  // the broadcast day before
    const int top = a.start_second - day_boundary + (night ? grid_day : 0);
    // The week's broadcast days start on from_day through from_day + 6; an
    // airing in the night after the last starts on from_day + 7.
    for (std::int64_t day = from_day; day <= from_day + 7; ++day) {
      if (!(a.weekdays & (1u << weekday_of(day)))) continue;
      const std::int64_t column = day - from_day - (night ? 1 : 0);
      if (column < 0 || column > 6) continue;
      week_block block;
      block.line = line;
      block.column = static_cast<int>(column);
      block.written_day = day - moved;
      block.top = top;
      block.length = static_cast<int>(std::min<std::int64_t>(length, grid_longest - top));
      block.cut = block.length < length;
      layout.span = std::max(layout.span, top + block.length);
      layout.blocks.push_back(block);
    }
  }
  std::sort(layout.blocks.begin(), layout.blocks.end(), [](const week_block& a, const week_block& b) {
    if (a.column != b.column) return a.column < b.column;
    if (a.top != b.top) return a.top < b.top;
    if (a.length != b.length) return a.length > b.length;
    return a.line < b.line;
  });
  for (auto first = layout.blocks.begin(); first != layout.blocks.end();) {
    const auto last = std::find_if(first, layout.blocks.end(),
                                   [&](const week_block& b) { return b.column != first->column; });
    assign_lanes(first, last);
    first = last;
  }
  return layout;
}
