// Tests of a whole kiro-import run through its library: files, summary, failures, usage.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>

#include "import/import.h"
#include "kiro_version.h"
#include "platform/encoding.h"
#include "platform/import_files.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"
#include "support.h"

namespace {

// Runs the whole import in this process against temporary folders and compares the files, messages
// and status it leaves. Most tests go through import, which fixes the time zone and the current
// time, calls run_import and turns its output into UTF-8 for comparison. The fixture week is
// checked against stored results, read back through kiro's own loaders and also fed in compressed
// by gzip. The failure tests check that existing files keep their bytes. Statuses are 0 for
// success, 1 for a failed import and 2 for a wrong command line.
const std::string data = std::string(KIRO_TEST_DATA) + "/import/";
// Wednesday 16 December 2026, 12:00 in Tokyo: "today" falls in the fixture's week.
constexpr std::time_t wednesday_noon = 1797390000;

struct result {
  int status;
  std::string out, err;  // UTF-8
};

// The time zone has to be set before the run, since wednesday_noon is an instant and only becomes
// a calendar day through it. No folder /nonexistent/ exists, so nothing can be read or written
// through that argument.
result import(std::vector<std::string> args) {
  ::setenv("TZ", "Asia/Tokyo", 1);
  ::tzset();
  string_sink out, err;
  const int status = run_import(args, "/nonexistent/", wednesday_noon, out, err);
  return {status, cp932_to_utf8(out.text), cp932_to_utf8(err.text)};
}

std::string gzip(const std::string& bytes) {
  // compressBound reckons with the small zlib wrapper. The gzip header and trailer take 18 bytes
  // instead of 6, and the extra 32 cover the difference, so one deflate call can finish.
  uLongf size = compressBound(static_cast<uLong>(bytes.size())) + 32;
  std::string out(size, '\0');
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
  deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // The buffer was sized for the worst case, so it is cut to the bytes really written. Left over
  // zeros would follow the gzip stream as junk.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

TEST(ImportRun, TheFixtureWeekGivesItsExactFiles) {
  temp_dir folder;
  const std::string compressed = gzip(read_bytes(data + "week.xml"));
  folder.write("week.xml.gz", compressed);
  // Both guides go into the same folder, so the second run finds the pair written by the first and
  // must still give the same bytes.
  for (const std::string& guide : {data + "week.xml", folder.prefix() + "week.xml.gz"}) {
    SCOPED_TRACE(guide);
    // The explicit first day is the Monday of the fixture's week, so the result does not hang on
    // the current time.
    const result r = import({"--from", "2026-12-14", guide, folder.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn"), read_bytes(data + "week.chn"));
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.prg"), read_bytes(data + "week.prg"));
    EXPECT_NE(r.err.find("チャンネル 4、読んだ番組 18、残した番組 17、書いた行 6、〓にした文字 1\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(folder.path() + "/ に kiro.chn と kiro.prg を書きました。"),
              std::string::npos)
        << r.err;
    // kiro's own loaders take both files without a problem.
    const auto channels = load_channels(folder.prefix() + "kiro.chn", report_mode::all_errors);
    EXPECT_TRUE(channels.problems.items.empty());
    // The 4 channels and 6 lines are those of the summary above. 17 kept programmes fit 6 lines
    // because one line can stand for several days.
    EXPECT_EQ(channels.table.entries.size(), 4u);
    const auto programmes = load_programmes(folder.prefix() + "kiro.prg", report_mode::all_errors);
    EXPECT_TRUE(programmes.problems.items.empty());
    EXPECT_EQ(programmes.table.entries.size(), 6u);
  }
}

TEST(ImportRun, TodayIsTheDefaultFirstDay) {
  temp_dir folder;
  // From Wednesday: Monday and Tuesday's news fall outside, next Monday's comes in.
  const result r = import({data + "week.xml", folder.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string prg = cp932_to_utf8(read_bytes(folder.prefix() + "kiro.prg"));
  // The seven marks run from Monday to Sunday. Starting on Wednesday the 16th, the news of the
  // 16th to 18th gives marks three to five, Monday the 21st gives the first, and Tuesday the 15th
  // is already past, so the second stays a dash.
  EXPECT_NE(prg.find("ニュース 1 o-ooo-- 19:00:00-19:54:00\r\n"), std::string::npos) << prg;
}

TEST(ImportRun, KeepsExistingNumbersAndThePreviousPair) {
  temp_dir folder;
  const std::string old_chn = sjis_file({"7 教育", "1 総合", ";END"});
  const std::string old_prg = sjis_file({"古い 7 ooooooo 10:00:00-11:00:00", ";END"});
  folder.write("kiro.chn", old_chn);
  folder.write("kiro.prg", old_prg);
  const result r = import({"--utf8", "--from=2026-12-14", data + "week.xml", folder.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  // 総合 and 教育 keep the numbers 1 and 7 of the old list, and the two new channels get 2 and 3, the
  // lowest numbers free. With --utf8 the lines end in LF alone.
  EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn"),
            "1 総合\n7 教育\n2 BS　Premium\n3 mx.example\n;END\n");
  // The film runs past midnight, so its end is written as 25:00 and its only mark is the fifth,
  // Friday, the day it starts.
  EXPECT_NE(read_bytes(folder.prefix() + "kiro.prg").find("映画 7 ----o-- 23:30:00-25:00:00\n"),
            std::string::npos);
  // The backups hold the old bytes as they were, still in Shift_JIS, although the new pair is
  // UTF-8.
  EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn~"), old_chn);
  EXPECT_EQ(read_bytes(folder.prefix() + "kiro.prg~"), old_prg);
  EXPECT_NE(r.err.find("前のものは kiro.chn~ と kiro.prg~ に残しました。"), std::string::npos);
}

TEST(ImportRun, AGuideItCannotUseChangesNothing) {
  const std::string week = read_bytes(data + "week.xml");
  // Each title differs, so no two programmes can share a line and 32768 of them need 32768 lines,
  // one more than the limit of 32767.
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
    // Programmes of 14 December lie before the default first day, the 16th, so the case with too
    // many lines has to pass --from or it would fail for having nothing selected.
    std::vector<std::string> options;
    // Looked up as a part of the error output, so a case may give just the start of a message. In
    // the malformed guide 3:3 points at the name in the closing tag, after the two characters
    // "</".
    std::string message;
  } cases[] = {
      {"malformed", "<tv>\n<channel id=\"a\">\n</tv>\n", {},
       "guide.xml:3:3: XML として正しくありません（終わりのタグが始めのタグと合いません）。何も書いていません。\n"},
      {"truncated", week.substr(0, week.size() / 2), {}, "XML として正しくありません"},
      {"truncated gzip", gzip(week).substr(0, 200), {}, "番組表を読みきれません"},
      {"empty", "", {}, "guide.xml:1:1: XML として正しくありません（要素がないまま、または閉じないまま終わっています）"},
      {"no programmes", "<tv><channel id=\"a\"/></tv>", {},
       "guide.xml: 番組がひとつもありません。何も書いていません。\n"},
      {"not a guide", "<html/>", {}, "guide.xml:1:1: XMLTV の番組表ではありません"},
      {"nothing selected", week, {"--title", "存在しない"},
       "guide.xml: 選んだ日と条件に合う番組がありません。何も書いていません。\n"},
      {"too many lines", many, {"--from", "2026-12-14"},
       "まとめても 32768 行になり、kiro の読める 32767 行をこえます。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir folder;
    folder.write("kiro.chn", "1 a\n;END\n");
    folder.write("kiro.prg", "x 1 ooooooo 10:00:00-11:00:00\n;END\n");
    folder.write("guide.xml", c.guide);
    std::vector<std::string> args = c.options;
    args.push_back("guide.xml");
    args.push_back(folder.path());
    const auto here = std::filesystem::current_path();
    // Inside the folder the guide can be given as plain guide.xml, so the messages start with that
    // name and not with a temporary path. The working folder belongs to the whole process and is
    // put back before the checks.
    std::filesystem::current_path(folder.path());
    const result r = import(args);
    std::filesystem::current_path(here);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn"), "1 a\n;END\n");
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.prg"), "x 1 ooooooo 10:00:00-11:00:00\n;END\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
      ++files;
    // The three are kiro.chn, kiro.prg and guide.xml.
    EXPECT_EQ(files, 3u);  // no temporary file and no backup left behind
  }
}

TEST(ImportRun, AFolderItCannotWriteChangesNothing) {
  temp_dir folder;
  folder.write("not-a-folder", "x");
  // The target is a plain file. The message shows it with a slash at its end, as a folder, and the
  // file itself must keep its content.
  const result r = import({"--from", "2026-12-14", data + "week.xml", folder.prefix() + "not-a-folder"});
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
  const folder_lock held(folder.prefix(), std::chrono::milliseconds(0), error);
  ASSERT_FALSE(error);
  ::setenv("TZ", "Asia/Tokyo", 1);
  ::tzset();
  string_sink out, err;
  // Called directly because import has no way to pass the wait. 300 ms keeps the test short, and
  // the message gives it as 1 second, so part of a second counts as a whole one.
  const int status = run_import({"--from", "2026-12-14", data + "week.xml", folder.path()},
                                "/nonexistent/", wednesday_noon, out, err,
                                std::chrono::milliseconds(300));
  EXPECT_EQ(status, 1);
  // Compared whole, so no summary or second message may follow.
  EXPECT_EQ(cp932_to_utf8(err.text),
            folder.path() + "/: ほかの kiro-import がこのフォルダに書いています。1 秒待っても終わりません。"
                            "何も変えていません。\n");
  EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn"), "1 a\n;END\n");
  EXPECT_FALSE(std::filesystem::exists(folder.prefix() + "kiro.prg"));
}

TEST(ImportRun, AWrongCommandLineIsStatusTwo) {
  const struct {
    // The guides named here do not exist, so status 2 also shows that the command line is judged
    // before a guide is opened. 2026-02-30 has the right form but is no real day, while 26-12-14
    // has too short a year. 0 and 367 lie just outside the range for --days.
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "kiro-import: 番組表を指定してください。\n"},
      {{"--nope", "g"}, "kiro-import: 知らないオプションです: 「--nope」\n"},
      {{"g", "--channel"}, "kiro-import: 値がありません: 「--channel」\n"},
      {{"--from", "2026-02-30", "g"}, "--from の日付が正しくありません"},
      {{"--from", "26-12-14", "g"}, "--from の日付が正しくありません"},
      {{"--days", "0", "g"}, "--days は 1 から 366 までの数です: 「0」\n"},
      {{"--days", "367", "g"}, "--days は 1 から 366 までの数です: 「367」\n"},
      {{"--days=x", "g"}, "--days は 1 から 366 までの数です: 「x」\n"},
      {{"g", "d", "extra"}, "kiro-import: 引数が多すぎます: 「extra」\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const result r = import(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("詳しくは kiro-import --help"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
}

TEST(ImportRun, HelpAndVersionGoToStandardOutput) {
  const result help = import({"--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // help begins with the usage line.
  EXPECT_EQ(help.out.rfind("使い方: kiro-import [オプション] 番組表 [フォルダ]\n", 0), 0u);
  EXPECT_NE(help.out.find("--title"), std::string::npos);
  // --version wins even after the name of a guide that does not exist, so no import is tried.
  const result version = import({"x", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kiro-import " KIRO_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

}  // namespace
