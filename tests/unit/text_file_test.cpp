// Tests of DOS text reading and of reading a file's bytes.
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "schedule/list_file.h"
#include "support.h"

namespace {

// The lines of a list file's bytes, as its data is found (up to a Ctrl-Z).
std::vector<std::string> lines_of(std::string_view bytes) {
  const list_text text = list_text_of(std::string(bytes));
  std::string_view rest = text.text;
  std::string_view line;
  std::vector<std::string> lines;
  while (next_dos_line(rest, line)) lines.emplace_back(line);
  return lines;
}

TEST(DosText, SplitsLinesByDosRules) {
  const struct {
    std::string_view bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},                   // a last line needs no line end
      {"\r\n\n", {"", ""}},                     // empty lines are lines
      {"a\rb\r\n", {"a\rb"}},                   // a CR alone is an ordinary byte
      {"a\r\r\n", {"a\r"}},                     // only the CR just before LF goes
      {"a\r\nb\x1a\r\nc\r\n", {"a", "b"}},      // Ctrl-Z ends the data
      {"\x1a" "a\r\n", {}},
      {std::string_view("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(lines_of(c.bytes), c.lines);
  }
}

TEST(ReadFile, GivesTheBytesUnchanged) {
  temp_dir dir;
  const std::string bytes = std::string("1 ") + sjis("総合") + "\r\n;END\r\n\x1a\x1a junk";
  dir.write("kiro.chn", bytes);
  const file_bytes file = read_file(dir.prefix() + "kiro.chn");
  EXPECT_EQ(file.status, file_status::ok);
  EXPECT_EQ(file.bytes, bytes);
}

TEST(ReadFile, MissingFileAndDirectoryDoNotOpen) {
  temp_dir dir;
  EXPECT_EQ(read_file(dir.prefix() + "absent").status, file_status::open_failed);
  EXPECT_EQ(read_file(dir.path()).status, file_status::open_failed);
}

TEST(ReadFileData, StopsWhereTheDataEndsAndAtTheLimit) {
  temp_dir dir;
  const std::string bytes(200000, 'x');
  dir.write("big", bytes);
  const auto never = [](std::string_view) { return std::string_view::npos; };
  const struct {
    std::size_t limit;
    file_status status;
    std::size_t size;
  } cases[] = {
      {200000, file_status::ok, 200000},      // exactly the limit is still in
      {199999, file_status::too_large, 0},
      {1000, file_status::too_large, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const file_data data = read_file_data(dir.prefix() + "big", c.limit, never);
    EXPECT_EQ(data.status, c.status);
    EXPECT_EQ(data.bytes.size(), c.size);
  }
  // The end is asked after each piece; what it keeps is the data.
  std::size_t asked = 0;
  const file_data cut = read_file_data(dir.prefix() + "big", 1000, [&](std::string_view so_far) {
    ++asked;
    return so_far.size() >= 10 ? std::size_t{10} : std::string_view::npos;
  });
  EXPECT_EQ(cut.status, file_status::ok);
  EXPECT_EQ(cut.bytes, std::string(10, 'x'));
  EXPECT_EQ(asked, 1u);
  EXPECT_EQ(read_file_data(dir.prefix() + "absent", 1000, never).status, file_status::open_failed);
}

}  // namespace
