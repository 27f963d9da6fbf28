// kiro-next - the words of its lines and messages.
#include "next/messages.h"

// Supplies the Japanese wording of kiro-next as UTF-8: status_line and the reminder lines convert
// these words to Shift_JIS before joining them to titles, while the help and error texts go to
// run_companion as one table.
std::string on_air_word() { return "放送中"; }
std::string time_left_word() { return "残り"; }
std::string next_word() { return "次"; }
std::string time_to_start_word() { return "あと"; }
// Brings its own spaces, as status_line adds none around it; used only when both halves of the
// line are present.
std::string part_separator() { return " ／ "; }
std::string nothing_left_line() { return "今日はもう番組がありません"; }

namespace {

// The names must match the options run_next declares as taking a value.
constexpr value_name value_names[] = {{"--within", "分"}, {"--at", "時刻"}};

// `failed` is already in Shift_JIS bytes, unlike its neighbours, because it also reports that
// conversion failed. Status 2 stays apart from the 1 that means nothing starts within N minutes.
constexpr companion_texts texts{
    .program = "kiro-next",
    .help = "使い方: kiro-next [オプション] [フォルダ]\n"
            "\n"
            "いま放送中の番組（残り時間）と次に始まる番組（始まるまでの時間）を、\n"
            "ステータスバーに出せる 1 行で書きます。番組は kiro と同じ時間割、同じ時刻、\n"
            "同じ決まりで選ぶので、kiro の一覧と食い違いません。\n"
            "フォルダを書かないときは、コマンド kiro が読む時間割を使います（PATH で\n"
            "見つかる kiro のフォルダ、なければ kiro-next のフォルダ）。\n"
            "\n"
            "  --within N   これから N 分以内に始まる番組を、1 行に 1 つずつ書きます\n"
            "               （放送中の番組と、ちょうどいま始まる番組は入りません）\n"
            "  --json       状態の行、一覧の全体、番組ごとの時刻を JSON で 1 行に書きます\n"
            "  --at 時刻    いまではなくその時刻（YYYY-MM-DDTHH:MM:SS、または今日の HH:MM）\n"
            "               について答えます\n"
            "  --help       この説明を書いて終わります\n"
            "  --version    バージョンを書いて終わります\n"
            "\n"
            "終了状態: 0 書いた（--within では始まる番組があった）、1 --within で始まる\n"
            "番組がない、2 使い方の誤りか、kiro が読めない時間割、そのほかの失敗。\n",
    .usage = "使い方: kiro-next [オプション] [フォルダ]（詳しくは kiro-next --help）\n",
    .unreadable = "kiro はこの時間割を読めません。kiro-check ですべての問題を確かめられます\n",
    // 文字コードを変換できないか、メモリが足りないため、番組を調べられません。
    .failed = "\x95\xb6\x8e\x9a\x83\x52\x81\x5b\x83\x68\x82\xf0\x95\xcf\x8a\xb7\x82\xc5\x82\xab\x82\xc8"
              "\x82\xa2\x82\xa9\x81\x41\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xc8\x82\xa2"
              "\x82\xbd\x82\xdf\x81\x41\x94\xd4\x91\x67\x82\xf0\x92\xb2\x82\xd7\x82\xe7\x82\xea\x82\xdc"
              "\x82\xb9\x82\xf1\x81\x42\n",
    .failure_status = 2,
    .value_names = value_names};

}  // namespace

const companion_texts& next_texts() { return texts; }

// The limits repeat those in minutes_of: 0 and 1441 are refused, 0060 is 60.
std::string_view within_minutes_text() { return "分は 1 から 1440 までの数で書きます"; }

std::string_view at_time_text() { return "時刻は YYYY-MM-DDTHH:MM:SS か HH:MM の形で書きます"; }
