// kiro-ics - the words it writes.
#include "ics/messages.h"

namespace {

// The word for the value each option takes. The option names must match the ones run_ics hands to
// run.arguments.
constexpr value_name value_names[] = {{"--alarm", "分"}, {"--from", "日付"}, {"-o", "ファイル名"}};

// The help states the range of --alarm and the default of --from, so it has to change along with
// parse_minutes and run_ics.
constexpr companion_texts texts{
    .program = "kiro-ics",
    .help = "使い方: kiro-ics [オプション] [フォルダ]\n"
            "\n"
            "kiro の時間割の番組を、毎週くり返す予定として iCalendar（RFC 5545）の\n"
            "カレンダーに書き出します。スマートフォンやパソコンのカレンダーに取りこめば、\n"
            "番組の前に知らせてくれます。時刻はこのコンピューターのタイムゾーン（TZ）で\n"
            "書きます。時間割を直したら、もう一度書き出して取りこめば、変わらない番組は\n"
            "そのままです。フォルダを書かないときは、コマンド kiro が読む時間割を使います\n"
            "（PATH で見つかる kiro のフォルダ、なければ kiro-ics のフォルダ）。\n"
            "\n"
            "  --alarm N          番組が始まる N 分前に知らせます（0 から 10080）\n"
            "  --from YYYY-MM-DD  この日から後の放送を書きます（既定: 今日）\n"
            "  -o ファイル        標準出力でなく、このファイルに書きます（まるごと置き換え、\n"
            "                     前に書き出したファイルなら、消した番組や変えた番組の\n"
            "                     古い予定を取り消しとして書きます）\n"
            "  --help             この説明を書いて終わります\n"
            "  --version          バージョンを書いて終わります\n"
            "\n"
            "終了状態: 0 書き出した、1 kiro が時間割を読めないか、ファイルに書けない、\n"
            "2 使い方の誤り。\n",
    .usage = "使い方: kiro-ics [オプション] [フォルダ]（詳しくは kiro-ics --help）\n",
    .output_failed = "標準出力に書きこめません。\n",
    .value_names = value_names};

}  // namespace

// The reference stays good for the whole run, as `texts` is a constant at namespace scope.
const companion_texts& ics_texts() { return texts; }

// Repeats the limits that parse_minutes checks; change both together.
std::string_view alarm_minutes_text() { return "分は 0 から 10080 までの数で書きます"; }

std::string calendar_name_text() { return "kiro の時間割"; }

// Has no line end of its own: run_ics adds a colon, the quoted setting and the newline.
std::string unknown_zone_text() {
  return "kiro-ics: 警告: TZ のタイムゾーンがこのシステムにないので、UTC の時刻で書き出します"
         "（名前を確かめてください。例: Asia/Tokyo）";
}
