// Tests of end-marked list files: where the records end, and the limits.
#include "schedule/list_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

// Feeds byte strings to the list-file functions and compares the record counts, converted texts
// and parsed tables with what is expected. The data stays in memory except in the loader test,
// which writes two files into a temp_dir. parse_list hands each line to a callback that fills an
// entry and says whether the line is accepted; keep_line accepts every line, so the size tests
// depend on the splitting alone. A parse that fails throws fatal, which failure_of turns into a
// code to compare.
TEST(ListFile, CountsTheRecordsBeforeTheEnd) {
  const struct {
    // Built from a literal by its terminator, so a NUL inside a case would cut it short.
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
    // The cases have no names, so the trace shows the bytes, with control characters escaped.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(count_list_records(c.bytes), c.count);
  }
}

// Each case is either turned into Shift_JIS or returned byte for byte. The end matters too: the
// text is cut after the marker line, or just before Ctrl-Z, so "1 総合\n\x1a\xff" gives only its
// first line.
TEST(ListFile, ReadsUtf8FilesAsShiftJis) {
  const std::string bom = "\xef\xbb\xbf";
  const std::string chn_sjis = sjis("1 総合\r\n;END\r\n");
  const struct {
    const char* what;
    std::string bytes, text;
  } cases[] = {
      {"Shift_JIS stays as it is", chn_sjis, chn_sjis},
      {"UTF-8 with kanji", "1 総合\r\n;END\r\n", chn_sjis},
      {"UTF-8 with LF line ends", "1 総合\n;END\n", sjis("1 総合\n;END\n")},
      {"UTF-8 after a byte-order mark", bom + "1 総合\r\n;END\r\n", chn_sjis},
      {"a mark before ASCII alone", bom + "10 Sports\n;END\n", "10 Sports\n;END\n"},
      {"a mark before the marker alone", bom + ";END\r\n", ";END\r\n"},
      {"ASCII alone", "10 Sports\n;END\n", "10 Sports\n;END\n"},
      {"no end marker", "1 総合\r\n", sjis("1 総合\r\n")},
      {"what follows the marker does not count", "1 総合\n;END\n\xff\x81\n", sjis("1 総合\n;END\n")},
      {"what follows Ctrl-Z does not count", "1 総合\n\x1a\xff", sjis("1 総合\n")},
      {"a UTF-8 character with no Shift_JIS form", "1 総😀\n;END\n", sjis("1 総〓\n;END\n")},
      // ﾃｽ is C3 BD, which is also valid two-byte UTF-8 (ý).
      {"half-width katakana pairs stay Shift_JIS", sjis("1 ﾃｽ\r\n;END\r\n"),
       sjis("1 ﾃｽ\r\n;END\r\n")},
      {"two-byte UTF-8 alone stays Shift_JIS", "1 caf\xc3\xa9\n;END\n", "1 caf\xc3\xa9\n;END\n"},
      {"Shift_JIS that happens to hold a three-byte sequence, then no UTF-8",
       "1 \xe7\xb7\x8f" + sjis("総合\n;END\n"), "1 \xe7\xb7\x8f" + sjis("総合\n;END\n")},
      {"overlong UTF-8 is not UTF-8", "1 \xe0\x80\xaf\n;END\n", "1 \xe0\x80\xaf\n;END\n"},
      {"a surrogate is not UTF-8", "1 \xed\xa0\x80\n;END\n", "1 \xed\xa0\x80\n;END\n"},
      {"a character cut short at the end", "1 \xe7\xb7", "1 \xe7\xb7"},
      {"a mark before Shift_JIS", bom + chn_sjis, bom + chn_sjis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(list_file_text(c.bytes), c.text);
  }
}

TEST(ListFile, LoadersReadUtf8FilesLikeShiftJisOnes) {
  temp_dir dir;
  // The literal is split after the mark because a hex escape takes every hex digit that follows,
  // and the "1" would join \xbf.
  dir.write("utf8.chn", "\xef\xbb\xbf" "1 総合\r\n3 ①番組\r\n;END\r\n");
  dir.write("sjis.chn", sjis_file({"1 総合", "3 ①番組", ";END"}));
  EXPECT_EQ(read_list_file(dir.prefix() + "utf8.chn", ERR_CHANNEL_OPEN, ERR_CHANNEL_READ),
            read_list_file(dir.prefix() + "sjis.chn", ERR_CHANNEL_OPEN, ERR_CHANNEL_READ));
}

bool keep_line(std::string_view line, std::string& entry) {
  entry = line;
  return true;
}

TEST(ListFile, KeepsLongLinesWhole) {
  // Longer than 65535, so a 16-bit length or a modest fixed line buffer would show up here.
  const std::string long_line(100000, 'x');
  const auto table = parse_list<std::string>(long_line + "\r\n;END\r\n", ERR_CHANNEL_READ, keep_line);
  // Stops the test on a wrong size, since the next line indexes the table.
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0], long_line);
}

TEST(ListFile, HoldsAtMost32767Records) {
  std::string bytes;
  for (std::size_t i = 0; i < max_list_records; ++i) bytes += "r\r\n";
  // The literal pins the limit: the loop follows max_list_records, so a changed constant fails
  // here.
  EXPECT_EQ(parse_list<std::string>(bytes + ";END\r\n", ERR_PROGRAMME_READ, keep_line).size(),
            32767u);
  // One record more than the limit fails the whole parse, with the code the caller passed in.
  EXPECT_EQ(failure_of([&] {
              parse_list<std::string>(bytes + "r\r\n;END\r\n", ERR_PROGRAMME_READ, keep_line);
            }),
            ERR_PROGRAMME_READ);
}

TEST(ListFile, ARejectedLineEndsTheRunWithTheReadCode) {
  // Leaves the entry untouched; the tests below look only at the code and the size.
  const auto reject_b = [](std::string_view line, std::string&) { return line != "b"; };
  EXPECT_EQ(failure_of([&] {
              parse_list<std::string>("a\r\nb\r\n;END\r\n", ERR_CHANNEL_READ, reject_b);
            }),
            ERR_CHANNEL_READ);
  // After the marker, the same line is never parsed.
  EXPECT_EQ(parse_list<std::string>("a\r\n;END\r\nb\r\n", ERR_CHANNEL_READ, reject_b).size(), 1u);
}

}  // namespace
