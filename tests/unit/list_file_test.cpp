// Tests of end-marked list files: where the records end, and the limits.
#include "schedule/list_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

// The text of a list file's bytes, as the loaders see it.
std::string text_of(const std::string& bytes) { return std::string(list_text_of(bytes).text); }

// Counts what for_each_record hands over; the marker is not among it, since a file of ";END" alone
// gives 0. The comma in the lambda bumps the count, then returns true to ask for the next record.
std::size_t records_of(const std::string& bytes) {
  std::size_t count = 0;
  for_each_record(text_of(bytes), [&](std::size_t, std::string_view) { return ++count, true; });
  return count;
}

TEST(ListFile, CountsTheRecordsBeforeTheEnd) {
  const struct {
    std::string bytes;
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
    // Prints the bytes with control characters escaped, so that cases differing only in CR, LF or
    // Ctrl-Z can be told apart in a failure.
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(records_of(c.bytes), c.count);
  }
}

TEST(ListFile, TheEndIsFoundInPiecesAsInOne) {
  const std::string bytes = "a\r\n;EN\r\n;END\r\nafter\r\n";
  const std::string with_ctrl_z = "a\r\nb\x1a;END\r\n";
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    list_end_finder find;
    const std::size_t first = find(std::string_view(bytes).substr(0, cut));
    // The second call gets the whole text again, not just the rest: a finder keeps its place
    // between calls, and its results are offsets from the start of the text. It is called again
    // only while the end has not been found.
    const std::size_t end = first != std::string_view::npos ? first : find(bytes);
    EXPECT_EQ(end, 14u);  // just after the marker line
    list_end_finder find_z;
    // This text has 11 bytes, so the remainder by 12 keeps the cut within 0 to 11 and still tries
    // every one of them.
    const std::size_t first_z = find_z(std::string_view(with_ctrl_z).substr(0, cut % 12));
    // The result is the offset of Ctrl-Z itself, which is thus left out of the list, while a
    // marker line is counted in.
    EXPECT_EQ(first_z != std::string_view::npos ? first_z : find_z(with_ctrl_z), 4u);
  }
  EXPECT_EQ(list_end_finder()("\xef\xbb\xbf;END\r\nx"), 9u);  // after a byte-order mark
  EXPECT_EQ(list_end_finder()("a\r\n;END"), std::string_view::npos);  // the file's end decides
}

// Text is converted only if everything up to its end is valid UTF-8 and it has a byte-order mark
// or a character of three bytes or more. Two-byte sequences prove nothing, as half-width katakana
// pairs look the same. Otherwise the bytes stay untouched, a leading mark included.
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
    EXPECT_EQ(text_of(c.bytes), c.text);
  }
}

TEST(ListFile, LoadersReadUtf8FilesLikeShiftJisOnes) {
  temp_dir dir;
  // The literal is split after the mark because a hex escape takes every hex digit that follows:
  // joined, "\xbf1" would be read as one escape.
  dir.write("utf8.chn", "\xef\xbb\xbf" "1 総合\r\n3 ①番組\r\n;END\r\n");
  dir.write("sjis.chn", sjis_file({"1 総合", "3 ①番組", ";END"}));
  EXPECT_EQ(read_list_text(dir.prefix() + "utf8.chn").text,
            read_list_text(dir.prefix() + "sjis.chn").text);
}

TEST(ListFile, FilesThatCannotBeReadAreErrorsOfTheWholeFile) {
  temp_dir dir;
  EXPECT_EQ(read_list_text(dir.prefix() + "absent").problems.first_error()->code,
            problem_code::file_missing);
  // The path is that of the directory itself, which exists but cannot be read as a list; it gets
  // the same code as an absent file.
  EXPECT_EQ(read_list_text(dir.path()).problems.first_error()->code, problem_code::file_missing);
  dir.write("fine.chn", "1 a\r\n;END\r\n");
  EXPECT_FALSE(read_list_text(dir.prefix() + "fine.chn").problems.has_error());
}

// A line reader that accepts everything: nullopt means no fault, and the entry is the line without
// its line end.
std::optional<line_fault> keep_line(std::string_view line, std::string& entry) {
  entry = line;
  return std::nullopt;
}

// Fills the entry even for a line it refuses, so the tests also show that parse_list drops the
// entry of a faulty line. The fault spans 1 byte from offset 0, reported as column 1 with "b" as
// the text found.
std::optional<line_fault> reject_b(std::string_view line, std::string& entry) {
  entry = line;
  if (line != "b") return std::nullopt;
  return line_fault{problem_code::blank_line, 0, 1};
}

// Takes a line that starts "q" up to its first space or line end, as a quick
// reader does; anything else goes to keep_line.
const char* quick_q(const char* line, const char* end, std::size_t, std::string& entry) {
  if (*line != 'q') return nullptr;
  const char* at = line;
  while (at != end && *at != ' ' && *at != '\r' && *at != '\n') ++at;
  entry.assign(line, at);
  return at;
}

