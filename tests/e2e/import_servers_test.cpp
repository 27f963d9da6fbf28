// End-to-end tests: the guides that Japanese tuner servers serve, piped into the
// real kiro-import as `curl -s URL | kiro-import - DIR` does, and the real kiro
// on what it wrote. The fixtures in tests/data/import/servers/ follow each
// server's own output: its root, channel ids, languages, time offsets, escapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

std::string server_guide(const std::string& name) {
  return std::string(KIRO_TEST_DATA) + "/import/servers/" + name;
}

// A file as kiro-import writes it in Shift_JIS: CR LF, and every line but
// the end marker with the import mark.
std::string imported_file(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (const std::string_view line : lines)
    bytes += sjis(std::string(line) + (line == ";END" ? "" : " #kiro-import")) + "\r\n";
  return bytes;
}

// kiro-import copied beside a copy of kiro, fed a guide on standard input
// through a pipe, on Monday 14 December 2026 at noon in Tokyo.
struct piped_import {
  installed kiro;
  std::string importer = kiro.folder() + "/kiro-import";
  outcome result;

  explicit piped_import(const std::string& guide) {
    fs::copy_file(KIRO_IMPORT_BINARY, importer);
    launch how{"/bin/sh",
               // The shell passes on the last of two settings of a name, so
               // the pipe's command sets its own.
               {"-c", "cat \"$1\" | TZ=Asia/Tokyo LC_ALL=C.UTF-8 \"$2\" - \"$3\"", "sh",
                server_guide(guide), importer, kiro.folder()},
               kiro.folder()};
    how.now = "2026-12-14 12:00:00";
    how.env = {"TZ=Asia/Tokyo", "LC_ALL=C.UTF-8"};
    result = run_program(how);
  }
};

TEST(ImportServers, EachServersGuideBecomesTheWeekItSays) {
  const struct {
    const char* guide;
    std::string channels, programmes;
    std::string summary;  // the first line on standard error
  } cases[] = {
      // Times in UTC; titles without a language, one empty; two display names,
      // the name first; a length not known written as a stop equal to the start;
      // an enclosed ideograph Shift_JIS lacks.
      {"mirakurun.xml",
       imported_file({"1 総合テレビ・東京", "2 教育テレビ・東京", "3 ＢＳ　ワン", ";END"}),
       imported_file({"深夜の音楽 1 -o----- 01:00:00-01:30:00",
                  "早朝ニュース 1 -o----- 04:30:00-05:00:00",
                  "ニュース〓 1 oo----- 19:00:00-19:30:00",
                  "映画「夜の港」 1 o------ 23:45:00-24:40:00",
                  "スポーツ中継 2 o------ 20:00:00-21:00:00",
                  "Q&A　'26 2 o------ 21:00:00-21:30:00",
                  "ドキュメント　\"海\" 3 o------ 18:00:00-18:50:00",
                  "無題 3 o------ 22:00:00-23:00:00", ";END"}),
       "チャンネル 3、読んだ番組 9、残した番組 9、書いた行 8、〓にした文字 1"},
      // All on one line but for the descriptions; lang="ja"; +0900; &#39;. The
      // first programme began on Sunday, before the week.
      {"mirakc.xml", imported_file({"1 総合テレビ・東京", "2 教育テレビ・東京", ";END"}),
       imported_file({"深夜放送 1 -o----- 00:15:00-04:30:00",
                  "天気予報 1 -o----- 04:30:00-05:00:00",
                  "朝のニュース 1 o------ 05:00:00-05:30:00",
                  "ドラマ　'もう一度' 1 o------ 23:00:00-24:15:00",
                  "科学　&　技術 2 o------ 19:00:00-19:45:00",
                  "ミニ番組 2 o------ 19:45:00-20:00:00", ";END"}),
       "チャンネル 2、読んだ番組 7、残した番組 6、書いた行 6、〓にした文字 0"},
      // lang="ja_JP"; each channel followed by its programmes; &<>"' already
      // full-width, and [字] for the enclosed ideograph.
      {"epgstation.xml", imported_file({"1 総合テレビ・東京", "2 ＢＳ　ワン", ";END"}),
       imported_file({"ミニ天気 1 -o----- 04:29:00-04:30:00",
                  "朝の体操 1 -o----- 04:30:00-05:00:00",
                  "ニュース[字] 1 oo----- 19:00:00-19:30:00",
                  "＜ドラマ＞刑事の休日 1 o------ 22:00:00-22:45:00",
                  "Ｑ＆Ａ　深夜便 1 o------ 23:59:00-24:29:00",
                  "旅の”記録” 2 o------ 21:00:00-22:00:00",
                  "ミュージック’26 2 o------ 22:00:00-22:30:00", ";END"}),
       "チャンネル 2、読んだ番組 8、残した番組 8、書いた行 7、〓にした文字 0"},
      // Ids GR_<service>; lang="ja_JP" with an English category; &amp; &lt; &gt;
      // &quot;; a length not known written as a stop before the start.
      {"epgdump.xml", imported_file({"1 総合テレビ・東京", "2 総合テレビ２", ";END"}),
       imported_file({"深夜の特番 1 -o----- 01:00:00-02:00:00",
                  "放送休止 1 -o----- 02:00:00-04:30:00",
                  "ニュース 1 oo----- 19:00:00-19:30:00",
                  "歌　&　トーク　<生> 1 o------ 19:30:00-20:00:00",
                  "映画劇場 1 o------ 23:30:00-25:00:00",
                  "昼の手話ニュース 2 o------ 12:00:00-12:55:00", ";END"}),
       "チャンネル 2、読んだ番組 7、残した番組 7、書いた行 6、〓にした文字 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.guide);
    const piped_import run(c.guide);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.err, c.summary + "\n" + run.kiro.folder() +
                                  "/ に kiro.chn と kiro.prg を書きました。\n");
    EXPECT_EQ(read_bytes(run.kiro.folder() + "/kiro.chn"), c.channels);
    EXPECT_EQ(read_bytes(run.kiro.folder() + "/kiro.prg"), c.programmes);
    // kiro-check has nothing to say of what was written, not even a warning.
    const outcome checked =
        run_program({KIRO_CHECK_BINARY, {run.kiro.folder()}, run.kiro.folder()});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find(sjis("エラー 0 件、警告 0 件")), std::string::npos) << checked.out;
  }
}

