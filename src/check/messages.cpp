// kiro-check - the words of its report.
#include "check/messages.h"

namespace {

// Supplies the words of kiro-check's report and command line. The line functions return UTF-8
// strings built anew on each call, with counts in plain decimal, while the fixed command-line
// messages sit in one constant table that check_texts hands out by reference.
std::string count(std::size_t n) { return std::to_string(n); }

}  // namespace

std::string_view note_word() { return "注意"; }

std::string folder_label() { return "確かめるフォルダ: "; }

std::string channels_unchecked_line() {
  return "kiro.chn を読めないので、チャンネル番号が kiro.chn にあるかは確かめていません";
}

// Both counts are of problems left out of the listing. The limit is printed from
// max_reported_problems itself, so the sentence stays true when that constant changes.
std::string more_problems_line(std::size_t errors, std::size_t warnings) {
  return "ほかにエラー " + count(errors) + " 件、警告 " + count(warnings) +
         " 件があります（1 つのファイルで表示するのは " + count(max_reported_problems) +
         " 件までです）";
}

std::string summary_line(std::size_t errors, std::size_t warnings) {
  std::string line = "エラー " + count(errors) + " 件、警告 " + count(warnings) + " 件。";
  // Errors alone choose the verdict: 0 errors and 3 warnings still says the timetable can be read.
  return line + (errors == 0 ? "kiro はこの時間割を読めます。" : "kiro はこの時間割を読めません。");
}

namespace {

// Messages that companion_run::said prints leave out the program name, because said puts
// "kiro-check: " before them. Fields not set here fall back to the entry's standard wording. The
// bytes of .failed are passed on without utf8_to_cp932, unlike the UTF-8 fields.
constexpr companion_texts texts{
    .program = "kiro-check",
    .help = "使い方: kiro-check [オプション] [フォルダ]\n"
            "\n"
            "kiro の時間割 kiro.chn と kiro.prg を確かめ、kiro が読めない行（エラー）と、\n"
            "読めても思ったとおりに一覧に出ない行（警告）を、ファイル名:行:桁: の形で\n"
            "すべて書き出します。\n"
            "フォルダを書かないときは、コマンド kiro が読む時間割を使います（PATH で\n"
            "見つかる kiro のフォルダ、なければ kiro-check のフォルダ）。\n"
            "\n"
            "  --help     この説明を書いて終わります\n"
            "  --version  バージョンを書いて終わります\n"
            "\n"
            "終了状態: 0 kiro が両方のファイルを読める（警告があっても）、1 読めない、\n"
            "2 使い方の誤り。\n",
    .usage = "使い方: kiro-check [オプション] [フォルダ]（詳しくは kiro-check --help）\n",
    .no_folder = "確かめるフォルダが見つかりません。フォルダを書いてください\n",
    // The report did not reach standard output.
    .output_failed = "結果を書き出せません（標準出力が閉じているか、ディスクがいっぱいです）\n",
    // 文字コードを変換できないか、メモリが足りないため、確かめられません。
    .failed = "\x95\xb6\x8e\x9a\x83\x52\x81\x5b\x83\x68\x82\xf0\x95\xcf\x8a\xb7\x82\xc5\x82\xab\x82\xc8"
              "\x82\xa2\x82\xa9\x81\x41\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xc8\x82\xa2"
              "\x82\xbd\x82\xdf\x81\x41\x8a\x6d\x82\xa9\x82\xdf\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1"
              "\x81\x42\n"};

}  // namespace

const companion_texts& check_texts() { return texts; }
