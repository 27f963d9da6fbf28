// Problem reports - the words of a timetable's problems, kept in one place as UTF-8.
#include "report/problem_report.h"

#include "platform/encoding.h"
#include "platform/shift_jis.h"
#include "platform/utf8.h"
#include "report/full_width.h"

namespace {

std::string count(std::size_t n) { return std::to_string(n); }

std::string sjis_of(std::string_view utf8) { return utf8_to_cp932(utf8); }

// "半角の 19:00:00 で書きます" for the full-width text a problem found.
std::string type_instead(const list_problem& problem, bool days = false) {
  return "半角の " + cp932_to_utf8(half_width_of(problem.found, days)) + " で書きます";
}

}  // namespace

std::string problem_text(const list_problem& problem) {
  const std::string earlier = count(problem.earlier_line);
  switch (problem.code) {
    case problem_code::file_missing:
      return "ファイルを開けません（ないか、フォルダです）";
    case problem_code::file_denied:
      return "ファイルを読む許可がありません（ファイルの持ち主と読みこみの許可を確かめてください）";
    case problem_code::file_unreadable:
      return "ファイルを読む途中で失敗しました（読みこみの誤りか、メモリが足りません）";
    case problem_code::file_too_large:
      return "ファイルが大きすぎます（「;END」の行まで 256 MiB までです）";
    case problem_code::too_many_records:
      return "行が多すぎます（32767 行まで）。この行から先は読めません";
    case problem_code::blank_line:
      return "空の行があります。行を消すか、中身を書きます";
    case problem_code::title_missing:
      return "行の初めに番組名を書きます（NUL 文字の前に何もありません）";
    case problem_code::number_missing:
      return "チャンネル番号を数字で書きます";
    case problem_code::number_out_of_range:
      return "数は -32768 から 32767 までで書きます";
    case problem_code::name_missing:
      return "チャンネル番号のあとにチャンネル名を書きます";
    case problem_code::days_missing:
      return "チャンネル番号のあとに曜日を月曜から 7 文字（例 ooooo--）で書きます";
    case problem_code::time_missing:
      return "曜日のあとに時刻を HH:MM:SS-HH:MM:SS の形で書きます";
    case problem_code::time_malformed:
      return "時刻は HH:MM:SS-HH:MM:SS の形で書きます";
    case problem_code::marker_missing:
      return "終わりの「;END」の行がありません。ファイルの終わりまでを読みます";
    case problem_code::channel_repeated:
      return "このチャンネル番号は " + earlier + " 行目にもあります。この行は使われません";
    case problem_code::name_has_more_words:
      return "チャンネル名は空白のない 1 語です。ここから後は表示されません";
    case problem_code::channel_undefined:
      return "このチャンネル番号は kiro.chn にありません。チャンネル名は「Undefined」と出ます";
    case problem_code::days_not_seven:
      return "曜日は月曜から日曜までの 7 文字で書きます。足りない曜日は放送なし、8 文字目から後は見ません";
    case problem_code::days_letter:
      return "曜日は放送する日を小文字の o、しない日を - で書きます。この文字の日は放送なしになります";
    case problem_code::days_none:
      return "曜日の 7 文字に小文字の o がありません。この番組は一覧に出ません";
    case problem_code::hour_negative:
      return "時は 0 から書きます。負の時では一覧の時刻と残り時間が正しく出ません";
    case problem_code::minute_or_second_out_of_range:
      return "分と秒は 00 から 59 までで書きます。一覧の時刻は 60 で割った余りで出て、残り時間は繰り上げて数えます";
    case problem_code::end_not_after_start:
      return "終わりが始まりと同じか前です。終わりの時刻を過ぎると一覧から消えます"
             "（夜中をまたぐ番組は 25:00:00 のように 24 時から後の時刻で書きます）";
    case problem_code::control_character:
      return "制御文字があります。そのまま端末に送られるので、一覧の表示が乱れることがあります";
    case problem_code::programme_repeated:
      return "この番組は " + earlier + " 行目と同じです。一覧に 2 回出ます";
    case problem_code::full_width_space_after_title:
      return "番組名とチャンネル番号の間の空白が全角です。kiro は全角の空白を区切りと見ません。"
             "半角の空白で書きます";
    case problem_code::full_width_space_before_times:
      return "曜日と時刻の間の空白が全角です。kiro は全角の空白を区切りと見ません。"
             "半角の空白で書きます";
    case problem_code::full_width_number:
      return "チャンネル番号が全角の数字です。" + type_instead(problem);
    case problem_code::full_width_time:
      return "時刻に全角の文字があります。" + type_instead(problem);
    case problem_code::full_width_marker:
      return "終わりの行が全角です。" + type_instead(problem);
    case problem_code::full_width_space_before_days:
      return "チャンネル番号と曜日の間の空白が全角です。kiro はこれを曜日の 2 日分と見るので、"
             "曜日が 2 日ずれます。半角の空白で書きます";
    case problem_code::full_width_days:
      return "曜日に全角の文字があります。kiro は全角の 1 文字を放送なしの 2 日分と見るので、"
             "曜日がずれます。" + type_instead(problem, true);
    case problem_code::full_width_space_before_name:
      return "チャンネル番号とチャンネル名の間の空白が全角です。kiro はこれを名前の一部と見て、"
             "名前の前に空白が出ます。半角の空白で書きます";
    case problem_code::full_width_after_times:
      return "時刻のすぐあとに全角の数字があります。kiro は時刻のあとを読まないので、"
             "この数字は時刻に入りません。" + type_instead(problem);
  }
  return "";
}