// One line of kiro's listing: the title in 40 bytes, then the channel field as
// it shows, cut or padded to 12 bytes.
std::string row(const std::string& title, const std::string& channel_field,
                const std::string& times, bool on_air, const std::string& countdown) {
  std::string line = sjis(title);
  line.resize(std::max<std::size_t>(line.size(), 40), ' ');
  return line + "(" + sjis(channel_field) + ")" + times + (on_air ? "\x1b[41m" : "\x1b[46m") +
         countdown + "\x1b[0m\n";
}

TEST(ImportServers, KiroListsTheImportedEvening) {
  const struct {
    const char* guide;
    const char* now;
    std::string listing;  // after the banner
  } cases[] = {
      // The programme of unknown length ends at the next one; Tuesday's 01:00
      // closes Monday's evening, its 04:30 does not.
      {"mirakurun.xml", "2026-12-14 19:10:00",
       sjis("現在：26/12/14(月) 19:10:00\n") +
           row("ニュース〓", "総合テレビ・", "19:00:00-19:30:00", true, "00:20:00") +
           row("スポーツ中継", "教育テレビ・", "20:00:00-21:00:00", false, "00:50:00") +
           row("Q&A　'26", "教育テレビ・", "21:00:00-21:30:00", false, "01:50:00") +
           row("無題", "ＢＳ　ワン  ", "22:00:00-23:00:00", false, "02:50:00") +
           row("映画「夜の港」", "総合テレビ・", "23:45:00-00:40:00", false, "04:35:00") +
           row("深夜の音楽", "総合テレビ・", "01:00:00-01:30:00", false, "05:50:00")},
      // Past midnight Monday's film is no longer listed; Tuesday's own are.
      {"mirakurun.xml", "2026-12-15 00:10:00",
       sjis("現在：26/12/15(火) 00:10:00\n") +
           row("深夜の音楽", "総合テレビ・", "01:00:00-01:30:00", false, "00:50:00") +
           row("早朝ニュース", "総合テレビ・", "04:30:00-05:00:00", false, "04:20:00") +
           row("ニュース〓", "総合テレビ・", "19:00:00-19:30:00", false, "18:50:00")},
      // A programme at 04:29 still belongs to the evening before.
      {"epgstation.xml", "2026-12-14 23:00:00",
       sjis("現在：26/12/14(月) 23:00:00\n") +
           row("Ｑ＆Ａ　深夜便", "総合テレビ・", "23:59:00-00:29:00", false, "00:59:00") +
           row("ミニ天気", "総合テレビ・", "04:29:00-04:30:00", false, "05:29:00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.guide) + " at " + c.now);
    const piped_import run(c.guide);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    launch how{run.kiro.program, {}, run.kiro.folder()};
    how.now = c.now;
    how.env = {"TZ=Asia/Tokyo"};
    const outcome listed = run_program(how);
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.out, expected_banner() + c.listing);
  }
}

}  // namespace
