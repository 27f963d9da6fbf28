// Tests of the programme list: day masks, the line format, and its failures.
#include "schedule/programmes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support.h"

namespace {

// Day masks, single lines and whole lists are checked from the smallest piece up: parse_day_mask
// on a token, parse_programme_line on one string, then parse_programmes and load_programmes on
// complete lists. The line parser returns an optional fault, so an empty result means success and
// the tests negate it. A parsed entry gives its title only together with the line or table it came
// from, so that text has to stay at hand. The cases stand in tables, and SCOPED_TRACE names the
// row that failed.
TEST(DayMask, LowerCaseOSetsThePositionsBit) {
  // The leftmost character is bit 0: in "x.-o-.x" the o stands at index 3, which gives 1 << 3 =
  // 0x08, while x, dot and hyphen leave their bits clear.
  const struct {
    std::string_view token;
    std::uint16_t mask;
  } cases[] = {
      {"ooooooo", 0x7f},   {"o------", 0x01},  {"------o", 0x40},
      {"ooooo--", 0x1f},   {"OOOOOOO", 0x00},  {"x.-o-.x", 0x08},
      {"ooooooooo", 0x1ff},                  // positions 8 and 9 set bits no weekday tests
      {"----------------o", 0x0000},         // the 17th position falls outside the mask
      {"oooooooooooooooooooo", 0xffff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(parse_day_mask(c.token), c.mask);
  }
}

TEST(ProgrammeLine, ParsesNineFields) {
  // 300 bytes are more than a one-byte length could count; the row that uses this title expects it
  // back whole.
  const std::string long_title(300, 'T');
  const struct {
    std::string line;
    bool ok;
    // The defaults let a refused row stop after false, since its fields are not compared.
    std::string title{};
    short channel = 0, start_hour = 0, start_minute = 0, start_second = 0, end_hour = 0,
          end_minute = 0, end_second = 0;
    std::uint16_t days = 0;
  } cases[] = {
      {sjis("ニュース 1 ooooo-- 19:00:00-19:54:00"), true, sjis("ニュース"), 1, 19, 0, 0, 19, 54, 0, 0x1f},
      {sjis("映画 3 ----o-- 25:00:00-27:00:00"), true, sjis("映画"), 3, 25, 0, 0, 27, 0, 0, 0x10},
      {sjis("深夜 1 ------o 25:30:00-26:00:00 再放送"), true, sjis("深夜"), 1, 25, 30, 0, 26, 0, 0, 0x40},
      {sjis("全角　空白 2 ooooooo 01:02:03-04:05:06"), true, sjis("全角　空白"), 2, 1, 2, 3, 4, 5, 6, 0x7f},
      {"A\t4\tOOOOOOO\t7:8:9-10:11:12", true, "A", 4, 7, 8, 9, 10, 11, 12, 0},
      {"A 4 o------ 19: 00:00- 19:54:00", true, "A", 4, 19, 0, 0, 19, 54, 0, 1},  // "%d" skips spaces
      {long_title + " 1 o------ 00:00:00-00:00:01", true, long_title, 1, 0, 0, 0, 0, 0, 1, 1},
      {sjis("ニュース 1 ooooo-- 19:00-19:54"), false},
      {sjis("ニュース 1 ooooo-- 19:00:00 19:54:00"), false},  // no hyphen
      {sjis("夜の ニュース 1 ooooo-- 19:00:00-19:54:00"), false},  // two-word title
      {"A 1 o------ 19 :00:00-19:54:00", false},  // a literal must follow directly
      {"A 1 o------ 19:00:00-19:54:", false},
      {"A 32768 o------ 19:00:00-19:54:00", false},
      {"A 1 o------ 19:00:00-19:54:99999", false},
      {"A 1 o------ 19:00:00-19:54:-32769", false},
      {"A 1 o------ 99999999999999999999:00:00-19:54:00", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh entry for each row keeps values of an earlier line from passing for this one's.
    programme_entry p;
    // ASSERT ends the test here on a wrong verdict, so the fields below are compared only after a
    // parse that succeeded.
    ASSERT_EQ(!parse_programme_line(c.line, p), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(p.title(c.line), c.title);
    EXPECT_EQ(p.channel, c.channel);
    EXPECT_EQ(p.days, c.days);
    // Hours are compared as written: 25:00:00 must stay 25 and not wrap to 1 on the next day.
    EXPECT_EQ(p.start_hour, c.start_hour);
    EXPECT_EQ(p.start_minute, c.start_minute);
    EXPECT_EQ(p.start_second, c.start_second);
    EXPECT_EQ(p.end_hour, c.end_hour);
    EXPECT_EQ(p.end_minute, c.end_minute);
    EXPECT_EQ(p.end_second, c.end_second);
  }
}

// Gathers the six times into one value, so that a single comparison covers them all and a failure
// prints both sets.
std::array<short, 6> times_of(const programme_entry& p) {
  return {p.start_hour, p.start_minute, p.start_second, p.end_hour, p.end_minute, p.end_second};
}

// A line in a list, with its line end after it, goes the quick way; the same
// line alone, with its layout asked for, the careful way. Both must read the
// times alike, near misses of "HH:MM:SS-HH:MM:SS" included.
TEST(ProgrammeLine, TimesReadTheSameInAListAsOnTheirOwn) {
  const std::string usual = "19:00:00-19:54:00";
  // Besides the usual form, these are longer or shorter than its 17 characters, so they test where
  // a fixed-width reading has to give way.
  std::vector<std::string> times = {usual, usual + "9", usual + ":", "7:08:09-10:11:12",
                                    "19:00:00-19:54:0", "19:00:00-19:54:001"};
  // 17 positions times 11 characters give 187 variants. '/' and ':' are the neighbours of the
  // digits in ASCII, and '\x80' and '\xff' are negative where char is signed. Some variants equal
  // the usual time, which does no harm.
  for (std::size_t at = 0; at < usual.size(); ++at)
    for (const char other : {'/', '0', '9', ':', ';', '-', '+', ' ', 'a', '\x80', '\xff'}) {
      std::string near = usual;
      near[at] = other;
      times.push_back(near);
    }
  for (const std::string& time : times) {
    SCOPED_TRACE(time);
    const std::string line = "A 1 o------ " + time;
    programme_entry alone;
    programme_layout layout;
    const bool read_alone = !parse_programme_line(line, alone, &layout);
    // The B line and the end marker are well formed, so an error in this list can come only from
    // the line under test.
    const loaded_list<programme_table> loaded =
        parse_programmes(line + "\r\nB 2 o------ 00:00:00-00:00:01\r\n;END\r\n");
    ASSERT_EQ(!loaded.problems.has_error(), read_alone);
    // Once both ways have refused the line there are no times to compare.
    if (!read_alone) continue;
    // Both lines must have become entries; only then is entries[0] sure to be the tested line.
    ASSERT_EQ(loaded.table.entries.size(), 2u);
    EXPECT_EQ(times_of(loaded.table.entries[0]), times_of(alone));
  }
}

TEST(LoadProgrammes, ReadsAShiftJisDosFile) {
  const programme_table programmes = load_programmes(KIRO_TEST_DATA "/programmes.prg").table;
  ASSERT_EQ(programmes.entries.size(), 3u);
  EXPECT_EQ(title_of(programmes, programmes.entries[0]), sjis("ニュース"));
  EXPECT_EQ(title_of(programmes, programmes.entries[1]), sjis("映画"));
  EXPECT_EQ(programmes.entries[1].start_hour, 25);
  EXPECT_EQ(title_of(programmes, programmes.entries[2]), sjis("朝の番組"));
  // 0x20 is bit 5, an o in the sixth position alone.
  EXPECT_EQ(programmes.entries[2].days, 0x20);
}

TEST(LoadProgrammes, FailuresAreProblemsOfTheFile) {
  temp_dir dir;
  dir.write("no_seconds.prg", sjis_file({"ニュース 1 ooooo-- 19:00-19:54", ";END"}));
  // As a programme line "junk" would lack its number, so the absence of an error shows that lines
  // after ;END are not judged.
  dir.write("after_marker.prg", sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END", "junk"}));
  EXPECT_EQ(first_error_of(load_programmes(dir.prefix() + "absent.prg")),
            problem_code::file_missing);
  EXPECT_EQ(first_error_of(load_programmes(dir.prefix() + "no_seconds.prg")),
            problem_code::time_malformed);
  EXPECT_EQ(first_error_of(load_programmes(dir.prefix() + "after_marker.prg")), std::nullopt);
}

TEST(ProgrammeLine, SaysWhatIsWrongAndWhere) {
  const struct {
    std::string line;
    problem_code code;
    // Both count bytes of the Shift_JIS line, from 0. 夜の takes 4 bytes and the space one, so ニュース
    // starts at 5 and is 8 long. A missing field has length 0 at the place where it was looked
    // for. A malformed time is marked as a whole word, but a number out of range by its digits
    // alone: 12 + 15 = 27 for 99999.
    std::size_t offset, length;
  } cases[] = {
      {"", problem_code::blank_line, 0, 0},
      {"   ", problem_code::blank_line, 0, 0},
      {std::string(" \0A 1 o 0:0:0-0:0:1", 20), problem_code::title_missing, 1, 0},
      {"A", problem_code::number_missing, 1, 0},
      {sjis("夜の ニュース 1 ooooo-- 19:00:00-19:54:00"), problem_code::number_missing, 5, 8},
      {"A 40000 o------ 19:00:00-19:54:00", problem_code::number_out_of_range, 2, 5},
      {"A 1", problem_code::days_missing, 3, 0},
      {"A 1 o------ ", problem_code::time_missing, 12, 0},
      {"A 1 o------ 19:00-19:54", problem_code::time_malformed, 12, 11},
      {"A 1 o------ 19:00:00 19:54:00", problem_code::time_malformed, 12, 8},
      {"A 1 o------ 19 :00:00-19:54:00", problem_code::time_malformed, 12, 2},
      {"A 1 o------ 19:00:00-19:54:", problem_code::time_malformed, 12, 15},
      {"A 1 o------ 19:00:00-19:54:99999", problem_code::number_out_of_range, 27, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    programme_entry entry;
    const std::optional<line_fault> fault = parse_programme_line(c.line, entry);
    // An empty optional must not be dereferenced, so the test stops here if the line was accepted.
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->code, c.code);
    EXPECT_EQ(fault->offset, c.offset);
    EXPECT_EQ(fault->length, c.length);
  }
}

}  // namespace
