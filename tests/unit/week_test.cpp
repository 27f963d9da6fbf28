// Tests of kiro-week: where the week's airings stand, side by side where they overlap, and the page.
#include "week/week.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "listing/airing.h"
#include "platform/encoding.h"
#include "platform/local_time.h"
#include "support.h"
#include "week/layout.h"
#include "week/messages.h"
#include "week/page.h"

namespace {

const std::int64_t friday = days_from_civil(2026, 12, 18);
constexpr int hour = 3600;

channel_table channels_of(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (auto line : lines) bytes += sjis(line) + "\r\n";
  return std::move(parse_channels(bytes + ";END\r\n").table);
}

// One airing as the tests name it: line, column, top and length in seconds.
struct placed {
  std::size_t line;
  int column, top, length;
  bool operator==(const placed&) const = default;
};
std::vector<placed> placed_of(const week_layout& layout) {
  std::vector<placed> out;
  for (const week_block& b : layout.blocks) out.push_back({b.line, b.column, b.top, b.length});
  return out;
}

TEST(WeekLayout, BroadcastDaysFromTheFirstDay) {
  // The week from Friday 18 December: columns 0 Friday ... 6 Thursday.
  const struct {
    const char* line;
    std::vector<placed> expected;
  } cases[] = {
      // Friday 19:00, 14.5 hours from 04:30.
      {"ニュース 1 ----o-- 19:00:00-19:54:00", {{0, 0, 14 * hour + 1800, 3240}}},
      // 25:00 on Friday is Saturday 01:00, in Friday's night.
      {"映画 3 ----o-- 25:00:00-27:00:00", {{0, 0, 20 * hour + 1800, 2 * hour}}},
      // Saturday's 00:30 is listed on Friday as the coming night: Friday at 24:30.
      {"朝の番組 1 -----o- 00:30:00-01:00:00", {{0, 0, 20 * hour, 1800}}},
      // 04:30 begins a day, 04:29:59 ends the one before.
      {"早朝 1 -----o- 04:30:00-05:00:00", {{0, 1, 0, 1800}}},
      {"未明 1 -----o- 04:29:59-05:00:00", {{0, 0, 24 * hour - 1, 1801}}},
      // Friday's early hours belong to Thursday, which is not in the week;
      // next Friday's fall in the night of the last column.
      {"深夜 1 ----o-- 02:00:00-03:00:00", {{0, 6, 21 * hour + 1800, hour}}},
      // An end at or before the start ends the next day, as kiro-ics takes it.
      {"越夜 1 ----o-- 23:00:00-01:00:00", {{0, 0, 18 * hour + 1800, 2 * hour}}},
      {"一日 1 ----o-- 10:00:00-10:00:00", {{0, 0, 5 * hour + 1800, 24 * hour}}},
      // Every day: seven airings, one a column.
      {"正午 1 ooooooo 12:00:00-12:20:00",
       {{0, 0, 27000, 1200}, {0, 1, 27000, 1200}, {0, 2, 27000, 1200}, {0, 3, 27000, 1200},
        {0, 4, 27000, 1200}, {0, 5, 27000, 1200}, {0, 6, 27000, 1200}}},
      // kiro never lists these: no weekday, and a day's line that ends by 00:00:00.
      {"無し 1 ------- 19:00:00-20:00:00", {}},
      {"大文字 1 OOOOOOO 19:00:00-20:00:00", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(placed_of(lay_out_week(programmes_of({c.line}), friday)), c.expected);
  }
}

TEST(WeekLayout, TheWrittenDayGivesTheLinesOwnWeekday) {
  // Friday's 25:00 airs on Saturday's date, from Friday's weekday.
  const week_layout layout =
      lay_out_week(programmes_of({"映画 3 ----o-- 25:00:00-27:00:00",
                                  "朝の番組 1 -----o- 00:30:00-01:00:00"}),
                   friday);
  ASSERT_EQ(layout.blocks.size(), 2u);
  for (const week_block& b : layout.blocks) {
    SCOPED_TRACE(b.line);
    EXPECT_EQ(b.written_day, b.line == 0 ? friday : friday + 1);
  }
}

TEST(WeekLayout, TheGridRunsOnForALateEndUpToTwoDays) {
  EXPECT_EQ(lay_out_week(programmes_of({"深夜便 1 ooooooo 00:00:00-05:00:00"}), friday).span,
            grid_day + 1800);
  const week_layout longest =
      lay_out_week(programmes_of({"長い 1 ----o-- 05:00:00-200:00:00"}), friday);
  EXPECT_EQ(longest.span, grid_longest);
  ASSERT_EQ(longest.blocks.size(), 1u);
  EXPECT_TRUE(longest.blocks[0].cut);
  EXPECT_EQ(longest.blocks[0].top + longest.blocks[0].length, grid_longest);
}

TEST(WeekLayout, OverlapsStandSideBySide) {
  // On Friday: A 19-21 and B 20-22 overlap, C 21-23 takes A's lane again;
  // D 23:00 touches C's end only, and stands alone.
  const week_layout layout = lay_out_week(programmes_of({
                                              "A 1 ----o-- 19:00:00-21:00:00",
                                              "B 3 ----o-- 20:00:00-22:00:00",
                                              "C 4 ----o-- 21:00:00-23:00:00",
                                              "D 1 ----o-- 23:00:00-23:30:00",
                                          }),
                                          friday);
  struct lanes {
    std::size_t line;
    int lane, count;
    bool operator==(const lanes&) const = default;
  };
  std::vector<lanes> got;
  for (const week_block& b : layout.blocks) got.push_back({b.line, b.lane, b.lanes});
  EXPECT_EQ(got, (std::vector<lanes>{{0, 0, 2}, {1, 1, 2}, {2, 0, 2}, {3, 0, 1}}));
}

TEST(WeekLayout, OverlapsNeverShareALaneInARealSizedWeek) {
  // 2,000 lines on 30 channels, every kind of start: within a column, blocks
  // in one lane never overlap, and a block marked alone overlaps none.
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) {
    const int start = 4 * 60 + (i * 37) % (24 * 60), length = 5 + (i * 13) % 180;
    const int end = start + length;
    char text[96];
    std::snprintf(text, sizeof text, "T%d %d %s %02d:%02d:00-%02d:%02d:00", i, i % 30 + 1,
                  i % 3 == 0 ? "ooooooo" : i % 3 == 1 ? "ooooo--" : "-----oo", start / 60,
                  start % 60, end / 60, end % 60);
    lines.push_back(text);
  }
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  const programme_table table = std::move(parse_programmes(bytes + ";END\r\n").table);
  ASSERT_EQ(table.entries.size(), 2000u);
  const week_layout layout = lay_out_week(table, friday);
  EXPECT_GT(layout.blocks.size(), 8000u);
  std::size_t overlaps = 0;
  for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
    const week_block& a = layout.blocks[i];
    ASSERT_LT(a.lane, a.lanes);
    for (std::size_t j = i + 1; j < layout.blocks.size(); ++j) {
      const week_block& b = layout.blocks[j];
      if (b.column != a.column || b.top >= a.top + a.length) break;
      ++overlaps;
      EXPECT_TRUE(a.lanes > 1 && b.lanes > 1);
      EXPECT_NE(a.lane, b.lane);
    }
  }
  EXPECT_GT(overlaps, 0u);
}

