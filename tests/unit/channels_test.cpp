// Tests of the channel list: its line format, the lookup, and its failures.
#include "schedule/channels.h"

#include <gtest/gtest.h>

#include <map>

#include "support.h"

namespace {

TEST(ChannelLine, ParsesANumberAndOneNameToken) {
  // At 200 bytes, this name shows that no shorter limit cuts it.
  const std::string long_name(200, 'N');
  const struct {
    std::string line;
    bool ok;
    short number;
    std::string name;
  } cases[] = {
      {sjis("1 総合"), true, 1, sjis("総合")},
      {"10 Sports", true, 10, "Sports"},
      {"5 Two Words", true, 5, "Two"},
      {"  \t+5 Plus", true, 5, "Plus"},
      {"-3\tTab", true, -3, "Tab"},
      {"7Joined", true, 7, "Joined"},  // as "%d %s" reads it
      {"32767 Max", true, 32767, "Max"},
      {"-32768 Min", true, -32768, "Min"},
      {"5 " + long_name, true, 5, long_name},
      {"5", false, 0, ""},
      {"5   ", false, 0, ""},
      {"Sports 10", false, 0, ""},
      {"+ 5 Sign", false, 0, ""},
      {"", false, 0, ""},
      {"32768 Over", false, 0, ""},
      {"-32769 Under", false, 0, ""},
      {"65537 Wraps", false, 0, ""},
      {"99999999999999999999 Long", false, 0, ""},
      {std::string("5 \0Hidden", 9), false, 0, ""},  // the text ends at NUL
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    channel_entry entry;
    // The parser returns a fault or nothing, so the negation turns "no fault" into ok.
    ASSERT_EQ(!parse_channel_line(c.line, entry), c.ok);
    // The 0 and the empty name in failing rows are fillers and are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(entry.number, c.number);
    EXPECT_EQ(entry.name(c.line), c.name);
  }
}

TEST(ChannelName, FirstEntryWithTheNumberWins) {
  // Number 1 stands twice, with another entry between, so the later "Second" must not replace the
  // first name.
  const channel_table channels =
      parse_channels(sjis_file({"1 総合", "3 教育", "1 Second", ";END"})).table;
  EXPECT_EQ(channel_name(channels, 1), sjis("総合"));
  EXPECT_EQ(channel_name(channels, 3), sjis("教育"));
  EXPECT_EQ(channel_name(channels, 2), "Undefined");
  EXPECT_EQ(channel_name(parse_channels(";END\r\n").table, 1), "Undefined");
}

TEST(ChannelName, FirstInFileOrderWinsForEveryNumber) {
  // The extremes, numbers given twice or more, and a full table's worth of lines.
  std::string file = "-32768 Min\r\n32767 Max\r\n0 Zero\r\n-32768 Again\r\n";
  for (int i = 0; i < 32000; ++i) {
    // 7 and 20,011 share no factor, so the first 20,011 lines give each number from -10000 to
    // 10010 once. Line i = 20011 is back at -10000, and the 32,000 lines leave 11,989 numbers
    // given twice here. The hand-written 0 comes before the loop's own 0 and must win over it.
    const int number = (i * 7) % 20011 - 10000;  // repeats after 20,011 lines
    file += std::to_string(number) + " N" + std::to_string(i) + "\r\n";
  }
  const channel_table channels = parse_channels(file + ";END\r\n").table;
  // The four lines written by hand and the 32,000 from the loop; a dropped line would make the
  // comparison below meaningless.
  ASSERT_EQ(channels.entries.size(), 32004u);
  std::map<int, std::string_view> first;  // emplace keeps the first name of a number
  for (const auto& entry : channels.entries) first.emplace(entry.number, name_of(channels, entry));
  // The counter is an int because a short cannot go past 32767 to end the loop.
  for (int number = -32768; number <= 32767; ++number) {
    const auto found = first.find(number);
    const std::string_view expected = found == first.end() ? "Undefined" : found->second;
    // ASSERT stops at the first wrong number, where EXPECT could print up to 65,536 failures.
    ASSERT_EQ(channel_name(channels, static_cast<short>(number)), expected) << number;
  }
}

TEST(LoadChannels, ReadsAShiftJisDosFile) {
  const channel_table channels = load_channels(KIRO_TEST_DATA "/channels.chn").table;
  ASSERT_EQ(channels.entries.size(), 3u);
  EXPECT_EQ(channels.entries[0].number, 1);
  EXPECT_EQ(name_of(channels, channels.entries[0]), sjis("総合"));
  EXPECT_EQ(name_of(channels, channels.entries[1]), sjis("ソフト表示"));  // trail bytes 0x5C
  EXPECT_EQ(channels.entries[2].number, 10);
  EXPECT_EQ(name_of(channels, channels.entries[2]), "Sports");
}

TEST(LoadChannels, FailuresAreProblemsOfTheFile) {
  temp_dir dir;
  dir.write("blank.chn", sjis_file({"1 総合", "", ";END"}));
  dir.write("number_only.chn", sjis_file({"5", ";END"}));
  EXPECT_EQ(first_error_of(load_channels(dir.prefix() + "absent.chn")), problem_code::file_missing);
  // A folder given in place of a file is reported with the same code as a missing file.
  EXPECT_EQ(first_error_of(load_channels(dir.path())), problem_code::file_missing);
  EXPECT_EQ(first_error_of(load_channels(dir.prefix() + "blank.chn")), problem_code::blank_line);
  EXPECT_EQ(first_error_of(load_channels(dir.prefix() + "number_only.chn")),
            problem_code::name_missing);
}

TEST(ChannelLine, SaysWhatIsWrongAndWhere) {
  // Offsets and lengths count bytes from 0. A length of 0 marks a place where something is
  // lacking: "5   " gives offset 4, the end of the line, where the name should stand. In "
  // -99999999999999999999 Long" the number starts after two blanks and is 21 bytes long, the sign
  // and 20 digits.
  const struct {
    std::string line;
    problem_code code;
    std::size_t offset, length;
  } cases[] = {
      {"", problem_code::blank_line, 0, 0},
      {" \t ", problem_code::blank_line, 0, 0},
      {"Sports 10", problem_code::number_missing, 0, 6},
      {"  + 5 Sign", problem_code::number_missing, 2, 1},
      {"32768 Over", problem_code::number_out_of_range, 0, 5},
      {"  -99999999999999999999 Long", problem_code::number_out_of_range, 2, 21},
      {"5", problem_code::name_missing, 1, 0},
      {"5   ", problem_code::name_missing, 4, 0},
      {std::string("5 \0Hidden", 9), problem_code::name_missing, 2, 0},
      {std::string("\0", 1), problem_code::number_missing, 0, 0},
  };
  for (const auto& c : cases) {
    // PrintToString writes tabs and NUL bytes as escapes, so such a row can be told apart in a
    // failure message.
    SCOPED_TRACE(testing::PrintToString(c.line));
    channel_entry entry;
    const std::optional<line_fault> fault = parse_channel_line(c.line, entry);
    // Must be an ASSERT, because the lines below read through the optional.
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->code, c.code);
    EXPECT_EQ(fault->offset, c.offset);
    EXPECT_EQ(fault->length, c.length);
  }
}

}  // namespace
