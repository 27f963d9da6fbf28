// Tests of kiro-check's report: the exact diagnostics of bad and doubtful lines.
#include "check/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "check/messages.h"
#include "platform/encoding.h"
#include "platform/utf8.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"
#include "support.h"
#include "platform/console.h"

namespace {

// Channels 1 and 3 are the numbers that good rows may use; 7, for one, is absent on purpose of the
// warning row. The array behind an initializer_list at namespace scope lives as long as the list,
// so the tables below can copy the list itself.
const std::initializer_list<std::string_view> good_channels = {"1 総合", "3 教育", ";END"};
// One programme without any fault, so a row that breaks kiro.chn gets no diagnostics from the
// lines of this file.
const std::initializer_list<std::string_view> good_programmes = {
    "ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"};

// The lines start with the one that names the folder and end with the summary. The status starts
// at -1, which no row expects.
struct report {
  int status = -1;
  std::vector<std::string> lines;  // in UTF-8, the folder taken out of each
};

// Writes the given texts byte for byte into a new folder, checks it and splits the report into
// lines; nullopt leaves that file out. The report comes out in code page 932 and is turned into
// UTF-8 so that it compares with the literals here.
report check_files(const std::optional<std::string>& chn, const std::optional<std::string>& prg) {
  temp_dir dir;
  if (chn) dir.write("kiro.chn", *chn);
  if (prg) dir.write("kiro.prg", *prg);
  string_sink out;
  report result;
  result.status = check_folder(dir.prefix(), out);
  std::string text = cp932_to_utf8(out.text);
  // The folder's name changes from run to run, so it is cut out wherever it stands, leaving
  // "kiro.prg:1:6: ..." and a folder line that ends after its colon. The search starts again from
  // the front after each cut and relies on a prefix that is not empty, since an empty one would be
  // found forever.
  for (std::size_t at; (at = text.find(dir.prefix())) != std::string::npos;)
    text.erase(at, dir.prefix().size());
  for (std::size_t from = 0; from < text.size();) {
    // A last line without a newline is kept too: find gives npos, substr then runs to the end, and
    // from is set to the size to end the loop.
    const std::size_t end = text.find('\n', from);
    result.lines.push_back(text.substr(from, end - from));
    from = end == std::string::npos ? text.size() : end + 1;
  }
  return result;
}

// The lines between the folder line and the summary.
std::vector<std::string> diagnostics(const report& r) {
  // With a single line, begin + 1 would lie past end - 1, which is no valid range.
  if (r.lines.size() < 2) return {};
  return {r.lines.begin() + 1, r.lines.end() - 1};
}

// Columns count characters from 1, and a two-byte character is one. In "ニュース 1 ooooo--
// 19:00-19:54" the title fills 1 to 4, the channel stands at 6, the days start at 8 and the times
// at 16. One error makes the status 1; warnings alone leave it 0.
TEST(Check, EachBadOrDoubtfulLineGivesItsDiagnostic) {
  // Expected wherever kiro.chn has an error: without a channel list the numbers in kiro.prg cannot
  // be looked up, so this single note stands in for warnings about unknown channels.
  const std::string undefined_note =
      "kiro.prg: 注意: kiro.chn を読めないので、チャンネル番号が kiro.chn にあるかは確かめていません";
  // The expected lines are compared in order, those of kiro.chn before those of kiro.prg, so a
  // missing, extra or swapped diagnostic fails the row.
  const struct {
    std::initializer_list<std::string_view> chn, prg;
    std::vector<std::string> expected;
    int status;
  } cases[] = {
      // Errors: the lines kiro rejects.
      {good_channels, {"ニュース 1 ooooo-- 19:00-19:54", ";END"},
       {"kiro.prg:1:16: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「19:00-19:54」"}, 1},
      {good_channels, {"ニュース x ooooo-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:6: エラー: チャンネル番号を数字で書きます: 「x」"}, 1},
      {good_channels, {"ニュース 99999 ooooo-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:6: エラー: 数は -32768 から 32767 までで書きます: 「99999」"}, 1},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-99999:00:00", ";END"},
       {"kiro.prg:1:25: エラー: 数は -32768 から 32767 までで書きます: 「99999:00:00」"}, 1},
      {good_channels, {"ニュース 1", ";END"},
       {"kiro.prg:1:7: エラー: チャンネル番号のあとに曜日を月曜から 7 文字（例 ooooo--）で書きます"}, 1},
      {good_channels, {"ニュース 1 ooooo--", ";END"},
       {"kiro.prg:1:15: エラー: 曜日のあとに時刻を HH:MM:SS-HH:MM:SS の形で書きます"}, 1},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-19:54:00", " \t", ";END"},
       {"kiro.prg:2:1: エラー: 空の行があります。行を消すか、中身を書きます"}, 1},
      {{"総合 1", ";END"}, good_programmes,
       {"kiro.chn:1:1: エラー: チャンネル番号を数字で書きます: 「総合」", undefined_note}, 1},
      {{"1", ";END"}, good_programmes,
       {"kiro.chn:1:2: エラー: チャンネル番号のあとにチャンネル名を書きます", undefined_note}, 1},
      // Every error of a file, not the first alone.
      {good_channels, {"a 1 o 1:0", "b", "c 1 o 0:0:0-1:0:0", "d 1 o 1:0:0-2:0", ";END"},
       {"kiro.prg:1:7: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「1:0」",
        "kiro.prg:2:2: エラー: チャンネル番号を数字で書きます",
        "kiro.prg:3:5: 警告: 曜日は月曜から日曜までの 7 文字で書きます。足りない曜日は放送なし、8 文字目から後は見ません: 「o」",
        "kiro.prg:4:7: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「1:0:0-2:0」"},
       1},
      // Warnings: lines that load but list otherwise than meant.
      {good_channels, {"ニュース 7 ooooo-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:6: 警告: このチャンネル番号は kiro.chn にありません。チャンネル名は「Undefined」と出ます: 「7」"}, 0},
      {good_channels, {"ニュース 1 ooooO-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:12: 警告: 曜日は放送する日を小文字の o、しない日を - で書きます。この文字の日は放送なしになります: 「O」"}, 0},
      // One upper-case O is one mistake: no second warning for the days it leaves empty.
      {good_channels, {"ニュース 1 O------ 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: 警告: 曜日は放送する日を小文字の o、しない日を - で書きます。この文字の日は放送なしになります: 「O」"}, 0},
      {good_channels, {"ニュース 1 oooo0-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:12: 警告: 曜日は放送する日を小文字の o、しない日を - で書きます。この文字の日は放送なしになります: 「0」"}, 0},
      {good_channels, {"ニュース 1 ------- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: 警告: 曜日の 7 文字に小文字の o がありません。この番組は一覧に出ません: 「-------」"}, 0},
      {good_channels, {"ニュース 1 ooooo 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: 警告: 曜日は月曜から日曜までの 7 文字で書きます。足りない曜日は放送なし、8 文字目から後は見ません: 「ooooo」"}, 0},
      {good_channels, {"ニュース 1 ooooo-- 19:00:61-19:54:00", ";END"},
       {"kiro.prg:1:22: 警告: 分と秒は 00 から 59 までで書きます。一覧の時刻は 60 で割った余りで出て、残り時間は繰り上げて数えます: 「61」"}, 0},
      {good_channels, {"ニュース 1 ooooo-- -1:00:00-19:54:00", ";END"},
       {"kiro.prg:1:16: 警告: 時は 0 から書きます。負の時では一覧の時刻と残り時間が正しく出ません: 「-1」"}, 0},
      {good_channels, {"映画 3 ----o-- 23:00:00-01:00:00", "映画 3 ----o-- 23:00:00-23:00:00", ";END"},
       {"kiro.prg:1:14: 警告: 終わりが始まりと同じか前です。終わりの時刻を過ぎると一覧から消えます（夜中をまたぐ番組は 25:00:00 のように 24 時から後の時刻で書きます）: 「23:00:00-01:00:00」",
        "kiro.prg:2:14: 警告: 終わりが始まりと同じか前です。終わりの時刻を過ぎると一覧から消えます（夜中をまたぐ番組は 25:00:00 のように 24 時から後の時刻で書きます）: 「23:00:00-23:00:00」"},
       0},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-19:54:00", "ニュース 1 ooooo-- 19:00:00-19:54:00 再", ";END"},
       {"kiro.prg:2:1: 警告: この番組は 1 行目と同じです。一覧に 2 回出ます"}, 0},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-19:54:00"},
       {"kiro.prg: 警告: 終わりの「;END」の行がありません。ファイルの終わりまでを読みます"}, 0},
      {{"1 総合", "1 教育", ";END"}, good_programmes,
       {"kiro.chn:2:1: 警告: このチャンネル番号は 1 行目にもあります。この行は使われません: 「1」"}, 0},
      {{"1 総合 テレビ 第1", ";END"}, good_programmes,
       {"kiro.chn:1:6: 警告: チャンネル名は空白のない 1 語です。ここから後は表示されません: 「テレビ 第1」"}, 0},
      // kiro-import's mark after a name or the times is no problem; more words after it are.
      {{"1 総合 #kiro-import", "3 教育\t#kiro-import ", ";END"},
       {"ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import", "映画 3 ----o-- 23:30:00-25:00:00 #kiro-import", ";END"},
       {}, 0},
      {{"1 総合 #kiro-import 第1", ";END"}, good_programmes,
       {"kiro.chn:1:6: 警告: チャンネル名は空白のない 1 語です。ここから後は表示されません: 「#kiro-import 第1」"}, 0},
      // A control character found in a line is shown, never sent to the terminal.
      {{"\x1b[31m 1", ";END"}, good_programmes,
       {"kiro.chn:1:1: エラー: チャンネル番号を数字で書きます: 「^[[31m」", undefined_note}, 1},
  };
  for (const auto& c : cases) {
    const report r = check_files(sjis_file(c.chn), sjis_file(c.prg));
    // The summary line serves as the row's label in a failure. The test for an empty report comes
    // first because back() needs an element.
    SCOPED_TRACE(r.lines.empty() ? "" : r.lines.back());
    EXPECT_EQ(diagnostics(r), c.expected);
    EXPECT_EQ(r.status, c.status);
  }
}

