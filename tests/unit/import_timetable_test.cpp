// Tests of the weekly lines: selection, merging, local times, numbers, the files' bytes.
#include <gtest/gtest.h>

#include "import/timetable.h"
#include "support.h"

namespace {

// A date that does not exist marks the running test as failed but does not stop it, so the helper
// still returns a value.
long day(int year, int month, int d) {
  long result = 0;
  EXPECT_TRUE(calendar_day(year, month, d, result));
  return result;
}

// A programme of the guide from its XMLTV times.
guide_programme programme(std::size_t channel, std::string title, const char* start,
                          const char* stop) {
  // `channel` is an index into the guide's channel list, not a kiro number. The start is
  // dereferenced unchecked and must be a valid time, while a null `stop` leaves the end unset, as
  // in a guide that gives none.
  guide_programme p;
  p.channel = channel;
  p.title = std::move(title);
  p.start = *parse_guide_time(start);
  if (stop != nullptr) p.stop = parse_guide_time(stop);
  return p;
}

// The first channel has an id and two names, the second just an id in full-width letters. This
// lets the tests select by id, by a later name or by folded width, and shows that an id serves as
// the name where there is none.
guide two_channels() {
  guide g;
  g.channels = {{"gtv.example", {"総合", "General"}}, {"ＭＸ", {}}};
  return g;
}

// 14 December 2026 is a Monday, so the days of the window line up with the mask. The number of
// days keeps its default of seven.
import_selection week_from_monday() {
  import_selection s;
  s.first_day = day(2026, 12, 14);
  return s;
}

// Full-width ASCII becomes plain ASCII, and half-width kana become full-width. A separate voicing
// mark is joined to its kana where a combined character exists, so ｶﾞ gives ガ, but ｱﾞ has none and
// stays two characters.
TEST(WidthFolding, FoldsFullAndHalfWidthForms) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"ＭＸ", "MX"},
      {"ＴＯＫＹＯ　ＭＸ！", "TOKYO MX!"},
      {"ｶﾞﾝﾀﾞﾑ", "ガンダム"},
      {"ﾎﾟｹｯﾄ", "ポケット"},
      {"ｳﾞｨ", "ヴィ"},
      {"ｱﾞ", "ア゛"},
      {"ニュース7", "ニュース7"},
      {"\xff", "\xff"},  // not UTF-8: kept as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fold_width(c.text), c.folded);
  }
}

