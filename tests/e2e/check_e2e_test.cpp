// End-to-end tests of the real kiro-check, beside the real kiro, and of the two agreeing.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "e2e_support.h"
#include "kiro_version.h"
#include "platform/encoding.h"

namespace fs = std::filesystem;

namespace {

// A copy of kiro with a copy of kiro-check beside it.
struct pair_installed : installed {
  std::string checker;
  explicit pair_installed(const std::string& subfolder = "") : installed(subfolder) {
    checker = folder() + "/kiro-check";
    fs::copy_file(KIRO_CHECK_BINARY, checker);
  }
  outcome check(std::vector<std::string> args = {}, std::vector<std::string> env = {}) const {
    launch how{checker, std::move(args), dir.path()};
    how.env = std::move(env);
    return run_program(how);
  }
};

// The first line of the report that names an error: which file it is in.
std::string first_error_file(const std::string& report) {
  const std::string error = sjis(": エラー");
  const std::size_t at = report.find(error);
  if (at == std::string::npos) return "";
  const std::size_t line_start = report.rfind('\n', at) + 1;
  const std::string line = report.substr(line_start, at - line_start);
  return line.substr(line.rfind('/') + 1, 8);
}

// kiro's message says which file it could not read.
std::string failed_file(const std::string& message) {
  if (message.starts_with("KIRO.CHN")) return "kiro.chn";
  if (message.starts_with("KIRO.DAT")) return "kiro.prg";
  return "";
}

// kiro-check exits 1 exactly when kiro fails on the same files, and its first
// error is in the file kiro names.
void expect_agreement(const pair_installed& both) {
  const outcome listing = both.run();
  const outcome report = both.check({both.folder()});
  ASSERT_NE(listing.status, -1);
  EXPECT_EQ(report.status, listing.status == 0 ? 0 : 1) << cp932_to_utf8(report.out);
  EXPECT_EQ(first_error_file(report.out), failed_file(listing.err)) << cp932_to_utf8(report.out);
  EXPECT_EQ(report.err, "");
}

TEST(CheckEndToEnd, AgreesWithKiroOnTheFuzzSeeds) {
  // Every fuzz seed's timetable; a loader's seed beside the good other file.
  const std::string good_chn = sjis_file({"1 総合", ";END"});
  const std::string good_prg = sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"});
  pair_installed both;
  for_each_seed_timetable(both, KIRO_FUZZ_CORPUS, good_chn, good_prg, [&](const std::string& seed) {
    SCOPED_TRACE(seed);
    expect_agreement(both);
  });
}

TEST(CheckEndToEnd, AgreesWithKiroOnGeneratedFiles) {
  // Lines built from good and broken pieces, so that some files load and some
  // do not, in either file or both.
  const std::vector<std::string> channel_lines = {
      "1 総合", "3 教育", "3 again", "x name", "99999 big", "7", "", "  ", "-5 neg", ";END",
      "１ 総合", "1　教育", "；ＥＮＤ", "　1 総合", "1０ Sports", ";END ", ";end"};
  const std::vector<std::string> programme_lines = {
      "ニュース 1 ooooo-- 19:00:00-19:54:00", "映画 3 ----O-- 23:00:00-01:00:00",
      "a 9 ooooooo 00:00:00-99:00:00", "b 1 ooooo-- 19:00-20:00", "c 1", "d 1 ooooooo",
      "e x ooooooo 01:00:00-02:00:00", "f 1 o 1:61:0--1:0:0", "", ";END",
      // Full-width forms an input method leaves: some lines kiro rejects, some it loads.
      "ニュース　1 ooooo-- 19:00:00-19:54:00", "g 1　ooooo-- 19:00:00-19:54:00",
      "h 1 ooooo-- １９：００：００-19:54:00", "i 1 ｏｏｏｏｏーー 19:00:00-19:54:3０",
      "j 1 〇〇〇〇〇ーー 19:00:00　～　19:54:00", "k 1 月火水木金－－ 19:00:00ｰ19:54:00",
      "l 1０ ooooo・・ 19：00：00ー19：54：00", ";END　", " ;END"};
  std::mt19937 random(20261218);
  pair_installed both;
  for (int round = 0; round < 60; ++round) {
    std::string chn, prg;
    const auto pick = [&](const std::vector<std::string>& lines, std::string& file) {
      const int count = static_cast<int>(random() % 5);
      for (int i = 0; i < count; ++i) file += sjis(lines[random() % lines.size()]) + "\r\n";
    };
    pick(channel_lines, chn);
    pick(programme_lines, prg);
    SCOPED_TRACE(cp932_to_utf8(chn) + "--\n" + cp932_to_utf8(prg));
    both.put("kiro.chn", chn);
    both.put("kiro.prg", prg);
    expect_agreement(both);
  }
}

TEST(CheckEndToEnd, ChecksTheFolderOfTheKiroOnPath) {
  pair_installed on_path("on-path");
  on_path.put_example();
  on_path.put("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00-19:54", ";END"}));
  pair_installed own("own");
  own.put_example();
  const std::string expected_folder = sjis("確かめるフォルダ: ") + on_path.folder() + "/\n";
  const struct {
    const char* what;
    std::string path;
    bool bare;  // started by its bare name, as a shell finds it on PATH
    std::string folder;
    int status;
  } cases[] = {
      {"bare name: the kiro on PATH", on_path.folder() + ":" + own.folder(), true,
       on_path.folder() + "/", 1},
      {"bare name, no kiro on PATH: its own folder", own.folder(), true, own.folder() + "/", 0},
      {"started by its path: beside it, as kiro", on_path.folder(), false, own.folder() + "/", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    launch how{own.checker, {}, own.dir.path()};
    how.env = {"PATH=" + c.path};
    if (c.bare) how.argv0 = "kiro-check";
    const outcome result = run_program(how);
    EXPECT_TRUE(result.out.starts_with(sjis("確かめるフォルダ: ") + c.folder + "\n")) << result.out;
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(CheckEndToEnd, ReportsInTheTerminalsCharacterSet) {
  pair_installed both;
  both.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  both.put("kiro.prg", sjis_file({"ニュース 1 ooooo-- 19:00-19:54", ";END"}));
  const std::string line = "kiro.prg:1:16: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「19:00-19:54」\n";
  const outcome plain = both.check({both.folder()});
  EXPECT_NE(plain.out.find(both.folder() + "/" + sjis(line)), std::string::npos) << plain.out;
  const outcome utf8 = both.check({both.folder()}, {"LC_ALL=C.UTF-8"});
  EXPECT_NE(utf8.out.find(both.folder() + "/" + line), std::string::npos) << utf8.out;
  EXPECT_EQ(utf8.status, 1);
}

TEST(CheckEndToEnd, QuotesWhatWasTypedInAUtf8File) {
  // 〜 (U+301C) is ～ (U+FF5E) once it has been through Shift_JIS.
  pair_installed both;
  both.put("kiro.chn", "1 総合\n;END\n");
  both.put("kiro.prg", "ニュース 1 ooooo-- 19:00:00〜19:54:00\n;END\n");
  const std::string line =
      "kiro.prg:1:16: エラー: 時刻に全角の文字があります。半角の 19:00:00-19:54:00 で書きます: ";
  const outcome utf8 = both.check({both.folder()}, {"LC_ALL=C.UTF-8"});
  EXPECT_NE(utf8.out.find(both.folder() + "/" + line + "「19:00:00〜19:54:00」\n"), std::string::npos)
      << utf8.out;
  const outcome plain = both.check({both.folder()});
  EXPECT_NE(plain.out.find(both.folder() + "/" + sjis(line + "「19:00:00～19:54:00」\n")),
            std::string::npos)
      << cp932_to_utf8(plain.out);
  expect_agreement(both);
}

TEST(CheckEndToEnd, AgreesWithKiroOnAFileSavedAsUtf16) {
  pair_installed both;
  both.put("kiro.chn", sjis_file({"1 総合", ";END"}));
  // ASCII lines as Notepad's "Unicode" saves them: a byte-order mark, then
  // each character in two bytes, low first.
  std::string utf16 = "\xff\xfe";
  for (const char c : std::string_view("a 1 o 0:0:0-1:0:0\r\n;END\r\n")) utf16 += {c, '\0'};
  both.put("kiro.prg", utf16);
  const outcome report = both.check({both.folder()});
  EXPECT_NE(cp932_to_utf8(report.out).find("kiro.prg: エラー: ファイルが UTF-16"), std::string::npos)
      << cp932_to_utf8(report.out);
  expect_agreement(both);
}

TEST(CheckEndToEnd, UsageErrorsExitTwo) {
  pair_installed both;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-h"}, {"a", "b"}, {"--nope"}}) {
    const outcome result = both.check(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("kiro-check: "), std::string::npos);
  }
  const outcome version = both.check({"--version"});
  EXPECT_EQ(version.out, "kiro-check " KIRO_VERSION "\n");
  EXPECT_EQ(version.status, 0);
}

}  // namespace
