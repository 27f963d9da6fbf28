// Tests of the bundled sample week: a first run at almost any hour shows both colours.
#include <gtest/gtest.h>

#include "listing/listing.h"
#include "support.h"

namespace {

TEST(SampleWeek, ShowsOnAirAndComingProgrammesAtAlmostEveryHour) {
  const channel_table channels = load_channels(KIRO_SAMPLE_DIR "/kiro.chn").table;
  const programme_table programmes = load_programmes(KIRO_SAMPLE_DIR "/kiro.prg").table;
  int both = 0, hours = 0;
  std::string misses;
  for (int day = 14; day <= 20; ++day) {  // Monday 14 to Sunday 20 December 2026
    for (int hour = 0; hour < 24; ++hour) {
      const local_clock clock = fixed_clock(local_time(2026, 12, day, hour, 30, 0));
      string_sink out;
      show_day_list(build_day_list(programmes, clock), channels, clock, out);
      ++hours;
      if (out.text.find("\x1b[41m") != std::string::npos &&
          out.text.find("\x1b[46m") != std::string::npos)
        ++both;
      else
        misses += " " + std::to_string(day) + "@" + std::to_string(hour);
    }
  }
  EXPECT_GE(both, hours * 9 / 10) << "without both colours:" << misses;
}

}  // namespace