TEST(ListFile, QuickLinesEndWhereTheirLineEnds) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> entries;
    bool marker;
  } cases[] = {
      {"CR LF, LF, and no end at all", "q1\r\nq2\nq3", {"q1", "q2", "q3"}, false},
      {"the rest of a line after its fields", "q1 rest ;END\r\nq2 x\n;END\r\nq3\r\n",
       {"q1", "q2"}, true},
      {"the careful reader between quick lines", "q1\r\nplain line\r\nq2\r\n;END\r\n",
       {"q1", "plain line", "q2"}, true},
      {"a bare CR inside a line", "q1\rq2\r\n;END\n", {"q1"}, true},
  };
  // In the bare CR case quick_q stops at the CR, yet the line runs on to the LF, so "q2" is
  // skipped as the rest of the line and does not become an entry. Likewise ";END" after "q1 rest "
  // is no marker, as it does not start a line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto list =
        parse_list<std::string>(c.text, report_mode::all_errors, 1, quick_q, keep_line);
    EXPECT_EQ(list.entries, c.entries);
    EXPECT_EQ(list.has_marker, c.marker);
    // Each entry has its line number at the same index in lines, whichever reader took it.
    EXPECT_EQ(list.lines.size(), c.entries.size());
  }
}

TEST(ListFile, KeepsLongLinesWhole) {
  const std::string long_line(100000, 'x');
  // The text is a temporary that is gone after this statement; the entries can still be compared
  // because they are strings of their own.
  const auto list = parse_list<std::string>(long_line + "\r\n;END\r\n", report_mode::first_error,
                                            1, keep_line);
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0], long_line);
  EXPECT_TRUE(list.has_marker);
}

TEST(ListFile, HoldsAtMost32767Records) {
  std::string bytes;
  for (std::size_t i = 0; i < max_list_records; ++i) bytes += "r\r\n";
  // Exactly the limit passes: the marker line after the records does not count as one.
  const auto full = parse_list<std::string>(bytes + ";END\r\n", report_mode::first_error, 3,
                                            keep_line);
  // The number is spelled out, while the loop uses max_list_records, so a changed constant fails
  // here.
  EXPECT_EQ(full.entries.size(), 32767u);
  EXPECT_FALSE(full.problems.has_error());
  const auto over = parse_list<std::string>(bytes + "r\r\n;END\r\n", report_mode::all_errors, 3,
                                            keep_line);
  ASSERT_TRUE(over.problems.has_error());
  EXPECT_EQ(over.problems.first_error()->code, problem_code::too_many_records);
  EXPECT_EQ(over.problems.first_error()->line, 32768u);
}

TEST(ListFile, RejectedLinesAreProblemsWithTheirLineAndColumn) {
  const std::string text = "a\r\nb\r\nc\r\nb\r\n;END\r\nb\r\n";
  const auto first = parse_list<std::string>(text, report_mode::first_error, 1, reject_b);
  ASSERT_EQ(first.problems.items.size(), 1u);
  EXPECT_EQ(first.problems.items[0].line, 2u);
  EXPECT_EQ(first.problems.items[0].column, 1u);
  EXPECT_EQ(first.problems.items[0].found, "b");
  // In all_errors mode the parse goes on, and after the marker nothing is parsed.
  const auto all = parse_list<std::string>(text, report_mode::all_errors, 1, reject_b);
  ASSERT_EQ(all.problems.items.size(), 2u);
  EXPECT_EQ(all.problems.items[1].line, 4u);
  EXPECT_EQ(all.entries, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(all.lines, (std::vector<std::size_t>{1, 3}));
}

TEST(ListFile, ColumnsCountShiftJisCharacters) {
  const std::string line = sjis("ニュース 1 ooooo-- 19:00-19:54");
  // The fault starts at byte 19: 8 bytes of katakana, then 11 of ASCII with the spaces. In
  // characters that is 4 + 11 = 15 before it, hence column 16, counted from 1. The 11 is the
  // length in bytes of the text found.
  const list_problem problem = problem_at(problem_code::time_malformed, 12, line, 19, 11);
  EXPECT_EQ(problem.column, 16u);  // ニュース is four characters in eight bytes
  EXPECT_EQ(problem.found, "19:00-19:54");
}

TEST(ListFile, AfterTheCapProblemsAreCountedOnly) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "b\r\n";
  const auto all = parse_list<std::string>(text, report_mode::all_errors, 1, reject_b);
  EXPECT_EQ(all.problems.items.size(), max_reported_problems);
  // All 150 lines are faulty; those past the cap are not stored but still counted, so stored and
  // unreported problems add up to 150.
  EXPECT_EQ(all.problems.unreported, 50u);
}

}  // namespace
