// kiro-week - the words it writes.
#include "week/messages.h"

namespace {

// These are the two options run_week declares as taking a value, so a new option of that kind
// needs its entry here as well as there.
constexpr value_name value_names[] = {{"--from", "日付"}, {"-o", "ファイル名"}};

// Designated initialisers must follow the order in which companion_texts declares its members, or
// this doesn't compile.
constexpr companion_texts texts{
    .program = "kiro-week",
    .help = "使い方: kiro-week [オプション] [フォルダ]\n"
            "\n"
            "kiro の時間割の 1 週間を、テレビの番組表のような 1 枚の HTML ページに\n"
            "書き出します。7 日を横に並べ、4:30 から翌朝 4:30 までを上から下へ、番組を\n"
            "長さの分のわくでかきます。深夜の番組は kiro と同じく前の日の夜に入ります。\n"
            "ブラウザーで開くと、今の時刻の線と、kiro と同じ赤（放送中）と水色（これから）の\n"
            "残り時間が毎秒動きます。ページはそれだけで完結していて、ネットから何も\n"
            "読みこみません。フォルダを書かないときは、コマンド kiro が読む時間割を使います\n"
            "（PATH で見つかる kiro のフォルダ、なければ kiro-week のフォルダ）。\n"
            "\n"
            "  --from YYYY-MM-DD  この日から 7 日を書きます（既定: 今日）\n"
            "  -o ファイル        標準出力でなく、このファイルに書きます（まるごと置き換え）\n"
            "  --help             この説明を書いて終わります\n"
            "  --version          バージョンを書いて終わります\n"
            "\n"
            "終了状態: 0 書き出した、1 kiro が時間割を読めないか、ファイルに書けない、\n"
            "2 使い方の誤り。\n",
    .usage = "使い方: kiro-week [オプション] [フォルダ]（詳しくは kiro-week --help）\n",
    .output_failed = "標準出力に書きこめません。\n",
    .value_names = value_names};

}  // namespace

// The reference stays valid for the whole run, since texts has static storage, and callers share
// the one object.
const companion_texts& week_texts() { return texts; }