// The same lines as a UTF-8 file, as a UTF-8 editor saves them.
std::string utf8_file(std::initializer_list<std::string_view> lines) {
  // The literals are UTF-8 already, so their bytes go in unchanged, without a byte-order mark and
  // with LF alone at each line end.
  std::string file;
  for (const std::string_view line : lines) file.append(line).append("\n");
  return file;
}

// What kiro itself makes of a pair of files, through the same loaders in its
// own mode: the file and line it stops at, or each channel ("1 総合") and
// each programme (channel, day mask in hex, times as stored).
std::string kiro_reading(const std::string& chn, const std::string& prg) {
  // Reads through first_error(), so it may be called only after has_error() was true, as both uses
  // below do. KIRO.DAT is the label for the programme text, which the tests write as kiro.prg.
  const auto stop = [](const char* file, const problem_list& problems) {
    return std::string(file) + ":" + std::to_string(problems.first_error()->line);
  };
  const auto channels = parse_channels(chn, report_mode::first_error);
  // A fault in the channel text ends the reading before any programme is parsed, so the result is
  // "KIRO.CHN:1" with nothing before it.
  if (channels.problems.has_error()) return stop("KIRO.CHN", channels.problems);
  std::string reading;
  for (const channel_entry& entry : channels.table.entries)
    reading += (reading.empty() ? "" : ", ") + std::to_string(entry.number) + " " +
               cp932_to_utf8(std::string(name_of(channels.table, entry)));
  // The bar closes the channel part even when the programmes fail, as in "1 総合, 3 教育 |
  // KIRO.DAT:1".
  reading += " |";
  const auto programmes = parse_programmes(prg, report_mode::first_error);
  if (programmes.problems.has_error()) return reading + " " + stop("KIRO.DAT", programmes.problems);
  for (const programme_entry& p : programmes.table.entries) {
    char text[64];
    // The day mask has Monday in its lowest bit: ooooo-- is 1 + 2 + 4 + 8 + 16 = 31, printed as
    // 1f. Wednesday to Sunday is 4 + 8 + 16 + 32 + 64 = 124, printed as 7c.
    std::snprintf(text, sizeof text, " %d %x %02d:%02d:%02d-%02d:%02d:%02d", p.channel, p.days,
                  p.start_hour, p.start_minute, p.start_second, p.end_hour, p.end_minute,
                  p.end_second);
    reading += text;
  }
  return reading;
}