TEST(WeekPage, TextIsEscapedAndControlsShowAsGeta) {
  const struct {
    std::string sjis;
    std::string html;
  } cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"A&B", "A&amp;B"},
      {"\"q\"'s", "&quot;q&quot;&#39;s"},
      {"a\x1b[41mb\x7f", "a〓[41mb〓"},
      {sjis("〓ニュース"), "〓ニュース"},
      {"\x81", "〓"},  // a lead byte with no trail: no character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(html_text(c.sjis), c.html);
  }
}

// The attributes of each block of the page, in order, as "day start end channel date".
std::vector<std::string> block_attributes(const std::string& page) {
  std::vector<std::string> found;
  for (std::size_t at = page.find("<li class=\"programme"); at != std::string::npos;
       at = page.find("<li class=\"programme", at + 1)) {
    const auto value = [&](const std::string& name) {
      const std::size_t start = page.find(name + "=\"", at) + name.size() + 2;
      return page.substr(start, page.find('"', start) - start);
    };
    found.push_back(value("data-day") + " " + value("data-start") + " " + value("data-end") + " " +
                    value("data-channel") + " " + value("data-date"));
  }
  return found;
}

TEST(WeekPage, BlocksCarryTheirLinesAndKirosCountdowns) {
  const std::string page =
      week_page(channels_of({"1 総合", "3 教育"}),
                programmes_of({"ニュース 1 ----o-- 19:00:00-19:54:00",
                               "映画 3 ----o-- 25:00:00-27:00:00",
                               "朝の番組 1 -----o- 00:30:00-01:00:00", "火曜 1 -o----- 19:00:00-20:00:00"}),
                friday, {friday, 19 * hour + 30 * 60});
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"ja\">"));
  EXPECT_EQ(block_attributes(page),
            (std::vector<std::string>{"5 19:00:00 19:54:00 1 2026-12-18",
                                      "6 00:30:00 01:00:00 1 2026-12-19",
                                      "5 25:00:00 27:00:00 3 2026-12-18",
                                      "2 19:00:00 20:00:00 1 2026-12-22"}));
  // At Friday 19:30:00, as kiro lists them: the news on the air, the film and
  // Saturday's early programme coming; Tuesday's has no countdown.
  EXPECT_NE(page.find("<span class=\"times\">19:00:00-19:54:00</span><span class=\"countdown\">"
                      "<span class=\"sr\">放送中、終わるまで</span><span class=\"left\">00:24:00"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=\"times\">01:00:00-03:00:00</span><span class=\"countdown\">"
                      "<span class=\"sr\">始まるまで</span><span class=\"left\">05:30:00"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=\"times\">00:30:00-01:00:00</span><span class=\"countdown\">"
                      "<span class=\"sr\">始まるまで</span><span class=\"left\">05:00:00"),
            std::string::npos);
  EXPECT_EQ(page.find("20:00:00</span><span class=\"countdown\">"), std::string::npos);
  EXPECT_NE(page.find("<section class=\"day today\" data-date=\"2026-12-18\" aria-label=\"12/18(金)\">"),
            std::string::npos);
  EXPECT_NE(page.find("<div class=\"now\" style=\"--top:54000\"><span>19:30</span></div>"),
            std::string::npos);
  EXPECT_NE(page.find("<h2>12/24(木)</h2>"), std::string::npos);
  // A block's place and height are shares of its column's 24 hours.
  EXPECT_NE(page.find("style=\"top:60.4167%;height:3.7500%\"><b>ニュース</b>"), std::string::npos);
}

