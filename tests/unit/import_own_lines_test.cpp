// Tests of the lines an import keeps: sorted by the mark, and read back as kiro read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/own_lines.h"
#include "platform/encoding.h"
#include "schedule/programmes.h"
#include "support.h"

namespace {

existing_pair existing_with(const std::string& chn, const std::string& prg) {
  temp_dir folder;
  if (!chn.empty()) folder.write("kiro.chn", chn);
  if (!prg.empty()) folder.write("kiro.prg", prg);
  return read_existing_pair(folder.prefix());
}

std::vector<std::string> titles(const std::vector<kept_line<timetable_line>>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(cp932_to_utf8(line.read.title));
  return out;
}

TEST(OwnLines, TheMarkAloneAfterTheTimesMakesALineTheImports) {
  const struct {
    const char* what;
    std::string prg;
    std::vector<std::string> before, after;
    std::size_t marked;
    std::size_t unreadable_line;
  } cases[] = {
      {"the mark, with white space around it",
       sjis_file({"a 1 ooooooo 05:00:00-06:00:00", "b 1 ooooooo 06:00:00-07:00:00 #kiro-import",
                  "c 1 ooooooo 07:00:00-08:00:00\t#kiro-import \t", "d 1 ooooooo 08:00:00-09:00:00", ";END"}),
       {"a"}, {"d"}, 2, 0},
      {"right after the seconds, where kiro stops reading",
       sjis_file({"a 1 ooooooo 05:00:00-06:00:00#kiro-import", ";END"}), {}, {}, 1, 0},
      {"more words after the mark, or the mark elsewhere: the user's",
       sjis_file({"a 1 ooooooo 05:00:00-06:00:00 #kiro-import 録画", "#kiro-import 1 ooooooo 06:00:00-07:00:00",
                  "b 1 ooooooo 07:00:00-08:00:00 #KIRO-IMPORT", "c 1 ooooooo 08:00:00-09:00:00 kiro-import", ";END"}),
       {"a", "#kiro-import", "b", "c"}, {}, 0, 0},
      {"after a NUL, which ends the line's text",
       std::string("a 1 ooooooo 05:00:00-06:00:00") + '\0' + " #kiro-import\r\n;END\r\n", {"a"}, {}, 0, 0},
      {"after the end marker, never read", sjis_file({";END", "a 1 ooooooo 05:00:00-06:00:00 #kiro-import"}),
       {}, {}, 0, 0},
      {"a line kiro cannot read", sjis_file({"a 1 ooooooo 05:00:00-06:00:00", "b 1 ooooooo 06:00-07:00", ";END"}),
       {}, {}, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const existing_pair existing = existing_with("", c.prg);
    if (c.unreadable_line != 0) {
      EXPECT_EQ(existing.outcome, existing_pair::status::unreadable);
      EXPECT_EQ(existing.file, "kiro.prg");
      EXPECT_EQ(existing.line, c.unreadable_line);
      continue;
    }
    ASSERT_EQ(existing.outcome, existing_pair::status::ok);
    EXPECT_EQ(titles(existing.kept.programmes.before), c.before);
    EXPECT_EQ(titles(existing.kept.programmes.after), c.after);
    EXPECT_EQ(existing.kept.programmes.marked.size(), c.marked);
  }
}

TEST(OwnLines, TheUsersNumbersAreReserved) {
  const existing_pair existing =
      existing_with(sjis_file({"12 地元局", "1 総合 #kiro-import", "12 重複 #kiro-import", ";END"}),
                    sjis_file({"祭り 5 -----o- 10:00:00-12:00:00", "x 1 ooooooo 05:00:00-06:00:00 #kiro-import", ";END"}));
  ASSERT_EQ(existing.outcome, existing_pair::status::ok);
  EXPECT_EQ(existing.numbers, (existing_numbers{{sjis("地元局"), 12}, {sjis("総合"), 1}}));
  EXPECT_EQ(existing.reserved.channel_lines, (std::set<short>{12}));
  EXPECT_EQ(existing.reserved.programme_lines, (std::set<short>{5}));
  EXPECT_EQ(existing.kept_lines, 2u);
}

// The pair rendered around the lines kept reads, with kiro's own loader, as
// the lines kept read before and the import's as meant, whatever set each is in.
TEST(OwnLines, KeptLinesReadBackAsKiroReadThem) {
  const struct {
    const char* what;
    std::string prg;
    bool utf8;
    const char* title;  // of the import's one line (UTF-8)
    bool kept_verbatim, as_utf8, set_kept;
  } cases[] = {
      {"Shift_JIS kept, --utf8 asked", sjis_file({"祭り 9 ooooooo 05:00:00-06:00:00", ";END"}), true,
       "ニュース", true, false, true},
      {"UTF-8 kept, Shift_JIS asked", "祭り 9 ooooooo 05:00:00-06:00:00\n;END\n", false, "ニュース", true,
       false, true},
      // Read as UTF-8 for the kana of the import's old line; the kept line
      // alone, of two-byte characters, needs the byte-order mark to stay so.
      {"UTF-8 of two-byte characters kept", "Café 9 ooooooo 05:00:00-06:00:00\n古い 1 o------ 07:00:00-08:00:00 #kiro-import\n;END\n",
       false, "News", true, false, true},
      // 縺ｱ is e3 81 b1 in Shift_JIS: kiro would take the file for UTF-8, so
      // it goes as UTF-8 with the mark, the user's ASCII line as it was.
      {"Shift_JIS that would read as UTF-8", sjis_file({"Tsu 9 ooooooo 05:00:00-06:00:00", ";END"}), false,
       "縺ｱ", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const existing_pair existing = existing_with("", c.prg);
    ASSERT_EQ(existing.outcome, existing_pair::status::ok);
    ASSERT_EQ(existing.kept.programmes.before.size(), 1u);
    timetable table;
    table.lines = {{c.title, 1, 0x1f, 19, 0, 0, 19, 54, 0}};
    const timetable_files files = render_timetable(table, c.utf8, existing.kept);
    EXPECT_EQ(files.programmes_as_utf8, c.as_utf8);
    EXPECT_EQ(files.programmes_set_kept, c.set_kept);
    const std::string& kept_bytes = existing.kept.programmes.before.front().bytes;
    EXPECT_EQ(files.programmes.find(kept_bytes) != std::string::npos, c.kept_verbatim);

    const auto before = parse_programmes(c.prg);
    const auto after = parse_programmes(files.programmes);
    ASSERT_FALSE(after.problems.has_error());
    ASSERT_EQ(after.table.entries.size(), 2u);
    ASSERT_EQ(files.expected.lines.size(), 2u);
    EXPECT_EQ(title_of(after.table, after.table.entries[0]), title_of(before.table, before.table.entries[0]));
    EXPECT_EQ(title_of(after.table, after.table.entries[1]), utf8_to_cp932(c.title));
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_EQ(title_of(after.table, after.table.entries[i]), files.expected.lines[i].title) << i;
  }
}

// ﾂｱ is c2 b1 in Shift_JIS, valid UTF-8 too: with 縺ｱ kiro would take the
// file for UTF-8, and as UTF-8 the user's ﾂｱ would be other bytes, so nothing
// is written, and the refusal names the import's line.
TEST(OwnLines, TheUsersShiftJisIsNeverRewrittenAsUtf8) {
  const existing_pair existing =
      existing_with("", sjis_file({"ﾂｱ 9 ooooooo 05:00:00-06:00:00", ";END"}) + "\x81\xff\x1a");
  ASSERT_EQ(existing.outcome, existing_pair::status::ok);
  timetable table;
  table.lines = {{"縺ｱ", 1, 0x1f, 19, 0, 0, 19, 54, 0}};
  const timetable_files files = render_timetable(table, false, existing.kept);
  EXPECT_EQ(files.misread_file, "kiro.prg");
  EXPECT_EQ(files.misread_line, "縺ｱ 1 ooooo-- 19:00:00-19:54:00");
  EXPECT_TRUE(files.programmes.empty());
  // Two-byte characters alone never read as UTF-8: the same line with ｱ is written.
  table.lines.front().title = "ｱ";
  const timetable_files written = render_timetable(table, false, existing.kept);
  EXPECT_TRUE(written.misread_file.empty());
  EXPECT_TRUE(written.programmes.ends_with(";END\r\n\x81\xff\x1a"));
}

}  // namespace