// Lines as an input method leaves them where a timetable needs ASCII: what
// kiro-check says of each, and what kiro itself makes of it, which no word of
// kiro-check changes.
TEST(Check, WhatAnInputMethodLeavesIsNamedTruly) {
  // This and the strings after it are the parts from which the rows build their messages. A part
  // that ends in a colon and a blank is completed by the quoted text, the others by a further
  // sentence.
  const std::string space_after_title =
      "エラー: 番組名とチャンネル番号の間の空白が全角です。kiro は全角の空白を区切りと見ません。半角の空白で書きます: 「　」";
  const std::string space_before_times =
      "エラー: 曜日と時刻の間の空白が全角です。kiro は全角の空白を区切りと見ません。半角の空白で書きます: 「　」";
  const std::string space_before_days =
      "警告: チャンネル番号と曜日の間の空白が全角です。kiro はこれを曜日の 2 文字分と見ます。";
  const std::string days = "警告: 曜日に全角の文字があります。kiro は全角の 1 文字を曜日の 2 文字分と見ます。";
  // For rows where the first seven bytes hold no half-width o, so that the mask is 0. ｏｏｏｏｏーー is
  // 14 bytes, and its first seven reach only into the fourth character.
  const std::string never = "このままではこの番組は一覧に出ません。";
  // For rows where the full-width marks begin after Friday: in ooooo－－ the first five places are
  // right, and the bytes of － count as days off, which was meant anyway.
  const std::string as_meant = "このままでも、思ったとおり月曜から金曜に一覧に出ます。";
  const std::string weekdays = "半角の ooooo-- で書きます: ";
  const std::string time = "エラー: 時刻に全角の文字があります。半角の 19:00:00-19:54:00 で書きます: ";
  // Completes the messages about a faulty end line; each row puts in front what is wrong with the
  // line and adds the quote.
  const std::string marker = "終わりの行は半角の大文字で ;END とだけ書きます: ";
  // Follows in kiro.prg when no exact ;END comes later. The row with ";end" and then ";END" does
  // not expect it.
  const std::string no_marker =
      "kiro.prg: 警告: 終わりの「;END」の行がありません。ファイルの終わりまでを読みます";
  const std::string undefined_note =
      "kiro.prg: 注意: kiro.chn を読めないので、チャンネル番号が kiro.chn にあるかは確かめていません";
  // How kiro_reading shows good_channels; the rows append what becomes of the programme.
  const std::string good = "1 総合, 3 教育 |";
  const std::string as_typed = good + " 1 1f 19:00:00-19:54:00";
  const struct {
    std::initializer_list<std::string_view> chn, prg;
    std::vector<std::string> expected;
    int status;
    std::string kiro_reads;
  } cases[] = {
      // Where kiro fails: errors, in place of the loader's less telling one.
      {good_channels, {"ニュース　1 ooooo-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:5: " + space_after_title}, 1, good + " KIRO.DAT:1"},
      {good_channels, {"ＮＨＫ　ニュース　1 ooooo-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:9: " + space_after_title}, 1, good + " KIRO.DAT:1"},
      {good_channels, {"ニュース 1 ooooo--　19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:15: " + space_before_times}, 1, good + " KIRO.DAT:1"},
      {good_channels, {"ニュース １ ooooo-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:6: エラー: チャンネル番号に全角の数字があります。半角の 1 で書きます: 「１」"}, 1,
       good + " KIRO.DAT:1"},
      // A number or times partly full width is quoted and typed again whole.
      {good_channels, {"ニュース 1０ ooooo-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:6: エラー: チャンネル番号に全角の数字があります。半角の 10 で書きます: 「1０」"}, 1,
       good + " KIRO.DAT:1"},
      {good_channels, {"ニュース 1 ooooo-- １９：００：００-19:54:00", ";END"},
       {"kiro.prg:1:16: " + time + "「１９：００：００-19:54:00」"}, 1, good + " KIRO.DAT:1"},
      {good_channels, {"ニュース 1 ooooo-- 19：00:00-19:54:00", ";END"},
       {"kiro.prg:1:16: " + time + "「19：00:00-19:54:00」"}, 1, good + " KIRO.DAT:1"},
      {good_channels, {"ニュース 1 ooooo-- 19：00：00ー19：54：00", ";END"},
       {"kiro.prg:1:16: " + time + "「19：00：00ー19：54：00」"}, 1, good + " KIRO.DAT:1"},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00－19:54:00", ";END"},
       {"kiro.prg:1:16: " + time + "「19:00:00－19:54:00」"}, 1, good + " KIRO.DAT:1"},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00ー19:54:00", ";END"},
       {"kiro.prg:1:16: " + time + "「19:00:00ー19:54:00」"}, 1, good + " KIRO.DAT:1"},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00～19:54:00", ";END"},
       {"kiro.prg:1:16: " + time + "「19:00:00～19:54:00」"}, 1, good + " KIRO.DAT:1"},
      {good_channels, {"ニュース 1 ooooo-- １９：００：００-１９：５４：００", ";END"},
       {"kiro.prg:1:16: " + time + "「１９：００：００-１９：５４：００」"}, 1, good + " KIRO.DAT:1"},
      // The guides' own style, spaces around the wave dash, and the half-width ｰ.
      {good_channels, {"ニュース 1 ooooo-- 19:00:00　～　19:54:00", ";END"},
       {"kiro.prg:1:16: エラー: 時刻に全角の文字と空白があります。半角の 19:00:00-19:54:00 で書きます: 「19:00:00　～　19:54:00」"},
       1, good + " KIRO.DAT:1"},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00 - 19:54:00", ";END"},
       {"kiro.prg:1:16: エラー: 時刻に空白があります。半角の 19:00:00-19:54:00 で書きます: 「19:00:00 - 19:54:00」"},
       1, good + " KIRO.DAT:1"},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00ｰ19:54:00", ";END"},
       {"kiro.prg:1:16: エラー: 時刻に半角カナの「ｰ」があります。半角の 19:00:00-19:54:00 で書きます: 「19:00:00ｰ19:54:00」"},
       1, good + " KIRO.DAT:1"},
      // Every space typed in full width: each field that has them, in its column.
      {good_channels, {"ニュース　１　ooooo--　１９：００：００-19:54:00", ";END"},
       {"kiro.prg:1:5: " + space_after_title,
        "kiro.prg:1:6: エラー: チャンネル番号に全角の数字があります。半角の 1 で書きます: 「１」",
        "kiro.prg:1:7: " + space_before_days + "このままでは水曜から日曜に一覧に出ます。半角の空白で書きます: 「　」",
        "kiro.prg:1:15: " + space_before_times,
        "kiro.prg:1:16: " + time + "「１９：００：００-19:54:00」"},
       1, good + " KIRO.DAT:1"},
      {{"１２ 総合", ";END"}, good_programmes,
       {"kiro.chn:1:1: エラー: チャンネル番号に全角の数字があります。半角の 12 で書きます: 「１２」", undefined_note},
       1, "KIRO.CHN:1"},
      {{"　1 総合", ";END"}, good_programmes,
       {"kiro.chn:1:1: エラー: 行頭の空白が全角です。kiro は全角の空白を区切りと見ないので、チャンネル番号を読めません。この空白を消します: 「　」",
        undefined_note},
       1, "KIRO.CHN:1"},
      // An end line that is not quite ";END": what is around it or wrong in it.
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END　"},
       {"kiro.prg:2:1: エラー: 終わりの行に行末の全角の空白があります（行末の空白はメモ帳では見えません）。" + marker + "「;END　」",
        no_marker},
       1, good + " KIRO.DAT:2"},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END "},
       {"kiro.prg:2:1: エラー: 終わりの行に行末の空白があります（行末の空白はメモ帳では見えません）。" + marker + "「;END 」",
        no_marker},
       1, good + " KIRO.DAT:2"},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-19:54:00", " ;END"},
       {"kiro.prg:2:1: エラー: 終わりの行に行頭の空白があります。" + marker + "「 ;END」", no_marker},
       1, good + " KIRO.DAT:2"},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-19:54:00", ";end", ";END"},
       {"kiro.prg:2:1: エラー: 終わりの行に小文字があります。" + marker + "「;end」"},
       1, good + " KIRO.DAT:2"},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-19:54:00", "；ｅｎｄ"},
       {"kiro.prg:2:1: エラー: 終わりの行に全角の文字と小文字があります。" + marker + "「；ｅｎｄ」", no_marker},
       1, good + " KIRO.DAT:2"},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-19:54:00", "；ＥＮＤ"},
       {"kiro.prg:2:1: エラー: 終わりの行に全角の文字があります。" + marker + "「；ＥＮＤ」", no_marker},
       1, good + " KIRO.DAT:2"},
      {{"1 総合", ";END ", ";END"}, good_programmes,
       {"kiro.chn:2:1: エラー: 終わりの行に行末の空白があります（行末の空白はメモ帳では見えません）。" + marker + "「;END 」",
        undefined_note},
       1, "KIRO.CHN:2"},
      // Where kiro loads the line otherwise than meant: warnings that say what
      // the days come to, in place of those the full-width form causes.
      {good_channels, {"ニュース 1　ooooo-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:7: " + space_before_days + "このままでは水曜から日曜に一覧に出ます。半角の空白で書きます: 「　」"},
       0, good + " 1 7c 19:00:00-19:54:00"},
      {good_channels, {"ニュース 1 ｏｏｏｏｏーー 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: " + days + never + weekdays + "「ｏｏｏｏｏーー」"}, 0, good + " 1 0 19:00:00-19:54:00"},
      {good_channels, {"ニュース 1 ○○○○○ーー 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: " + days + never + weekdays + "「○○○○○ーー」"}, 0, good + " 1 0 19:00:00-19:54:00"},
      {good_channels, {"ニュース 1 ○○○○○×× 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: " + days + never + weekdays + "「○○○○○××」"}, 0, good + " 1 0 19:00:00-19:54:00"},
      {good_channels, {"ニュース 1 ××××××○ 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: " + days + never + "半角の ------o で書きます: 「××××××○」"}, 0,
       good + " 1 0 19:00:00-19:54:00"},
      {good_channels, {"ニュース 1 ooooｏ-- 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:12: " + days + "このままでは月曜から木曜に一覧に出ます。半角の o で書きます: 「ｏ」"}, 0,
       good + " 1 f 19:00:00-19:54:00"},
      {good_channels, {"ニュース 1 ーoooooー 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: " + days + "このままでは水曜から日曜に一覧に出ます。半角の -ooooo- で書きます: 「ーoooooー」"}, 0,
       good + " 1 7c 19:00:00-19:54:00"},
      {good_channels, {"ニュース 1 ooooo－－ 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:13: " + days + as_meant + "半角の -- で書きます: 「－－」"}, 0, as_typed},
      {good_channels, {"ニュース 1 ooooo-ー 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:14: " + days + as_meant + "半角の - で書きます: 「ー」"}, 0, as_typed},
      {good_channels, {"ニュース 1 ooooo・・ 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:13: " + days + as_meant + "半角の -- で書きます: 「・・」"}, 0, as_typed},
      // Marks it knows besides: 〇 (what まる converts to first), ●, ◎, the weekdays' names.
      {good_channels, {"ニュース 1 〇〇〇〇〇ーー 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: " + days + never + weekdays + "「〇〇〇〇〇ーー」"}, 0, good + " 1 0 19:00:00-19:54:00"},
      {good_channels, {"ニュース 1 ●●●●●ーー 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: " + days + never + weekdays + "「●●●●●ーー」"}, 0, good + " 1 0 19:00:00-19:54:00"},
      {good_channels, {"ニュース 1 ◎◎◎◎◎ーー 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: " + days + never + weekdays + "「◎◎◎◎◎ーー」"}, 0, good + " 1 0 19:00:00-19:54:00"},
      {good_channels, {"ニュース 1 月火水木金－－ 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: " + days + never + weekdays + "「月火水木金－－」"}, 0, good + " 1 0 19:00:00-19:54:00"},
      // A mark it does not know: seven characters, nine places.
      {good_channels, {"ニュース 1 ooooo休休 19:00:00-19:54:00", ";END"},
       {"kiro.prg:1:8: 警告: 曜日は月曜から日曜までの 7 文字で書きます。kiro は全角の 1 文字を 2 文字分と見るので、この曜日は 7 文字でも 9 文字分です。足りない曜日は放送なし、8 文字目から後は見ません: 「ooooo休休」",
        "kiro.prg:1:13: 警告: 曜日は放送する日を小文字の o、しない日を - で書きます。この文字の日は放送なしになります: 「休」"},
       0, as_typed},
      {good_channels, {"ニュース 1 ooooo-- 19:00:00-19:54:3０", ";END"},
       {"kiro.prg:1:16: 警告: 時刻のすぐあとに全角の数字があります。kiro は時刻のあとを読まないので、この数字は時刻に入りません。半角の 19:00:00-19:54:30 で書きます: 「19:00:00-19:54:3０」"},
       0, good + " 1 1f 19:00:00-19:54:03"},
      {{"1　総合", ";END"}, good_programmes,
       {"kiro.chn:1:2: 警告: チャンネル番号とチャンネル名の間の空白が全角です。kiro はこれを名前の一部と見て、名前の前に空白が出ます。半角の空白で書きます: 「　」"},
       0, "1 　総合 | 1 1f 19:00:00-19:54:00"},
      // 1０ Sports: channel 1 named ０, which the number given before hides.
      {{"1 総合", "1０ Sports", ";END"}, good_programmes,
       {"kiro.chn:2:1: 警告: このチャンネル番号は 1 行目にもあります。この行は使われません: 「1」",
        "kiro.chn:2:1: 警告: チャンネル番号のすぐあとに全角の数字があります。kiro は半角の数字までを番号と読み、全角の数字から後を名前にします。半角の 10 で書きます: 「1０」"},
       0, "1 総合, 1 ０ | 1 1f 19:00:00-19:54:00"},
      // Full-width forms where they belong are no mistake: a title, a name, a comment.
      {{"1 ＢＳ　プレミアム", "3 ＢＳ１", ";END"},
       {"ニュース　７時 1 ooooo-- 19:00:00-19:54:00 再放送　１回目", ";END"}, {}, 0,
       "1 ＢＳ　プレミアム, 3 ＢＳ１ | 1 1f 19:00:00-19:54:00"},
      // Not explained by full-width forms: the loader's error stays.
      {good_channels, {"ニュース　特集 1 ooooo-- 19:00-19:54", ";END"},
       {"kiro.prg:1:19: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「19:00-19:54」"}, 1,
       good + " KIRO.DAT:1"},
      {{"４", ";END"}, good_programmes,
       {"kiro.chn:1:1: エラー: チャンネル番号を数字で書きます: 「４」", undefined_note}, 1, "KIRO.CHN:1"},
  };
  for (const auto& c : cases) {
    // The same in either file encoding: a UTF-8 file is read as its Shift_JIS.
    for (const bool utf8 : {false, true}) {
      // Both files take the same encoding in a pass, and the expected columns stay the same in
      // both, since they count characters and not bytes.
      const std::string chn = utf8 ? utf8_file(c.chn) : sjis_file(c.chn);
      const std::string prg = utf8 ? utf8_file(c.prg) : sjis_file(c.prg);
      const report r = check_files(chn, prg);
      SCOPED_TRACE((utf8 ? "UTF-8: " : "Shift_JIS: ") + (r.lines.empty() ? "" : r.lines.back()));
      EXPECT_EQ(diagnostics(r), c.expected);
      EXPECT_EQ(r.status, c.status);
      // Holds the messages to the facts: a warning that promises Wednesday to Sunday passes only
      // if the loaders store mask 7c for that very line.
      EXPECT_EQ(kiro_reading(chn, prg), c.kiro_reads);
    }
  }
}