// The fields of a kiro line are separated by spaces, so a title must not contain one. A run of
// white space inside the text becomes a single full-width space, white space at the ends is cut,
// and control characters vanish without a gap. If nothing is left, the second argument is used.
TEST(GuideToken, MakesOneTokenOfAnyText) {
  const struct {
    const char* text;
    const char* token;
  } cases[] = {
      {"ニュース", "ニュース"},
      {"Good Morning", "Good　Morning"},
      {"  two\n\t lines \r\n", "two　lines"},
      {"bell\x07" "and\x7f" "del\xc2\x85", "bellanddel"},
      {"全角　スペース", "全角　スペース"},
      {"\xef\xbb\xbf" "mark\xef\xbb\xbf", "mark"},  // U+FEFF, which would read as a byte-order mark
      {"\xef\xbb\xbf", "無題"},
      {"", "無題"},
      {" \t\n", "無題"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(guide_token(c.text, "無題"), c.token);
  }
}

// The five news programmes fall on Monday to Friday and give one line with `ooooo--`. The lines
// come out by channel number and then by start time, not in the order they were added.
TEST(Timetable, MergesAWeekIntoWeeklyLines) {
  tz_setting tokyo("Asia/Tokyo");
  guide g = two_channels();
  for (int d = 14; d <= 18; ++d) {
    const std::string date = "202612" + std::to_string(d);
    g.programmes.push_back(programme(0, "ニュース", (date + "190000 +0900").c_str(),
                                     (date + "195400 +0900").c_str()));
  }
  g.programmes.push_back(g.programmes.front());  // the same programme given twice
  g.programmes.push_back(programme(1, "映画", "20261218233000 +0900", "20261219010000 +0900"));
  g.programmes.push_back(programme(1, "深夜", "20261219003000 +0900", "20261219010000 +0900"));
  // 06:55 in Tokyo is 21:55 UTC the day before; every day of the week.
  for (int d = 13; d <= 19; ++d)
    g.programmes.push_back(programme(0, "天気", ("202612" + std::to_string(d) + "215500 +0000").c_str(),
                                     ("202612" + std::to_string(d) + "220000 +0000").c_str()));
  // These two lie one day beyond either end of the window, on the 21st and the 13th, and must
  // leave no line.
  g.programmes.push_back(programme(0, "翌週", "20261221190000 +0900", "20261221200000 +0900"));
  g.programmes.push_back(programme(0, "先週", "20261213190000 +0900", "20261213200000 +0900"));

  const timetable t = build_timetable(g, week_from_monday(), {});
  ASSERT_EQ(t.channels.size(), 2u);
  EXPECT_EQ(t.channels[0].number, 1);
  EXPECT_EQ(t.channels[0].name, "総合");
  EXPECT_EQ(t.channels[1].number, 2);
  EXPECT_EQ(t.channels[1].name, "ＭＸ");
  // The sum is 5 news programmes and the repeat, 2 on the second channel and 7 of weather. The
  // repeat is counted but adds no line.
  EXPECT_EQ(t.kept, 15u);  // the repeated one too
  EXPECT_EQ(t.unusable, 0u);
  const timetable_files files = render_timetable(t, true);
  EXPECT_EQ(files.channels, "1 総合 #kiro-import\n2 ＭＸ #kiro-import\n;END\n");
  EXPECT_EQ(files.programmes,
            "天気 1 ooooooo 06:55:00-07:00:00 #kiro-import\n"
            "ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import\n"
            "深夜 2 -----o- 00:30:00-01:00:00 #kiro-import\n"
            "映画 2 ----o-- 23:30:00-25:00:00 #kiro-import\n"
            ";END\n");
}

// One programme at 10:00 UTC is written in four zones. Kiritimati is 14 hours ahead, so there it
// starts at midnight of the 15th and moves to Tuesday's place in the mask.
TEST(Timetable, LocalTimesFollowTheTimeZone) {
  guide g = two_channels();
  g.programmes.push_back(programme(0, "News", "20261214100000 +0000", "20261214110000 +0000"));
  const struct {
    const char* zone;
    long first_day;
    const char* line;
  } cases[] = {
      {"UTC", day(2026, 12, 14), "News 1 o------ 10:00:00-11:00:00 #kiro-import\n"},
      {"Asia/Tokyo", day(2026, 12, 14), "News 1 o------ 19:00:00-20:00:00 #kiro-import\n"},
      {"America/New_York", day(2026, 12, 14), "News 1 o------ 05:00:00-06:00:00 #kiro-import\n"},
      {"Pacific/Kiritimati", day(2026, 12, 15), "News 1 -o----- 00:00:00-01:00:00 #kiro-import\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    // Must be set before the timetable is built, since that is where the times become local.
    tz_setting zone(c.zone);
    import_selection s;
    s.first_day = c.first_day;
    const timetable_files files = render_timetable(build_timetable(g, s, {}), true);
    EXPECT_EQ(files.programmes, std::string(c.line) + ";END\n");
  }
}

// An empty list of channels or titles selects everything. A title matches if one of the words
// asked for occurs in it after folding, so アニメ finds ｱﾆﾒ, yet the line keeps the spelling of the
// guide.
TEST(Timetable, SelectsByChannelTitleAndDays) {
  tz_setting utc("UTC");
  guide g = two_channels();
  g.programmes.push_back(programme(0, "朝のニュース", "20261214060000", "20261214070000"));
  g.programmes.push_back(programme(1, "MX News", "20261215060000", "20261215070000"));
  g.programmes.push_back(programme(1, "ｱﾆﾒ", "20261216060000", "20261216070000"));
  const struct {
    const char* what;
    std::vector<std::string> channels, titles;
    int days;
    std::vector<std::string> lines;  // titles, in file order
    // A title filter does not shorten the channel list: `ｎｅｗｓ` and アニメ match programmes of the
    // second channel alone, but both channels are still listed.
    std::size_t channel_count;
    // Names asked for that fit no channel of the guide. They are reported and do not stop the
    // others from being selected.
    std::vector<std::string> unmatched;
  } cases[] = {
      {"everything", {}, {}, 7, {"朝のニュース", "MX　News", "ｱﾆﾒ"}, 2, {}},
      {"a channel by id", {"gtv.example"}, {}, 7, {"朝のニュース"}, 1, {}},
      {"a channel by a later name", {"General"}, {}, 7, {"朝のニュース"}, 1, {}},
      {"a channel by folded id", {"MX"}, {}, 7, {"MX　News", "ｱﾆﾒ"}, 1, {}},
      {"a channel that is not there", {"nhk", "MX"}, {}, 7, {"MX　News", "ｱﾆﾒ"}, 1, {"nhk"}},
      {"titles, width folded", {}, {"ｎｅｗｓ", "News", "アニメ"}, 7, {"MX　News", "ｱﾆﾒ"}, 2, {}},
      {"any of the titles", {}, {"ニュース", "アニメ"}, 7, {"朝のニュース", "ｱﾆﾒ"}, 2, {}},
      {"two days", {}, {}, 2, {"朝のニュース", "MX　News"}, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    import_selection s = week_from_monday();
    s.channels = c.channels;
    s.titles = c.titles;
    s.days = c.days;
    const timetable t = build_timetable(g, s, {});
    std::vector<std::string> titles;
    for (const auto& line : t.lines) titles.push_back(line.title);
    EXPECT_EQ(titles, c.lines);
    EXPECT_EQ(t.channels.size(), c.channel_count);
    EXPECT_EQ(t.unmatched_channels, c.unmatched);
  }
}

// A missing end, an end equal to the start and one before it are treated alike: the programme
// lasts until the next start on its own channel. C therefore ends at 08:30, where D begins, and D
// at 09:00, where E begins. B is added before A to show that the order in the guide does not
// matter, and the 06:30 programme on the other channel does not cut A short.
TEST(Timetable, AMissingStopEndsAtTheNextProgrammeOrDropsIt) {
  tz_setting utc("UTC");
  guide g = two_channels();
  g.programmes.push_back(programme(0, "B", "20261214070000", nullptr));
  g.programmes.push_back(programme(0, "A", "20261214060000", nullptr));
  g.programmes.push_back(programme(1, "other channel", "20261214063000", "20261214064000"));
  g.programmes.push_back(programme(0, "C", "20261214080000", "20261214080000"));  // no length
  g.programmes.push_back(programme(0, "D", "20261214083000", "20261214050000"));  // ends before it starts
  g.programmes.push_back(programme(0, "E", "20261214090000", nullptr));            // nothing after
  g.programmes.push_back(programme(1, "F", "20261214100000", "20261214100000"));  // nothing after
  const timetable t = build_timetable(g, week_from_monday(), {});
  EXPECT_EQ(render_timetable(t, true).programmes,
            "A 1 o------ 06:00:00-07:00:00 #kiro-import\n"
            "B 1 o------ 07:00:00-08:00:00 #kiro-import\n"
            "C 1 o------ 08:00:00-08:30:00 #kiro-import\n"
            "D 1 o------ 08:30:00-09:00:00 #kiro-import\n"
            "other　channel 2 o------ 06:30:00-06:40:00 #kiro-import\n"
            ";END\n");
  // Kept are A to D and the one on the other channel. E and F have no later programme on their
  // channel to end them, so they are the 2 unusable.
  EXPECT_EQ(t.kept, 5u);
  EXPECT_EQ(t.unusable, 2u);
}

TEST(Timetable, KeepsTheNumbersOfAnExistingChannelList) {
  tz_setting utc("UTC");
  guide g;
  g.channels = {{"a", {"総合"}}, {"b", {"教育"}}, {"c", {"BS"}}, {"d", {"総合"}}, {"e", {"CS"}}};
  // The names are keyed in Shift_JIS, as kiro holds them. 古い is not in the guide, so its number 2
  // is free again and goes to BS.
  const existing_numbers existing = {{sjis("教育"), 1}, {sjis("総合"), 3}, {sjis("古い"), 2}};
  const timetable t = build_timetable(g, week_from_monday(), existing);
  std::vector<std::pair<short, std::string>> numbers;
  for (const auto& channel : t.channels) numbers.emplace_back(channel.number, channel.name);
  // The second 総合 cannot share 3: it takes a free number like a new name.
  EXPECT_EQ(numbers, (std::vector<std::pair<short, std::string>>{
                         {3, "総合"}, {1, "教育"}, {2, "BS"}, {4, "総合"}, {5, "CS"}}));
}

TEST(Timetable, ShiftJisFilesCountWhatTheyReplace) {
  timetable t;
  t.channels = {{1, "総合"}, {2, "Ça"}};
  // The fields are title, channel number, day mask, start and end. Monday is the lowest bit:
  // `0x7f` sets all seven days, `0x1f` Monday to Friday.
  t.lines = {{"Café☃", 1, 0x7f, 6, 55, 0, 7, 0, 0}, {"ニュース", 2, 0x1f, 19, 0, 0, 19, 54, 0}};
  const timetable_files files = render_timetable(t, false);
  EXPECT_EQ(files.channels, sjis("1 総合 #kiro-import\r\n2 〓a #kiro-import\r\n;END\r\n"));
  EXPECT_EQ(files.programmes, sjis("Caf〓〓 1 ooooooo 06:55:00-07:00:00 #kiro-import\r\n"
                                   "ニュース 2 ooooo-- 19:00:00-19:54:00 #kiro-import\r\n;END\r\n"));
  // One for Ç in the channel name and two for é and ☃ in the title, none of which Shift_JIS can
  // hold. The count covers both files.
  EXPECT_EQ(files.replaced, 3u);
}

// Kana and kanji take three bytes in UTF-8, and kiro recognises such a file by itself. A file
// whose characters beyond ASCII have two bytes, like Ç, needs the byte-order mark, and plain ASCII
// reads the same either way.
TEST(Timetable, Utf8FilesCarryAMarkOnlyWhereKiroNeedsIt) {
  timetable kana;
  kana.channels = {{1, "総合"}};
  timetable latin;
  latin.channels = {{1, "Ça"}};
  timetable ascii;
  ascii.channels = {{1, "GTV"}};
  EXPECT_EQ(render_timetable(kana, true).channels, "1 総合 #kiro-import\n;END\n");
  EXPECT_EQ(render_timetable(latin, true).channels, "\xef\xbb\xbf" "1 Ça #kiro-import\n;END\n");
  EXPECT_EQ(render_timetable(ascii, true).channels, "1 GTV #kiro-import\n;END\n");
  // UTF-8 can hold every character, so the Ç that is replaced in a Shift_JIS file is not counted
  // here.
  EXPECT_EQ(render_timetable(latin, true).replaced, 0u);
}

}  // namespace
