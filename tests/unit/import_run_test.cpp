// Tests of a whole kiro-import run through its library: files, summary, failures, usage.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "gzip_support.h"
#include "import/import.h"
#include "kiro_version.h"
#include "platform/encoding.h"
#include "platform/import_files.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"
#include "support.h"

namespace {

// The path ends in a slash, so a file name is appended to it directly.
const std::string data = std::string(KIRO_TEST_DATA) + "/import/";
// Wednesday 16 December 2026, 12:00 in Tokyo: "today" falls in the fixture's week.
constexpr std::time_t wednesday_noon = 1797390000;

// Both streams are converted from code page 932 before they are stored, so the tests can compare
// messages with plain UTF-8 literals.
struct result {
  int status;
  std::string out, err;  // UTF-8
};

// kiro-import's command line of `args`, whose files go to /nonexistent/ without a folder.
int run_import(const std::vector<std::string>& args, output_sink& out, output_sink& err,
               std::chrono::milliseconds lock_wait = default_lock_wait) {
  // The pointers lead into the strings of `args`, which must outlive the call. No null pointer
  // follows the last argument, so the parser has to go by the count it is given.
  std::vector<const char*> argv = {"kiro-import"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // The argument types pick the library's `run_import` here, not this wrapper. Passing a fixed
  // time instead of the clock keeps the default first day the same on whatever day the tests run.
  return run_import(static_cast<int>(argv.size()), argv.data(),
                    [] { return std::optional<std::string>("/nonexistent/"); }, wednesday_noon, out,
                    err, lock_wait);
}

// Runs the import with Tokyo as the local zone, since both "today" and the hours written depend on
// it. The zone is set for the whole process and is not put back, so a test needing another one
// must set its own.
result import(std::vector<std::string> args) {
  ::setenv("TZ", "Asia/Tokyo", 1);
  ::tzset();
  string_sink out, err;
  const int status = run_import(args, out, err);
  return {status, cp932_to_utf8(out.text), cp932_to_utf8(err.text)};
}

// Imports the same week twice into one folder, first as plain XML and then gzipped, and expects
// the same bytes both times. The second pass also shows that importing again replaces the earlier
// lines and does not add to them.
TEST(ImportRun, TheFixtureWeekGivesItsExactFiles) {
  temp_dir folder;
  const std::string compressed = gzip_member(read_bytes(data + "week.xml"));
  folder.write("week.xml.gz", compressed);
  // The order matters: the plain guide meets an empty folder, and the gzipped one meets the pair
  // just written. That second run reports 10 marked lines rewritten, which are the 4 channel lines
  // and 6 programme lines of the first.
  for (const std::string& guide : {data + "week.xml", folder.prefix() + "week.xml.gz"}) {
    SCOPED_TRACE(guide);
    const result r = import({"--from", "2026-12-14", guide, folder.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn"), read_bytes(data + "week.chn"));
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.prg"), read_bytes(data + "week.prg"));
    // The second time round, the first one's lines are the ones replaced.
    EXPECT_NE(r.err.find(guide == data + "week.xml"
                             ? "チャンネル 4、読んだ番組 18、残した番組 17、書いた行 6、〓にした文字 1\n"
                             : "チャンネル 4、読んだ番組 18、残した番組 17、書いた行 6、〓にした文字 1、"
                               "書きかえた印のある行 10\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(folder.path() + "/ に kiro.chn と kiro.prg を書きました。"),
              std::string::npos)
        << r.err;
    // kiro's own loaders take both files without a problem.
    const auto channels = load_channels(folder.prefix() + "kiro.chn", report_mode::all_errors);
    // An empty list is stricter than having no errors: a mere warning about a generated file would
    // fail the test too.
    EXPECT_TRUE(channels.problems.items.empty());
    EXPECT_EQ(channels.table.entries.size(), 4u);
    const auto programmes = load_programmes(folder.prefix() + "kiro.prg", report_mode::all_errors);
    EXPECT_TRUE(programmes.problems.items.empty());
    EXPECT_EQ(programmes.table.entries.size(), 6u);
  }
}

TEST(ImportRun, TodayIsTheDefaultFirstDay) {
  // Without `--from` the seven days are 16 to 22 December. The mask starts at Monday, so `o-ooo--`
  // is Monday the 21st plus Wednesday to Friday, the 16th to 18th. Tuesday the 22nd is inside the
  // window, but the guide ends on the 21st.
  temp_dir folder;
  // From Wednesday: Monday and Tuesday's news fall outside, next Monday's comes in.
  const result r = import({data + "week.xml", folder.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string prg = cp932_to_utf8(read_bytes(folder.prefix() + "kiro.prg"));
  EXPECT_NE(prg.find("ニュース 1 o-ooo-- 19:00:00-19:54:00 #kiro-import\r\n"), std::string::npos) << prg;
}

TEST(ImportRun, ReplaceKeepsExistingNumbersAndThePreviousPair) {
  temp_dir folder;
  // The old pair is Shift_JIS and has no marks, so a run without `--replace` would keep these
  // lines. Number 7 is out of sequence on purpose: with fresh numbering 教育 would get 2, so a 7 in
  // the result proves that the number was taken over by name.
  const std::string old_chn = sjis_file({"7 教育", "1 総合", ";END"});
  const std::string old_prg = sjis_file({"古い 7 ooooooo 10:00:00-11:00:00", ";END"});
  folder.write("kiro.chn", old_chn);
  folder.write("kiro.prg", old_prg);
  const result r =
      import({"--replace", "--utf8", "--from=2026-12-14", data + "week.xml", folder.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  // 総合 and 教育 keep 1 and 7, and the two new names take the lowest free numbers, 2 and 3. The lines
  // are therefore not sorted by number. With nothing kept from the old files, `--utf8` decides the
  // encoding of the new ones.
  EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn"),
            "1 総合 #kiro-import\n7 教育 #kiro-import\n2 BS　Premium #kiro-import\n"
            "3 mx.example #kiro-import\n;END\n");
  // A programme that runs past midnight stays on the day it starts: Friday 23:30 to Saturday 01:00
  // is written as Friday's line ending at 25:00.
  const std::string prg = read_bytes(folder.prefix() + "kiro.prg");
  EXPECT_NE(prg.find("映画 7 ----o-- 23:30:00-25:00:00 #kiro-import\n"), std::string::npos);
  EXPECT_EQ(prg.find("古い"), std::string::npos);
  // The backups must hold the old bytes exactly, still in Shift_JIS although the new pair is
  // UTF-8.
  EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn~"), old_chn);
  EXPECT_EQ(read_bytes(folder.prefix() + "kiro.prg~"), old_prg);
  EXPECT_NE(r.err.find("前のものは kiro.chn~ と kiro.prg~ に残しました。"), std::string::npos);
}

// These runs leave out `--replace`, so old lines are sorted by the mark: those ending in it are
// rewritten, the others must come through byte for byte, in their place and encoding. In the first
// case the unmarked lines are 地元局, 祭り中継 and 夜の番組, whose mark is followed by another word, which
// gives the 3 kept. The memo after `;END` survives but is not counted.
TEST(ImportRun, KeepsEveryLineWithoutTheMark) {
  const struct {
    const char* what;
    // These are raw bytes, so the encoding, the line ends and a missing last line end are all part
    // of a case.
    std::string chn, prg;  // as they were
    std::vector<std::string> options;
    // The full files expected, byte for byte. Where the user already has 天気 on Monday, the import
    // adds just the other six days, `-oooooo`. Where 特番 uses number 1, the marked line of 総合 stays
    // so that the number keeps its channel, and 教育 gets 2.
    std::string want_chn, want_prg;
    // An empty note is found at position 0 of any text, so such a case checks nothing here.
    std::string note;  // in the messages, or ""
  } cases[] = {
      {"the user's lines stay where they were, the import's are replaced",
       sjis_file({"12 地元局", "1 総合 #kiro-import", "5 古い局 #kiro-import", ";END", "メモ: 地元局は手で"}),
       sjis_file({"祭り中継 12 -----o- 10:00:00-12:00:00", "古い番組 1 ooooooo 05:00:00-06:00:00 #kiro-import",
                  "夜の番組 1 o------ 22:00:00-23:00:00 #kiro-import 再放送", ";END"}),
       {"--channel", "総合"},
       sjis_file({"12 地元局", "1 総合 #kiro-import", ";END", "メモ: 地元局は手で"}),
       sjis_file({"祭り中継 12 -----o- 10:00:00-12:00:00",
                  "天気 1 ooooooo 06:55:00-07:00:00 #kiro-import",
                  "ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import",
                  "夜の番組 1 o------ 22:00:00-23:00:00 #kiro-import 再放送", ";END"}),
       "、そのまま残した印のない行 3、書きかえた印のある行 3\n"},
      {"what the user's lines already give is not written again",
       sjis_file({"1 総合", ";END"}),
       sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", "天気 1 o------ 06:55:00-07:00:00", ";END"}),
       {"--channel", "総合"},
       sjis_file({"1 総合", ";END"}),
       sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", "天気 1 o------ 06:55:00-07:00:00",
                  "天気 1 -oooooo 06:55:00-07:00:00 #kiro-import", ";END"}),
       "書いた行 1、"},
      {"a number the user's lines use stays theirs",
       sjis_file({"1 総合 #kiro-import", ";END"}),
       sjis_file({"特番 1 ----o-- 20:00:00-21:00:00", ";END"}),
       {"--channel", "教育"},
       sjis_file({"2 教育 #kiro-import", "1 総合 #kiro-import", ";END"}),
       sjis_file({"特番 1 ----o-- 20:00:00-21:00:00", "深夜便 2 -----o- 00:30:00-01:00:00 #kiro-import",
                  "映画 2 ----o-- 23:30:00-25:00:00 #kiro-import", ";END"}),
       ""},
      {"a UTF-8 file stays UTF-8 with its LF",
       "1 総合 #kiro-import\n12 地元局\n;END\n", "祭り中継 12 -----o- 10:00:00-12:00:00\n;END\n",
       {"--channel", "総合"},
       "1 総合 #kiro-import\n12 地元局\n;END\n",
       "祭り中継 12 -----o- 10:00:00-12:00:00\n天気 1 ooooooo 06:55:00-07:00:00 #kiro-import\n"
       "ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import\n;END\n",
       "注意: kiro.prg は印のない行が UTF-8 なので、その行を変えないよう UTF-8 のまま書きました"},
      {"a Shift_JIS file stays Shift_JIS whatever --utf8 says",
       sjis_file({"12 地元局", ";END"}), sjis_file({"祭り中継 12 -----o- 10:00:00-12:00:00", ";END"}),
       {"--utf8", "--channel", "総合"},
       sjis_file({"12 地元局", "1 総合 #kiro-import", ";END"}),
       sjis_file({"祭り中継 12 -----o- 10:00:00-12:00:00", "天気 1 ooooooo 06:55:00-07:00:00 #kiro-import",
                  "ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import", ";END"}),
       "注意: kiro.chn は印のない行が Shift_JIS なので"},
      {"ASCII lines of the user's take the set asked for, and keep their line ends",
       "9 LOCAL\r\n;END\r\n", "Radio 9 ooooooo 05:00:00-06:00:00\r\n;END\r\n",
       {"--utf8", "--channel", "総合"},
       "9 LOCAL\r\n1 総合 #kiro-import\r\n;END\r\n",
       "Radio 9 ooooooo 05:00:00-06:00:00\r\n天気 1 ooooooo 06:55:00-07:00:00 #kiro-import\r\n"
       "ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import\r\n;END\r\n",
       ""},
      {"a file without its end marker, and a last line without its line end",
       "9 LOCAL\n", "Radio 9 ooooooo 05:00:00-06:00:00",
       {"--channel", "総合"},
       sjis("9 LOCAL\n1 総合 #kiro-import\n;END\n"),
       sjis_file({"Radio 9 ooooooo 05:00:00-06:00:00", "天気 1 ooooooo 06:55:00-07:00:00 #kiro-import",
                  "ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import", ";END"}),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir folder;
    folder.write("kiro.chn", c.chn);
    folder.write("kiro.prg", c.prg);
    std::vector<std::string> args = c.options;
    // The folder has to come last, after the guide. The fixed first day makes the expected lines
    // independent of the default one.
    for (const std::string& more : {std::string("--from=2026-12-14"), data + "week.xml", folder.path()})
      args.push_back(more);
    const result r = import(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn"), c.want_chn);
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.prg"), c.want_prg);
    EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    // A pair without a single mark is likely an older import's: the way to hand it over is said.
    const bool marked = (c.chn + c.prg).find("#kiro-import") != std::string::npos;
    // Compares two truth values, so it fails both when the hint is missing and when it is given
    // needlessly. One mark in either file is enough to silence it, as in the UTF-8 case, where
    // just `kiro.chn` has one.
    EXPECT_EQ(r.err.find("一度 --replace を付けて取りこみなおしてください。") == std::string::npos, marked)
        << r.err;
    // The pair replaced is the ~ pair, as ever.
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.prg~"), c.prg);
  }
}

// Runs twice on the same folder. The first run must refuse and leave the file as it is, and the
// second, with `--replace`, must get past the very same unreadable line.
TEST(ImportRun, AFileKiroCannotReadIsLeftAloneUnlessReplaced) {
  const struct {
    const char* what;
    // Just this one file of the pair is created, so the cases also cover a folder where the other
    // is absent.
    const char* file;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"a line without seconds", "kiro.prg",
       sjis_file({"祭り中継 12 -----o- 10:00:00-12:00:00", "ニュース 1 ooooo-- 19:00-19:54", ";END"}),
       "/kiro.prg:2: kiro が読めない行です。"},
      {"a blank line", "kiro.chn", "1 a #kiro-import\n\n;END\n", "/kiro.chn:2: kiro が読めない行です。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir folder;
    folder.write(c.file, c.bytes);
    const result refused = import({"--from=2026-12-14", data + "week.xml", folder.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--replace で全部を書きなおします）。何も変えていません。\n"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(read_bytes(folder.prefix() + c.file), c.bytes);
    // A backup here would mean that the replacement had already begun when the line was refused.
    EXPECT_FALSE(std::filesystem::exists(folder.prefix() + "kiro.chn~"));
    const result replaced = import({"--replace", "--from=2026-12-14", data + "week.xml", folder.path()});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    // The unreadable file leaves no trace in the result, which equals that of an import into an
    // empty folder.
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.prg"), read_bytes(data + "week.prg"));
  }
}

TEST(ImportRun, AGuideItCannotUseChangesNothing) {
  const std::string week = read_bytes(data + "week.xml");
  // Every title is different, so no two of the 32768 programmes can merge into one weekly line.
  // With the user's one line kept that makes 32769, over the limit of 32767.
  const std::string many = [] {
    std::string guide = "<tv>";
    for (int i = 0; i < 32768; ++i)
      guide += "<programme start=\"20261214100000\" stop=\"20261214110000\" channel=\"c\"><title>t" +
               std::to_string(i) + "</title></programme>\n";
    return guide + "</tv>";
  }();
  const struct {
    const char* what;
    std::string guide;
    // Cases without `--from` start at the fixed today, which is why one message names 16 to 22
    // December. The first day counts as one of `--days`: 3 days from 4 January end on the 6th.
    std::vector<std::string> options;
    // May be just a part of the message. Lines and columns count from 1, so `3:3` is the tag name
    // after `</` on the third line.
    std::string message;
  } cases[] = {
      {"malformed", "<tv>\n<channel id=\"a\">\n</tv>\n", {},
       "guide.xml:3:3: XML として正しくありません（終わりのタグが始めのタグと合いません）。何も書いていません。\n"},
      {"truncated", week.substr(0, week.size() / 2), {}, "XML として正しくありません"},
      {"truncated gzip", gzip_member(week).substr(0, 200), {}, "番組表を読みきれません"},
      {"empty", "", {}, "guide.xml: 番組表のファイルが空です。何も書いていません。\n"},
      {"no programmes", "<tv><channel id=\"a\"/></tv>", {},
       "guide.xml: 番組がひとつもありません。何も書いていません。\n"},
      {"not a guide", "<html/>", {}, "guide.xml:1:1: XMLTV の番組表ではありません"},
      {"nothing selected", week, {"--title", "存在しない"},
       "guide.xml: 選んだ日と条件に合う番組がありません（選んだ日: 2026-12-16 から 2026-12-22 の 7 日、"
       "番組表の番組: 2026-12-14 から 2026-12-21）。何も書いていません。\n"},
      {"days the guide has not", week, {"--from", "2027-01-04", "--days", "3"},
       "guide.xml: 選んだ日と条件に合う番組がありません（選んだ日: 2027-01-04 から 2027-01-06 の 3 日、"
       "番組表の番組: 2026-12-14 から 2026-12-21）。何も書いていません。\n"},
      // The line of the user's in kiro.prg counts too.
      {"too many lines", many, {"--from", "2026-12-14"},
       "まとめても 32769 行になり、kiro の読める 32767 行をこえます。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir folder;
    folder.write("kiro.chn", "1 a\n;END\n");
    folder.write("kiro.prg", "x 1 ooooooo 10:00:00-11:00:00\n;END\n");
    folder.write("guide.xml", c.guide);
    std::vector<std::string> args = c.options;
    // The guide is given by its bare name, so that the messages start with `guide.xml:` and not
    // with the path of a temporary folder. This works because the run happens inside that folder.
    args.push_back("guide.xml");
    args.push_back(folder.path());
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const result r = import(args);
    // The working directory belongs to the whole process. It is put back before the checks and
    // before the temporary folder goes away, or later tests would run from a folder that is gone.
    std::filesystem::current_path(here);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn"), "1 a\n;END\n");
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.prg"), "x 1 ooooooo 10:00:00-11:00:00\n;END\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
      ++files;
    // The three are `kiro.chn`, `kiro.prg` and `guide.xml`, all written by the test itself.
    EXPECT_EQ(files, 3u);  // no temporary file and no backup left behind
  }
}

TEST(ImportRun, AFolderItCannotWriteChangesNothing) {
  temp_dir folder;
  folder.write("not-a-folder", "x");
  // Ending as a folder's name does, the last argument is the folder.
  const result r = import({"--from", "2026-12-14", data + "week.xml", folder.prefix() + "not-a-folder/"});
  // The command line is well formed and the failure lies in the folder, hence 1 and not the 2 of a
  // usage error.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not-a-folder/: 書けません（フォルダではありません）。何も変えていません。\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_bytes(folder.prefix() + "not-a-folder"), "x");
}

TEST(ImportRun, AFolderAnotherImportHoldsIsWaitedForThenLeftAlone) {
  temp_dir folder;
  folder.write("kiro.chn", "1 a\n;END\n");
  io_error error;
  // Holds the lock until the end of the test. With a wait of zero it is taken at once or not at
  // all, and the check below stops the test if it was not. Both takers live in one process, so the
  // lock must also shut out its own process, which POSIX record locks do not.
  const folder_lock held(folder.prefix(), std::chrono::milliseconds(0), error);
  ASSERT_FALSE(error);
  ::setenv("TZ", "Asia/Tokyo", 1);
  ::tzset();
  string_sink out, err;
  // Calls the wrapper directly because `import` has no parameter for the wait. The message speaks
  // in whole seconds, so these 300 ms show up as 1 second.
  const int status = run_import({"--from", "2026-12-14", data + "week.xml", folder.path()}, out,
                                err, std::chrono::milliseconds(300));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(cp932_to_utf8(err.text),
            folder.path() + "/: ほかの kiro-import がこのフォルダに書いています。1 秒待っても終わりません。"
                            "何も変えていません。\n");
  EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn"), "1 a\n;END\n");
  // There was no `kiro.prg` before the run, so one appearing now would mean a write without the
  // lock.
  EXPECT_FALSE(std::filesystem::exists(folder.prefix() + "kiro.prg"));
}

// Status 2 is for mistakes in the arguments themselves. No guide named `g` is created, so the
// error has to come from the command line and not from reading a file. The day counts 0 and 367
// lie just outside the range, and 2026-02-30 has the right form but is no day of the calendar.
TEST(ImportRun, AWrongCommandLineIsStatusTwo) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "kiro-import: 番組表を指定してください。\n"},
      {{"--nope", "g"}, "kiro-import: 不明なオプションです: 「--nope」\n"},
      {{"g", "--channel"}, "kiro-import: 値がありません: 「--channel」\n"},
      {{"--from", "2026-02-30", "g"}, "--from の日付が正しくありません"},
      {{"--from", "26-12-14", "g"}, "--from の日付が正しくありません"},
      {{"--days", "0", "g"}, "--days は 1 から 366 までの数です: 「0」\n"},
      {{"--days", "367", "g"}, "--days は 1 から 366 までの数です: 「367」\n"},
      {{"--days=x", "g"}, "--days は 1 から 366 までの数です: 「x」\n"},
      {{"-", "g", "-"}, "kiro-import: 標準入力は一度しか読めません: 「-」\n"},
      {{"--source", "地デジ", "g"}, "--source の名前は 32 文字までの英数字と - _ . です: 「地デジ」\n"},
      {{"--source=", "g"}, "--source の名前は"},
      {{"--source", "a b", "g"}, "--source の名前は"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const result r = import(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("詳しくは kiro-import --help"), std::string::npos);
    // Errors stay off standard output, where a caller may be collecting results.
    EXPECT_EQ(r.out, "");
  }
}

TEST(ImportRun, HelpAndVersionGoToStandardOutput) {
  const result help = import({"--help"});
  EXPECT_EQ(help.status, 0);
  // `rfind` with position 0 can match nowhere but at the start, so this is a test for a prefix.
  EXPECT_EQ(help.out.rfind("使い方: kiro-import [オプション] 番組表... [フォルダ]\n", 0), 0u);
  EXPECT_NE(help.out.find("--title"), std::string::npos);
  // `--version` wins even after another argument: `x` is not reported as a guide that cannot be
  // read.
  const result version = import({"x", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kiro-import " KIRO_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

}  // namespace