// A terminal that shows UTF-8, as a Linux one does: Shift_JIS goes out
// through code page 932, so ～ (0x81 0x60) shows as U+FF5E.
struct utf8_terminal final : output_sink {
  // Turns one Shift_JIS character into the UTF-8 bytes the terminal gets and the columns it takes
  // up.
  struct utf8_charset final : terminal_charset {
    glyph make(std::string_view character) override {
      const std::string shown = cp932_to_utf8(character);
      // Value-initialised, so bytes beyond the character's length are zero.
      glyph made{};
      // Four bytes are the longest UTF-8 form of one character. The same limit is applied to the
      // copy and to the size, so the size cannot claim more than was copied.
      std::memcpy(made.bytes, shown.data(), std::min<std::size_t>(shown.size(), 4));
      made.size = static_cast<unsigned char>(std::min<std::size_t>(shown.size(), 4));
      // A single byte takes one column and everything longer takes two, which is a simple rule
      // that serves the full-width text used here.
      made.columns = shown.size() > 1 ? 2 : 1;
      return made;
    }
  } set;
  std::string text;
  // Text sent this way passes through code page 932, so a 〜 typed in the file could come out only
  // as ～.
  void write(std::string_view bytes) override { set.convert(bytes, text); }
  terminal_charset* charset() override { return &set; }
  // Takes bytes that are in UTF-8 already and must not be converted again. This is how a quote can
  // reach text with the very characters the file holds.
  void write_converted(std::string_view bytes) override { text.append(bytes); }
};

