// kiro-check - the words of its report.
#include "check/messages.h"

#include "kiro_version.h"

namespace {

std::string count(std::size_t n) { return std::to_string(n); }

}  // namespace

std::string problem_text(const list_problem& problem) {
  const std::string earlier = count(problem.earlier_line);
  switch (problem.code) {
    case problem_code::file_missing:
      return "ファイルを開けません（ないか、フォルダです）";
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
    case problem_code::programme_repeated:
      return "この番組は " + earlier + " 行目と同じです。一覧に 2 回出ます";
  }
  return "";
}

std::string_view level_word(problem_level level) {
  return level == problem_level::error ? "エラー" : "警告";
}

std::string_view note_word() { return "注意"; }

std::string folder_label() { return "確かめるフォルダ: "; }

std::string channels_unchecked_line() {
  return "kiro.chn を読めないので、チャンネル番号が kiro.chn にあるかは確かめていません";
}

std::string more_problems_line(std::size_t errors, std::size_t warnings) {
  return "ほかにエラー " + count(errors) + " 件、警告 " + count(warnings) +
         " 件があります（1 つのファイルで表示するのは " + count(max_reported_problems) +
         " 件までです）";
}

std::string summary_line(std::size_t errors, std::size_t warnings) {
  std::string line = "エラー " + count(errors) + " 件、警告 " + count(warnings) + " 件。";
  return line + (errors == 0 ? "kiro はこの時間割を読めます。" : "kiro はこの時間割を読めません。");
}

std::string help_text() {
  return "使い方: kiro-check [フォルダ]\n"
         "\n"
         "kiro の時間割 kiro.chn と kiro.prg を確かめ、kiro が読めない行（エラー）と、\n"
         "読めても思ったとおりに一覧に出ない行（警告）を、ファイル名:行:桁: の形で\n"
         "すべて書き出します。\n"
         "フォルダを書かないときは、コマンド kiro が読む時間割を確かめます（PATH で\n"
         "見つかる kiro のフォルダ、なければ kiro-check のフォルダ）。\n"
         "\n"
         "  --help     この説明を書いて終わります\n"
         "  --version  版を書いて終わります\n"
         "\n"
         "終了状態: 0 kiro が両方のファイルを読める（警告があっても）、1 読めない、\n"
         "2 使い方の誤り。\n";
}

std::string version_text() { return "kiro-check (KIRO.EXE) Ver " KIRO_VERSION "\n"; }

std::string usage_error_text(bool extra_argument) {
  return extra_argument ? "kiro-check: フォルダは 1 つだけ書きます"
                        : "kiro-check: 知らないオプションです";
}

std::string usage_text() { return "使い方: kiro-check [フォルダ]（詳しくは kiro-check --help）\n"; }

std::string no_folder_text() {
  return "kiro-check: 確かめるフォルダが見つかりません。フォルダを書いてください\n";
}

std::string_view check_failed_message() {
  // kiro-check: 文字コードを変換できないか、メモリが足りないため、確かめられません。
  return "kiro-check: "
         "\x95\xb6\x8e\x9a\x83\x52\x81\x5b\x83\x68\x82\xf0\x95\xcf\x8a\xb7\x82\xc5\x82\xab\x82\xc8"
         "\x82\xa2\x82\xa9\x81\x41\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xc8\x82\xa2"
         "\x82\xbd\x82\xdf\x81\x41\x8a\x6d\x82\xa9\x82\xdf\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1"
         "\x81\x42\n";
}