TEST(WeekPage, NoTitleOrNameGivesMarkup) {
  const std::string page = week_page(
      channels_of({"1 <b>&\"'"}),
      programmes_of({"<script>alert(1)</script> 1 ooooooo 19:00:00-19:54:00",
                     "\"><img 2 ooooooo 20:00:00-20:54:00"}),
      friday, {friday - 30, 0});
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<b>&\""), std::string::npos);
  EXPECT_NE(page.find("<b>&lt;script&gt;alert(1)&lt;/script&gt;</b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;&amp;&quot;&#39;"), std::string::npos);
  // One script, the page's own; a week away from the moment written has no now line.
  EXPECT_EQ(page.find("<script>"), page.rfind("<script>"));
  EXPECT_EQ(page.find("class=\"now\""), std::string::npos);
  EXPECT_EQ(page.find("day today"), std::string::npos);
}

TEST(WeekProgram, ArgumentsAndExitStatus) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  const std::string folder = dir.path();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_start, err_has;
  } cases[] = {
      {{"--help"}, 0, sjis("使い方: kiro-week"), ""},
      {{"--version"}, 0, "kiro-week ", ""},
      {{"--from", "2026-12-18", folder}, 0, "<!DOCTYPE html>", ""},
      {{"--from=2026-12-18", "--", folder}, 0, "<!DOCTYPE html>", ""},
      {{"--from", "2026-02-30", folder}, 2, "", sjis("日付は")},
      {{"--from"}, 2, "", sjis("--from のあとに日付を書きます")},
      {{"-x", folder}, 2, "", sjis("不明なオプションです")},
      {{folder, folder}, 2, "", sjis("フォルダは 1 つだけ")},
      {{folder + "/none"}, 1, "", "kiro.chn"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"kiro-week"};
    for (const auto& a : c.args) argv.push_back(a.c_str());
    SCOPED_TRACE(c.args.front());
    string_sink out, err;
    EXPECT_EQ(run_week(static_cast<int>(argv.size()), argv.data(), fixed_clock(friday_at(19, 30, 0)),
                       out, err),
              c.status);
    EXPECT_TRUE(out.text.starts_with(c.out_start)) << out.text.substr(0, 80);
    EXPECT_NE(err.text.find(c.err_has), std::string::npos) << err.text;
  }
}

TEST(WeekProgram, AnUnreadableLineStopsItAsKiroCheckWordsIt) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00-19:54", ";END"}));
  const char* argv[] = {"kiro-week", dir.path().c_str()};
  string_sink out, err;
  EXPECT_EQ(run_week(2, argv, fixed_clock(friday_at(19, 30, 0)), out, err), 1);
  EXPECT_EQ(out.text, "");
  EXPECT_NE(err.text.find("kiro.prg:1:"), std::string::npos) << err.text;
  EXPECT_NE(err.text.find(sjis("書き出しません")), std::string::npos);
}

TEST(WeekProgram, DashOReplacesTheFileWhole) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file({"1 総合", ";END"}));
  dir.write("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"}));
  dir.write("week.html", "old");
  const std::string file = dir.prefix() + "week.html";
  const char* argv[] = {"kiro-week", "-o", file.c_str(), dir.path().c_str()};
  string_sink out, err;
  EXPECT_EQ(run_week(4, argv, fixed_clock(friday_at(19, 30, 0)), out, err), 0);
  EXPECT_EQ(out.text, "");
  const std::string page = read_bytes(file);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(page.ends_with("</html>\n"));
}

}  // namespace