TEST(Check, WhatWasTypedInAUtf8FileIsQuotedAsTyped) {
  // 〜 U+301C, — U+2014 and − U+2212 have Shift_JIS forms that come back as
  // ～, ― and －; the quote holds what the file holds, so a search finds it.
  const std::string time = "エラー: 時刻に全角の文字があります。半角の 19:00:00-19:54:00 で書きます: ";
  // Each row has the line as typed and the two forms of its diagnostic. They differ only in the
  // quote, and in the last row not at all, because ～ comes back from Shift_JIS as itself.
  const struct {
    std::string_view line;
    std::string expected, in_shift_jis;
  } cases[] = {
      {"ニュース 1 ooooo-- 19:00:00〜19:54:00", "kiro.prg:1:16: " + time + "「19:00:00〜19:54:00」",
       "kiro.prg:1:16: " + time + "「19:00:00～19:54:00」"},
      {"ニュース 1 ooooo-- 19:00:00—19:54:00", "kiro.prg:1:16: " + time + "「19:00:00—19:54:00」",
       "kiro.prg:1:16: " + time + "「19:00:00―19:54:00」"},
      {"ニュース 1 ooooo-- 19:00:00−19:54:00", "kiro.prg:1:16: " + time + "「19:00:00−19:54:00」",
       "kiro.prg:1:16: " + time + "「19:00:00－19:54:00」"},
      {"ニュース 1 ooooo-- 19:00:00～19:54:00", "kiro.prg:1:16: " + time + "「19:00:00～19:54:00」",
       "kiro.prg:1:16: " + time + "「19:00:00～19:54:00」"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    temp_dir dir;
    dir.write("kiro.chn", utf8_file(good_channels));
    // A good line goes in front, so the line under test is the second; a quote taken from the
    // first line would not match.
    dir.write("kiro.prg", utf8_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", c.line, ";END"}));
    std::string expected = c.expected, in_shift_jis = c.in_shift_jis;
    // The first ":1:" in the message is the line number right after the file name, so the
    // replacement leaves the column and the quoted times alone.
    expected.replace(expected.find(":1:"), 3, ":2:");
    in_shift_jis.replace(in_shift_jis.find(":1:"), 3, ":2:");
    utf8_terminal terminal;
    check_folder(dir.prefix(), terminal);
    // The folder in front and the newline behind are part of the search, so nothing may follow the
    // closing quote.
    EXPECT_NE(terminal.text.find(dir.prefix() + expected + "\n"), std::string::npos) << terminal.text;
    // A Shift_JIS file, and any other terminal, have only the Shift_JIS form.
    string_sink out;
    // The same folder is checked again with a plain sink, so only the kind of output differs
    // between the two forms.
    check_folder(dir.prefix(), out);
    EXPECT_NE(cp932_to_utf8(out.text).find(dir.prefix() + in_shift_jis + "\n"), std::string::npos)
        << cp932_to_utf8(out.text);
  }
}

TEST(Check, AFileSavedAsUtf16IsNamedWithHowToSaveItAgain) {
  // The message has no line or column after the file name, since the whole file is at fault.
  const std::string utf16 =
      "エラー: ファイルが UTF-16（メモ帳の「Unicode」）で保存されているので、kiro は読めません。"
      "メモ帳の「名前を付けて保存」で、文字コードを「ANSI」か「UTF-8」にして保存し直します";
  // Notepad's "Unicode" (little-endian) and "Unicode big endian", each with its byte-order mark.
  const auto utf16_file = [](std::string_view utf8, bool big_endian) {
    std::u16string text;
    for (std::string_view rest = utf8; !rest.empty();) {
      char32_t code = 0;
      // utf8_char stores the character in code and returns the bytes it took, which shortens rest
      // until the loop ends.
      rest.remove_prefix(utf8_char(rest, code));
      // One 16-bit unit is enough because the texts used here have no character above U+FFFF, and
      // so no surrogate pairs.
      text += static_cast<char16_t>(code);
    }
    std::string bytes = big_endian ? "\xfe\xff" : "\xff\xfe";
    for (const char16_t unit : text) {
      const char low = static_cast<char>(unit & 0xff), high = static_cast<char>(unit >> 8);
      // The braces build a string of exactly two chars, so a zero byte is kept, where a C string
      // would end at it.
      bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big endian" : "little endian");
    const std::string chn = utf16_file("1 総合\r\n;END\r\n", big_endian);
    const std::string prg = utf16_file("ニュース 1 ooooo-- 19:00:00-19:54:00\r\n;END\r\n", big_endian);
    const report both = check_files(chn, prg);
    // Each file gives a single message instead of an error for every garbled line, and kiro.prg
    // does not get the note about unchecked channel numbers.
    EXPECT_EQ(diagnostics(both), (std::vector<std::string>{"kiro.chn: " + utf16, "kiro.prg: " + utf16}));
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(kiro_reading(chn, prg), "KIRO.CHN:1");
    // With a readable channel list only kiro.prg is named, and the loaders get through the
    // channels before they stop.
    const report one = check_files(sjis_file(good_channels), prg);
    EXPECT_EQ(diagnostics(one), std::vector<std::string>{"kiro.prg: " + utf16});
    EXPECT_EQ(kiro_reading(sjis_file(good_channels), prg), "1 総合, 3 教育 | KIRO.DAT:1");
  }
  // The same two bytes before a line kiro reads are a title, no UTF-16.
  const std::string odd_title = "\xff\xfe" + sjis_file({" 1 ooooo-- 19:00:00-19:54:00", ";END"});
  const report r = check_files(sjis_file(good_channels), odd_title);
  EXPECT_EQ(diagnostics(r), std::vector<std::string>{});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(kiro_reading(sjis_file(good_channels), odd_title), "1 総合, 3 教育 | 1 1f 19:00:00-19:54:00");
}

// Lines with bytes no UTF-8 text can hold: a lead byte without its trail, and
// control characters in a title or a name.
TEST(Check, ByteThatIsNoCharacterCountsOneColumnAndShowsAsGeta) {
  // Converted on its own, so that raw bytes can be joined to it afterwards.
  const std::string news = sjis("ニュース");
  // Rows hold whole files as bytes, because a lone 0x81 is not valid UTF-8 and could not pass
  // through sjis_file. In the third row the stray byte adds one column to the title: ニュース and the
  // byte fill 1 to 5, the channel is at 7, the days at 9 and the times at 17. Control characters
  // are shown as ^ and the character 0x40 higher, so 0x1b gives ^[ and 0x07 gives ^G.
  const struct {
    std::string chn, prg;
    std::vector<std::string> expected;
  } cases[] = {
      // The lead byte 0x81 before a space is a character of its own: the
      // times stand in column 14.
      {sjis_file(good_channels), "x\x81 1 ooooo-- 19:00-19:54\r\n;END\r\n",
       {"kiro.prg:1:14: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「19:00-19:54」"}},
      // Before a control character it is 〓, not a pair with its ^.
      {sjis_file(good_channels), news + " 1 ooooo-- 19:00\x81\x1b-19:54:00\r\n;END\r\n",
       {"kiro.prg:1:16: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「19:00〓^[-19:54:00」"}},
      {sjis_file(good_channels), news + "\x81 1 ooooo-- 19:00-19:54\r\n;END\r\n",
       {"kiro.prg:1:17: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「19:00-19:54」"}},
      // A control character in a title or a name reaches the terminal as it is.
      {sjis("1 総") + "\x1b" + sjis("合\r\n;END\r\n"), sjis_file(good_programmes),
       {"kiro.chn:1:4: 警告: 制御文字があります。そのまま端末に送られるので、一覧の表示が乱れることがあります: 「^[」"}},
      {sjis_file(good_channels), sjis("ニュ") + "\x07" + sjis("ース 1 ooooo-- 19:00:00-19:54:00\r\n;END\r\n"),
       {"kiro.prg:1:3: 警告: 制御文字があります。そのまま端末に送られるので、一覧の表示が乱れることがあります: 「^G」"}},
  };
  for (const auto& c : cases) {
    const report r = check_files(c.chn, c.prg);
    SCOPED_TRACE(r.lines.empty() ? "" : r.lines.back());
    EXPECT_EQ(diagnostics(r), c.expected);
  }
}

TEST(Check, SaysWhichFolderAndSumsUp) {
  // The second channel 1 gives the warning and the times without seconds give the error. The days
  // ooooo are two short as well, but a line with an error gets no warning for them, so the summary
  // counts one of each.
  const report r = check_files(sjis_file({"1 総合", "1 教育", ";END"}),
                               sjis_file({"ニュース 1 ooooo 19:00-19:54", ";END"}));
  // The folder line, two diagnostics and the summary. It is an ASSERT because front() and back()
  // need lines to read.
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines.front(), "確かめるフォルダ: ");
  EXPECT_EQ(r.lines.back(), "エラー 1 件、警告 1 件。kiro はこの時間割を読めません。");
}

TEST(Check, TheSampleWeekHasNothingToReport) {
  // The sample files are copied into a scratch folder by check_files, so the check reads copies
  // and the sample folder stays as it was.
  const report r = check_files(read_bytes(KIRO_SAMPLE_DIR "/kiro.chn"),
                               read_bytes(KIRO_SAMPLE_DIR "/kiro.prg"));
  EXPECT_EQ(diagnostics(r), std::vector<std::string>{});
  EXPECT_EQ(r.lines.back(), "エラー 0 件、警告 0 件。kiro はこの時間割を読めます。");
  EXPECT_EQ(r.status, 0);
}

TEST(Check, FilesThatDoNotOpenAreErrorsOfTheFile) {
  // With neither file present there are two errors and no note about channel numbers, since there
  // are no programmes whose numbers could be looked up.
  const report r = check_files(std::nullopt, std::nullopt);
  EXPECT_EQ(diagnostics(r), (std::vector<std::string>{
                                "kiro.chn: エラー: ファイルを開けません（ないか、フォルダです）",
                                "kiro.prg: エラー: ファイルを開けません（ないか、フォルダです）"}));
  EXPECT_EQ(r.status, 1);
}

TEST(Check, AFileTheUserMayNotReadIsSaidSoNotMissing) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file(good_channels));
  // kiro.prg has not been written, so on POSIX the chmod finds nothing and make_unreadable goes on
  // to its link. On Windows it returns false and the test is skipped.
  if (!make_unreadable(dir.prefix() + "kiro.prg")) GTEST_SKIP() << "no file here refuses reading";
  string_sink out;
  EXPECT_EQ(check_folder(dir.prefix(), out), 1);
  // A refused file must not be described as missing; the text looked for includes the newline, so
  // the message has to end there.
  EXPECT_NE(cp932_to_utf8(out.text).find(
                "kiro.prg: エラー: ファイルを読む許可がありません（ファイルの持ち主と読みこみの許可を確かめてください）\n"),
            std::string::npos)
      << cp932_to_utf8(out.text);
}

