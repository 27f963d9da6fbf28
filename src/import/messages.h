// kiro-import - every text the program writes, in one place.
//
// Kept here in UTF-8 for reading; say() turns a finished message into the
// Shift_JIS the console takes. Pieces in {braces} stand for what follows them.
#pragma once

#include <string_view>

#include "kiro_version.h"

namespace import_text {

inline constexpr std::string_view version = "kiro-import " KIRO_VERSION "\n";

inline constexpr std::string_view help =
    "使い方: kiro-import [オプション] 番組表 [フォルダ]\n"
    "\n"
    "XMLTV の番組表から、kiro が読む時間割 kiro.chn と kiro.prg を作ります。\n"
    "番組表が - なら標準入力から読みます。gzip で圧縮したものも読めます。\n"
    "フォルダを書かないときは、コマンド kiro が読む時間割に書きます（PATH で\n"
    "見つかる kiro のフォルダ、なければ kiro-import のフォルダ）。\n"
    "\n"
    "  --channel ID     このチャンネルの番組だけにします（XMLTV の id か表示名。\n"
    "                   くり返せます）\n"
    "  --title 文字     番組名にこの文字を含む番組だけにします（全角と半角は同じと\n"
    "                   見ます。くり返せます）\n"
    "  --from 年-月-日  この日からにします（既定: 今日）\n"
    "  --days 日数      何日分にするか（1 から 366。既定: 7）\n"
    "  --utf8           UTF-8 と LF で書きます（既定: Shift_JIS と CR LF）\n"
    "  --help           この説明を書いて終わります\n"
    "  --version        版を書いて終わります\n"
    "\n"
    "終了状態: 0 書けた、1 番組表が読めないか書きこめない（何も変えません）、\n"
    "2 使い方の誤り。\n";

inline constexpr std::string_view usage_hint =
    "使い方: kiro-import [オプション] 番組表 [フォルダ]（詳しくは kiro-import --help）\n";

inline constexpr std::string_view prefix = "kiro-import: ";
inline constexpr std::string_view unknown_option = "知らないオプションです: ";
inline constexpr std::string_view needs_value = "値がありません: ";
inline constexpr std::string_view bad_date = "--from の日付が正しくありません（年-月-日、たとえば 2026-12-14）: ";
inline constexpr std::string_view bad_days = "--days は 1 から 366 までの数です: ";
inline constexpr std::string_view no_guide = "番組表を指定してください。\n";
inline constexpr std::string_view too_many_arguments = "引数が多すぎます: ";

inline constexpr std::string_view cannot_open_guide = "番組表を開けません";
inline constexpr std::string_view cannot_read_guide = "番組表を読みきれません";
inline constexpr std::string_view not_well_formed = "XML として正しくありません";
inline constexpr std::string_view not_xmltv = "XMLTV の番組表ではありません（いちばん外の要素が tv ではありません）";
inline constexpr std::string_view no_programmes = "番組がひとつもありません";
inline constexpr std::string_view none_selected = "選んだ日と条件に合う番組がありません";
inline constexpr std::string_view too_many_lines_before = "まとめても ";
inline constexpr std::string_view too_many_lines_after =
    " 行になり、kiro の読める 32767 行をこえます。--channel や --title でしぼってください";
inline constexpr std::string_view too_many_channels_after =
    " チャンネルあり、kiro の読める 32767 をこえます。--channel でしぼってください";
inline constexpr std::string_view nothing_written = "。何も書いていません。\n";

inline constexpr std::string_view warning = "警告: ";
inline constexpr std::string_view channel_unmatched = "このチャンネルは番組表にありません: ";
inline constexpr std::string_view old_channels_lost =
    "読んでいる間に短くなりました。何も書いていません\n";
inline constexpr std::string_view old_channels_unreadable =
    "読めないので、チャンネル番号は 1 から振りなおします。\n";

inline constexpr std::string_view cannot_write = "書けません";
inline constexpr std::string_view nothing_changed = "。何も変えていません。\n";

inline constexpr std::string_view summary_channels = "チャンネル ";
inline constexpr std::string_view summary_read = "、読んだ番組 ";
inline constexpr std::string_view summary_kept = "、残した番組 ";
inline constexpr std::string_view summary_lines = "、書いた行 ";
inline constexpr std::string_view summary_replaced = "、〓にした文字 ";
inline constexpr std::string_view summary_unusable = "、時刻が使えず外した番組 ";
inline constexpr std::string_view wrote = " に kiro.chn と kiro.prg を書きました。";
inline constexpr std::string_view kept_previous = "前のものは kiro.chn~ と kiro.prg~ に残しました。";

}  // namespace import_text
