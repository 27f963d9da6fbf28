// kiro-import - every text the program writes, in one place.
//
// Kept here in UTF-8 for reading, each a whole sentence where it can be;
// say() turns a finished message into the Shift_JIS the console takes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/import_files.h"
#include "report/system_fault.h"

namespace import_text {

// Other messages state the same limits and must change with this text: bad_days repeats the 1 to
// 366 days, and bad_source the characters a source name may have. The pieces join with nothing
// between them, so each needs its own line end.
inline constexpr std::string_view help =
    "使い方: kiro-import [オプション] 番組表... [フォルダ]\n"
    "\n"
    "XMLTV の番組表から、kiro が読む時間割 kiro.chn と kiro.prg を作ります。\n"
    "番組表が - なら標準入力から読みます。gzip で圧縮したものも読めます。\n"
    "番組表をいくつか書けば、1 つの番組表として読みます（同じチャンネルは 1 つに\n"
    "まとめます）。最後の引数がフォルダなら、そこに書きます。書かないときは、\n"
    "コマンド kiro が読む時間割に書きます（PATH で見つかる kiro のフォルダ、\n"
    "なければ kiro-import のフォルダ）。\n"
    "書く行には、時刻やチャンネル名の後に印 #kiro-import を付けます。次の取りこみ\n"
    "では印のある行だけを書きかえ、印のない行（手で書いた行）はそのまま残します。\n"
    "\n"
    "  --channel ID     このチャンネルの番組だけにします（XMLTV の id か表示名。\n"
    "                   くり返せます）\n"
    "  --title 文字     番組名にこの文字を含む番組だけにします（全角と半角は同じと\n"
    "                   見ます。くり返せます）\n"
    "  --from YYYY-MM-DD\n"
    "                   この日からにします（既定: 今日）\n"
    "  --days 日数      何日分にするか（1 から 366。既定: 7）\n"
    "  --source 名前    書く行の印を「#kiro-import 名前」にし、その名前の行だけを\n"
    "                   書きかえます（地上波と BS のように、番組表ごとに名前を\n"
    "                   変えれば、ほかの名前の行は残ります。名前は英数字と - _ .）\n"
    "  --utf8           UTF-8 と LF で書きます（既定: Shift_JIS と CR LF）\n"
    "  --replace        印のない行も残さず、2 つのファイルを全部書きなおします\n"
    "  --quiet          まとめや注意を書かず、問題だけを書きます（cron 向け）\n"
    "  --help           この説明を書いて終わります\n"
    "  --version        バージョンを書いて終わります\n"
    "\n"
    "手で書いた行と ;END の後ろは、バイト単位でそのまま残します（そうできないときは\n"
    "わけを書いて、何も変えません）。\n"
    "\n"
    "終了状態: 0 書けた、1 番組表や今の時間割が読めないか、書きこめない\n"
    "（何も変えません）、2 使い方の誤り。\n";

// Repeats the first line of help, so a change to the arguments has to be made in both.
inline constexpr std::string_view usage_hint =
    "使い方: kiro-import [オプション] 番組表... [フォルダ]（詳しくは kiro-import --help）\n";

inline constexpr std::string_view prefix = "kiro-import: ";
// Messages that end in a colon and a space hold no {}: the argument at fault is put after them, as
// in "不明なオプションです: --foo".
inline constexpr std::string_view unknown_option = "不明なオプションです: ";
inline constexpr std::string_view needs_value = "値がありません: ";
inline constexpr std::string_view bad_date = "--from の日付が正しくありません（YYYY-MM-DD、たとえば 2026-12-14）: ";
inline constexpr std::string_view bad_days = "--days は 1 から 366 までの数です: ";
// Has no argument to show, so it closes with its own full stop and line end.
inline constexpr std::string_view no_guide = "番組表を指定してください。\n";
inline constexpr std::string_view bad_source =
    "--source の名前は 32 文字までの英数字と - _ . です: ";
inline constexpr std::string_view input_twice = "標準入力は一度しか読めません: ";
// A refusal is "WHERE: WHAT" and one of these two endings; {} stands for a
// value that fill() puts in, in order.
inline constexpr std::string_view nothing_written = "。何も書いていません。\n";
// Begins with the full stop that the refusals leave out: guide_file_empty followed by this reads
// "番組表のファイルが空です。何も変えていません。" A refusal that brought its own full stop would show two.
inline constexpr std::string_view nothing_changed = "。何も変えていません。\n";

inline constexpr std::string_view cannot_open_guide = "番組表を開けません（{}）";
inline constexpr std::string_view cannot_read_guide = "番組表を読みきれません（{}）";
inline constexpr std::string_view not_well_formed = "XML として正しくありません（{}）";
inline constexpr std::string_view not_xmltv = "XMLTV の番組表ではありません（いちばん外の要素が tv ではありません）";
inline constexpr std::string_view guide_too_large = "番組表が大きすぎます（{}）";
// The 1 MiB is max_markup_bytes of markup_cut.h written out by hand, so the two change together.
// "ここから" points at a place, so the line and column of too_long have to be shown before it.
inline constexpr std::string_view markup_too_long = "ここから始まるタグや注釈が 1 MiB をこえます";
// The limits in these refusals are plain digits and not a {}, so a changed limit does not reach
// the text by itself.
inline constexpr std::string_view too_many_guide_channels = "チャンネルが 65536 をこえます";
inline constexpr std::string_view too_many_guide_programmes = "選んだ日の番組が 100 万をこえます";
inline constexpr std::string_view too_much_guide_text = "残す番組名とチャンネル名が合わせて 32 MiB をこえます";
inline constexpr std::string_view too_deep = "要素の入れ子が 256 をこえます";
inline constexpr std::string_view no_guide_came_in =
    "番組表が届きませんでした（標準入力が空です。番組表を送るサーバーが止まっていませんか）";
inline constexpr std::string_view guide_file_empty = "番組表のファイルが空です";
inline constexpr std::string_view no_programmes = "番組がひとつもありません";
// fill() goes by order alone: the first and last chosen day, the number of days, then the first
// and last of the guide. Moving a {} within the sentence means moving its value in the call too.
inline constexpr std::string_view none_selected =
    "選んだ日と条件に合う番組がありません（選んだ日: {} から {} の {} 日、番組表の番組: {} から {}）";
inline constexpr std::string_view too_many_lines =
    "まとめても {} 行になり、kiro の読める 32767 行をこえます。--channel や --title でしぼってください";
// Numbers run out in build_timetable, which gives a new name neither the number of a kept channel
// line nor one that a kept programme line uses. That is why removing either sort of line can free
// a number.
inline constexpr std::string_view no_free_number =
    "番組表のチャンネル {} に付ける番号が残っていません（1 から 32767 はどれも、残す行が"
    "使っています）。使っていないチャンネルの行や番組の行を消すか、--channel でしぼるか、"
    "--replace で全部を書きなおしてください";
inline constexpr std::string_view too_many_channels =
    "{} チャンネルあり、kiro の読める 32767 をこえます。--channel でしぼってください";

inline constexpr std::string_view warning = "警告: ";
// build_timetable keeps an unmatched --channel text as it was typed, not in the folded form it
// compares, so the {} can show the user's own words.
inline constexpr std::string_view channel_unmatched = "このチャンネルは番組表にありません: {}\n";
inline constexpr std::string_view old_channels_unreadable =
    "読めないので、チャンネル番号は 1 から振りなおします。\n";

inline constexpr std::string_view cannot_write = "書けません（{}）";

// Has no full stop, so the clauses below, which begin with 、, can be added to it. Programmes kept
// and lines written differ: one title with the same channel, start and end from Monday to Friday
// is five programmes kept, but build_timetable merges them into one line of kiro.prg.
inline constexpr std::string_view summary =
    "チャンネル {}、読んだ番組 {}、残した番組 {}、書いた行 {}、〓にした文字 {}";
inline constexpr std::string_view summary_unusable = "、時刻が使えず外した番組 {}";
inline constexpr std::string_view summary_own = "、そのまま残した印のない行 {}";
inline constexpr std::string_view summary_marked = "、書きかえた印のある行 {}";
inline constexpr std::string_view summary_other_sources = "、そのまま残したほかの取りこみの行 {}";
// Counts airings and not lines: fit_to_kept adds one for each weekday of a guide line that a kept
// line already covers.
inline constexpr std::string_view summary_left_out = "、残した行と同じなので外した番組 {}";
inline constexpr std::string_view wrote = "{} に kiro.chn と kiro.prg を書きました。";
inline constexpr std::string_view kept_previous = "前のものは kiro.chn~ と kiro.prg~ に残しました。";

// Why the guide could not be read or the files written, in words of our own;
// what the system or a library says in its own words comes after where it is from.
inline constexpr std::string_view gzip_corrupt = "gzip のデータが壊れています";
inline constexpr std::string_view gzip_cut = "gzip のデータが途中で切れています";
inline constexpr std::string_view gzip_of_zlib = "zlib の説明: ";

// These reasons carry no full stop, so that one can stand inside another message's brackets:
// not_well_formed filled with xml_syntax reads "XML として正しくありません（構文の誤りです）".
inline constexpr std::string_view xml_no_memory = "読むためのメモリが足りません";
inline constexpr std::string_view xml_syntax = "構文の誤りです";
inline constexpr std::string_view xml_no_elements = "要素がないまま、または閉じないまま終わっています";
inline constexpr std::string_view xml_invalid_token = "XML に使えない文字か記号があります";
inline constexpr std::string_view xml_unclosed_token = "タグや参照が閉じないまま終わっています";
inline constexpr std::string_view xml_partial_char = "文字が途中で切れています";
inline constexpr std::string_view xml_tag_mismatch = "終わりのタグが始めのタグと合いません";
inline constexpr std::string_view xml_duplicate_attribute = "同じ属性が 2 度あります";
inline constexpr std::string_view xml_junk_after_root = "いちばん外の要素の後にも何かあります";
inline constexpr std::string_view xml_undefined_entity = "定義されていない実体参照です";
inline constexpr std::string_view xml_recursive_entity = "実体参照が自分を参照しています";
inline constexpr std::string_view xml_bad_char_ref = "文字参照が使えない文字を指しています";
inline constexpr std::string_view xml_unknown_encoding = "読めない文字コードです";
inline constexpr std::string_view xml_unknown_encoding_named = "読めない文字コード {} です";
// After a refusal for an encoding that iconv can convert: the command that
// does it, the declaration's name changed too, for a file and for a pipe.
inline constexpr std::string_view convert_guide =
    "UTF-8 に変えれば読めます（XML 宣言の {} も UTF-8 に変えます）:\n  {}\n";
// The first {} is the encoding's name, the second the command, which gets an indented line to
// itself. The text is closed with a line end, so neither of the two refusal endings can be joined
// to it.
inline constexpr std::string_view convert_piped =
    "UTF-8 に変えれば読めます（XML 宣言の {} も UTF-8 に変えます）。kiro-import の前に、"
    "パイプで次をはさんでください:\n  {}\n";
inline constexpr std::string_view xml_incorrect_encoding = "宣言した文字コードと中身が合いません";
inline constexpr std::string_view xml_unclosed_cdata = "CDATA セクションが閉じないまま終わっています";
inline constexpr std::string_view xml_bad_declaration = "XML 宣言が正しくありません";
inline constexpr std::string_view xml_amplification = "実体参照を展開すると大きくなりすぎます";
inline constexpr std::string_view xml_too_deep = "要素の入れ子が深すぎます";
// The [ ] is ordinary text here; fill() looks for {} and nothing else.
inline constexpr std::string_view xml_unsupported =
    "この XmlLite には読めない書き方です（wine の XmlLite は DOCTYPE の [ ] の中の宣言を読めません）";
inline constexpr std::string_view xml_bad_namespace =
    "名前の接頭辞（a:b の a）が宣言されていないか、使えないものです";
// After the parser's name (xml_parser_name).
inline constexpr std::string_view xml_reason_of_parser = " の説明: ";

inline constexpr std::string_view guide_no_memory = "メモリが足りないので番組表を読みきれません";
inline constexpr std::string_view no_usable_times =
    "番組表の開始時刻がどれも使えません（YYYYMMDDhhmmss と時差の形でないか、ない日付です）";
// A missing end alone does not make a programme unusable: build_timetable first borrows the next
// later start on the same channel. One that still has no end is, for example, a channel's last
// programme without a stop.
inline constexpr std::string_view no_usable_ends =
    "選んだ番組はどれも、始まりより後の終わりの時刻がありません";
inline constexpr std::string_view folder_busy =
    "ほかの kiro-import がこのフォルダに書いています。{} 秒待っても終わりません";
// What was meant is what render_timetable gathers in timetable_files::expected: the kept lines as
// they were read, with the import's lines between them.
inline constexpr std::string_view not_as_meant =
    "書いた {} を kiro の読みこみで確かめると、書こうとしたとおりに読めません";
inline constexpr std::string_view read_back_too_large = "書いた {} が kiro の読める 256 MiB をこえます";
// Takes the place of nothing_changed, which would be untrue once the exchange of the files has
// begun.
inline constexpr std::string_view not_undone =
    "kiro.chn と kiro.prg を入れかえる途中で書けなくなり（{}）、元にも戻せませんでした。"
    "フォルダの中を確かめてください。\n";
// After not_undone, a line for each file that still holds what a name of the pair held.
inline constexpr std::string_view not_undone_left =
    "  {} に、元の {} が残っています。次の kiro-import の前に、この名前を {} に戻してください。\n";
// The second and third {} are both the file's own name. fill() uses a value once, so the name has
// to be passed twice.
inline constexpr std::string_view not_undone_left_backup =
    "  {} に、元の {}（ひとつ前の組の控え）が残っています。次の kiro-import の前に、"
    "この名前を {} に戻してください。\n";
inline constexpr std::string_view note = "注意: ";
// The case where render_list sets set_kept: UTF-8 was asked for, but a kept line has bytes beyond
// ASCII in Shift_JIS. Kept lines of ASCII alone do not lead here, as they read the same in both
// sets.
inline constexpr std::string_view set_kept_sjis =
    "{} は印のない行が Shift_JIS なので、その行を変えないよう Shift_JIS のまま書きました"
    "（--replace なら全部を UTF-8 で書きなおします）。\n";
inline constexpr std::string_view set_kept_utf8 =
    "{} は印のない行が UTF-8 なので、その行を変えないよう UTF-8 のまま書きました"
    "（--replace なら全部を Shift_JIS で書きなおします）。\n";
inline constexpr std::string_view no_mark_yet =
    "前の kiro.chn と kiro.prg には印 #kiro-import のある行がないので、どの行も手で書いた行と"
    "見て残しました。前の kiro-import が書いた行なら、一度 --replace を付けて取りこみなおして"
    "ください。\n";
inline constexpr std::string_view sample_replaced =
    "kiro.chn と kiro.prg は配布したままの例の 1 週間だったので、残さずに全部を書きなおしました"
    "（例は kiro.chn~ と kiro.prg~ に残しました）。\n";
inline constexpr std::string_view kept_unreadable =
    "kiro が読めない行です。印のない行はそのまま残すので、このままでは書けません"
    "（kiro-check で確かめて直すか、--replace で全部を書きなおします）";
// The first {} is the import's line that causes the misreading (misread_line); the other three are
// the file's name, passed three times. Without a full stop, like the other refusals.
inline constexpr std::string_view misread_kept =
    "印のない行が Shift_JIS ですが、取りこむ行「{}」を Shift_JIS で書き足すと、kiro はファイル"
    "全体を UTF-8 と読みちがえます。UTF-8 で書きなおすと印のない行のバイトが変わるので書きません。"
    "先に {} を UTF-8 にする（そのフォルダで iconv -f CP932 -t UTF-8 {} > {}.utf8 として、"
    "元の名前に戻す）か、--channel や --title でこの行を外すか、--replace で全部を書きなおして"
    "ください";
// Unlike misread_kept, this is for a file with no kept bytes that fix the character set, so
// render_list may convert the whole of it.
inline constexpr std::string_view written_as_utf8 =
    "{} は Shift_JIS のままだと kiro が UTF-8 と読みちがえるので、UTF-8（BOM つき）で書きました。\n";

// For a failure that leaves no room for anything but these: kept in Shift_JIS
// as they go out, so writing them converts and allocates nothing.
// メモリが足りないか、文字コードを変換できないため、続けられません。
inline constexpr std::string_view failed_sjis =
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xc8\x82\xa2\x82\xa9\x81" "A\x95\xb6\x8e\x9a\x83R\x81[\x83h\x82\xf0\x95\xcf\x8a\xb7\x82\xc5\x82\xab\x82\xc8\x82\xa2\x82\xbd\x82\xdf\x81" "A\x91\xb1\x82\xaf\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1\x81" "B";
// kiro.chn と kiro.prg は変えていません。
inline constexpr std::string_view nothing_changed_sjis =
    "kiro.chn \x82\xc6 kiro.prg \x82\xcd\x95\xcf\x82\xa6\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B\n";

// `pattern` with each {} replaced by the next of `values`.
inline std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  // Traced with the pattern "{} から {}" and the values "1" and "7": the first round appends "1",
  // the second " から " and "7", and the third finds no slot, appends the empty rest and returns "1
  // から 7".
  std::string out;
  auto value = values.begin();
  for (std::size_t at = 0;;) {
    const std::size_t slot = pattern.find("{}", at);
    // Too few values leave the remaining {} in the text as they are, and values beyond the last
    // slot are ignored; neither is reported.
    if (slot == std::string_view::npos || value == values.end()) {
      out.append(pattern.substr(at));
      return out;
    }
    out.append(pattern.substr(at, slot - at)).append(*value++);
    // The search goes on in the pattern and never in `out`, so a {} inside a value, such as a
    // programme title, is copied and not filled.
    at = slot + 2;
  }
}

// The words for a system's failure (every companion's).
inline std::string fault_words(const io_error& error) { return system_fault_words(error); }


}  // namespace import_text
