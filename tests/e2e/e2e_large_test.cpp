// End-to-end test of the largest timetable: all 65,534 entries listed, and the chosen lines exact.
#include <gtest/gtest.h>

#include <vector>

#include "e2e_support.h"
#include "worst_case.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));  // a last line without LF
  return lines;
}

// Programme `number`'s listing line: its title cut before the two-byte character
// that the 40th byte would split, a channel the list lacks, and its times.
std::string listed(const char* number, const char* times, bool on_air, const char* countdown) {
  return sjis(std::string("#深夜特集") + number + "「ソフト表示の夜」再 (Undefined   )" + times) +
         (on_air ? "\x1b[41m" : "\x1b[46m") + countdown + "\x1b[0m";
}

TEST(EndToEndLarge, ListsAllSixtyFiveThousandEntriesInOrder) {
  installed kiro;
  const worst_case_files files = make_worst_case();
  kiro.put("kiro.chn", files.channels);
  kiro.put("kiro.prg", files.programmes);
  const outcome result = kiro.run("2026-12-18 03:00:00");  // a Friday, before the day boundary
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");

  const std::string banner = expected_banner();
  ASSERT_EQ(result.out.compare(0, banner.size(), banner), 0);
  const std::vector<std::string> lines = lines_of(result.out.substr(banner.size()));
  ASSERT_EQ(lines.size(), 1u + 2 * worst_case_records);
  EXPECT_EQ(lines[0], sjis("現在：26/12/18(金) 03:00:00"));
  EXPECT_EQ(result.out.back(), '\n');

  const struct {
    std::size_t line;  // counting the listing from 1
    std::string text;
  } cases[] = {
      // Three programmes start at midnight with the same end: the lower channel first.
      {1, listed("３２４００", "00:00:00-20:00:00", true, "17:00:00")},
      {2, listed("１６２００", "00:00:00-20:00:00", true, "17:00:00")},
      {3, listed("０００００", "00:00:00-20:00:00", true, "17:00:00")},
      {4, listed("２４４７９", "00:00:01-20:00:01", true, "17:00:01")},
      // The last on the air, then one that starts now and so is still to come.
      {21844, listed("１３３２１", "02:59:59-22:59:59", true, "19:59:59")},
      {21845, listed("２１６００", "03:00:00-23:00:00", false, "00:00:00")},
      // The current day ends with the latest start; an end of 24:29:59 shows as 00:29:59.
      {32767, listed("０７９２１", "04:29:59-00:29:59", false, "01:29:59")},
      // The coming night's entries follow, a whole day further on.
      {32768, listed("３２４００", "00:00:00-20:00:00", false, "21:00:00")},
      {65534, listed("０７９２１", "04:29:59-00:29:59", false, "25:29:59")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(lines[c.line], c.text);
  }
}

}  // namespace