std::string_view level_word(problem_level level) {
  return level == problem_level::error ? "エラー" : "警告";
}

// A path as the terminal should show it. Paths are bytes; one that reads as
// UTF-8 beyond ASCII (a Linux name typed in a UTF-8 terminal, any name on
// Windows) is shown through Shift_JIS like every other text, one that does not
// is taken for Shift_JIS already.
std::string shown_path(std::string_view path) {
  bool wide = false;
  for (std::string_view rest = path; !rest.empty();) {
    char32_t code = 0;
    const std::size_t length = utf8_char(rest, code);
    if (length == 0) return std::string(path);
    wide = wide || length > 1;
    rest.remove_prefix(length);
  }
  return wide ? sjis_of(path) : std::string(path);
}

// Found text quoted from the file: a control character in it (ESC above all)
// would act on the terminal, so it is shown as ^ and a letter. A lead byte
// without its trail byte is shown as 〓, as a converting terminal shows it,
// rather than taking the byte after it (a ^, the 」) into a pair.
std::string quoted(std::string_view found) {
  std::string text = sjis_of("「");
  while (!found.empty()) {
    const std::size_t length = sjis_char_length(found);
    const auto byte = static_cast<unsigned char>(found[0]);
    if (byte < 0x20 || byte == 0x7f) {
      text += '^';
      text += static_cast<char>(byte ^ 0x40);
    } else if (length == 1 && is_sjis_lead(byte)) {
      text += sjis_of("〓");
    } else {
      text.append(found.substr(0, length));
    }
    found.remove_prefix(length);
  }
  return text + sjis_of("」");
}

// "FILE:LINE:COLUMN: 警告: what it means: 「found」", line and column left out
// where the problem has none.
std::string diagnostic(const std::string& file, const list_problem& problem) {
  std::string line = file;
  if (problem.line != 0) {
    line += ':' + std::to_string(problem.line);
    if (problem.column != 0) line += ':' + std::to_string(problem.column);
  }
  line += ": " + sjis_of(level_word(level_of(problem.code))) + ": " +
          sjis_of(problem_text(problem));
  if (!problem.found.empty()) line += ": " + quoted(problem.found);
  return line + '\n';
}