TEST(Check, PastTheCapItCountsWhatItDoesNotShow) {
  std::string chn;
  // Each x is an error of its own, one to a line, so problem number n stands on line n.
  for (int i = 0; i < 150; ++i) chn += "x\r\n";
  chn += "1 a\r\n1 b\r\n;END\r\n";
  const report r = check_files(chn, sjis_file(good_programmes));
  const std::vector<std::string> lines = diagnostics(r);
  // The capped list, the line that counts the rest, and the note on kiro.prg. The ASSERT guards
  // the fixed indexes below.
  ASSERT_EQ(lines.size(), max_reported_problems + 1 + 1);  // and the note on kiro.prg
  // Index 99 is the hundredth diagnostic and the last one shown.
  EXPECT_EQ(lines[99], "kiro.chn:100:1: エラー: チャンネル番号を数字で書きます: 「x」");
  // Of 151 problems 100 are shown, which leaves 50 errors and the one warning about the repeated
  // channel.
  EXPECT_EQ(lines[100],
            "kiro.chn: ほかにエラー 50 件、警告 1 件があります（1 つのファイルで表示するのは 100 件までです）");
  // The summary counts every problem, shown or not.
  EXPECT_EQ(r.lines.back(), "エラー 150 件、警告 1 件。kiro はこの時間割を読めません。");
}

