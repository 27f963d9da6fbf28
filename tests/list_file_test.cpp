// Tests of end-marked list files: where the records end, and the limits.
#include "schedule/list_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

TEST(ListFile, CountsTheRecordsBeforeTheEnd) {
  const struct {
    std::string_view bytes;
    std::size_t count;
  } cases[] = {
      {";END\r\n", 0},
      {"", 0},
      {"a\r\nb\r\n;END\r\n", 2},
      {"a\nb\n;END\n", 2},
      {"a\r\n;END\r\nnot a record\r\n;END\r\n", 1},  // nothing after the marker is read
      {" ;END\r\n;end\r\n;END \r\n;END\r\n", 3},     // near misses are records
      {"a\r\nb\r\n", 2},                              // no marker: the file's end ends the list
      {"a\r\nb", 2},
      {"a\r\n;END", 1},                               // a marker with no line end
      {"a\r\nb\r\n\x1a;END\r\n", 2},                  // Ctrl-Z before the marker
      {"\r\n;END\r\n", 1},                            // a blank line is a record
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(count_list_records(c.bytes), c.count);
  }
}

bool keep_line(std::string_view line, std::string& entry) {
  entry = line;
  return true;
}

TEST(ListFile, KeepsLongLinesWhole) {
  const std::string long_line(100000, 'x');
  const auto table = parse_list<std::string>(long_line + "\r\n;END\r\n", ERR_CHANNEL_READ, keep_line);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0], long_line);
}

TEST(ListFile, HoldsAtMost32767Records) {
  std::string bytes;
  for (std::size_t i = 0; i < max_list_records; ++i) bytes += "r\r\n";
  EXPECT_EQ(parse_list<std::string>(bytes + ";END\r\n", ERR_PROGRAMME_READ, keep_line).size(),
            32767u);
  EXPECT_EQ(failure_of([&] {
              parse_list<std::string>(bytes + "r\r\n;END\r\n", ERR_PROGRAMME_READ, keep_line);
            }),
            ERR_PROGRAMME_READ);
}

TEST(ListFile, ARejectedLineEndsTheRunWithTheReadCode) {
  const auto reject_b = [](std::string_view line, std::string&) { return line != "b"; };
  EXPECT_EQ(failure_of([&] {
              parse_list<std::string>("a\r\nb\r\n;END\r\n", ERR_CHANNEL_READ, reject_b);
            }),
            ERR_CHANNEL_READ);
  // After the marker, the same line is never parsed.
  EXPECT_EQ(parse_list<std::string>("a\r\n;END\r\nb\r\n", ERR_CHANNEL_READ, reject_b).size(), 1u);
}

}  // namespace