TEST(Check, TooManyRecordsIsAnErrorOfItsFile) {
  std::string prg;
  // One record more than a list may hold, which is 32,767.
  for (int i = 0; i < 32768; ++i) prg += "a 1 ooooooo 19:00:00-19:54:00\n";
  const report r = check_files(sjis_file(good_channels), prg);
  // Every line after the first is the same programme again, up to the last, which is one too many.
  EXPECT_EQ(r.lines.back(), "エラー 1 件、警告 32766 件。kiro はこの時間割を読めません。");
  EXPECT_EQ(r.status, 1);
}

TEST(Check, TheFailureMessageIsReadyInShiftJis) {
  // The text is compared without conversion: it must already be in Shift_JIS, since one of the
  // failures it reports is that conversion does not work.
  EXPECT_EQ(check_texts().failed,
            sjis("文字コードを変換できないか、メモリが足りないため、確かめられません。\n"));
}

TEST(Check, ArgumentsGiveTheirStatus) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file(good_channels));
  dir.write("kiro.prg", sjis_file(good_programmes));
  const std::string folder = dir.path();
  // out_has and err_has are pieces to be found in each stream; an empty piece is found in any
  // text, so the row then leaves that stream to the last check in the loop. Status 1 with a
  // missing folder is a normal report on standard output, while 2 is for wrong arguments and goes
  // to standard error.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_has, err_has;
  } cases[] = {
      {{"--version"}, 0, "kiro-check 0.13\n", ""},
      {{"--help"}, 0, "使い方: kiro-check [オプション] [フォルダ]\n", ""},
      {{folder}, 0, "確かめるフォルダ: " + folder, ""},
      {{"--", folder}, 0, "確かめるフォルダ: " + folder, ""},
      {{folder + "/missing"}, 1, "kiro.chn: エラー", ""},
      {{"-x"}, 2, "", "kiro-check: 不明なオプションです: 「-x」\n使い方: kiro-check [オプション] [フォルダ]（詳しくは kiro-check --help）\n"},
      {{folder, "--verbose"}, 2, "", "kiro-check: 不明なオプションです: 「--verbose」"},
      {{folder, folder}, 2, "", "kiro-check: フォルダは 1 つだけ書きます: 「" + folder + "」"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    // The program's name comes first, as in a real argv, so the options start at index 1.
    std::vector<const char*> argv = {"kiro-check"};
    // The pointers refer to strings in the row, which stay in place while argv is used.
    for (const std::string& arg : c.args) argv.push_back(arg.c_str());
    string_sink out, err;
    EXPECT_EQ(run_check(static_cast<int>(argv.size()), argv.data(), out, err), c.status);
    const std::string out_text = cp932_to_utf8(out.text), err_text = cp932_to_utf8(err.text);
    // Only the text for standard output is compared with the system's line ends; the messages on
    // standard error are expected with LF.
    EXPECT_NE(out_text.find(with_system_line_ends(c.out_has)), std::string::npos) << out_text;
    EXPECT_NE(err_text.find(c.err_has), std::string::npos) << err_text;
    // The other stream must stay empty: with status 2 nothing may go to standard output, and
    // otherwise nothing to standard error.
    EXPECT_EQ(c.status == 2 ? out_text : err_text, "");
  }
}

TEST(Check, AReportThatCannotBeWrittenIsSaidOnStandardError) {
  temp_dir dir;
  dir.write("kiro.chn", sjis_file(good_channels));
  dir.write("kiro.prg", sjis_file(good_programmes));
  const std::string folder = dir.path();
  // A report, the help and the version each write to standard output, and each must notice that
  // the writing failed.
  for (const std::string& argument : {folder, std::string("--help"), std::string("--version")}) {
    SCOPED_TRACE(argument);
    const char* argv[] = {"kiro-check", argument.c_str()};
    failing_sink out;
    string_sink err;
    // The files are good and the options valid, so these calls would otherwise give 0; the 1 comes
    // from the failed output alone.
    EXPECT_EQ(run_check(2, argv, out, err), 1);
    // The whole text is compared, so the failure is reported once and with nothing beside it.
    EXPECT_EQ(cp932_to_utf8(err.text),
              "kiro-check: 結果を書き出せません（標準出力が閉じているか、ディスクがいっぱいです）\n");
  }
}

}  // namespace
