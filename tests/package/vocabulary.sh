#!/usr/bin/env bash
# The words the programs use, one for each thing: no page, help, message or guide in
# Japanese says a thing by a word DEVELOPERS.md ("One vocabulary") retired for it.
# Run as: tests/package/vocabulary.sh SOURCE-FOLDER
set -uo pipefail
cd "$1" || exit 2

# The Japanese a user reads: the pages, the zip's guide, the README, and the UTF-8
# texts of the companions (help and messages).
files=(*.1 ja/*.1 packaging/windows/README-ja.txt packaging/windows/README.txt README.md
       src/*/messages.* src/report/*.cpp src/companion/*.cpp)

# retired word (an extended regular expression) | the word to use instead
retired=(
  '時間帯|タイムゾーン (時間帯 reads as a time slot)'
  '終了ステータス|終了状態'
  '引数の誤り|使い方の誤り'
  'コマンドラインの誤り|使い方の誤り'
  'コマンド行の誤り|使い方の誤り'
  'コマンドの書き方の誤り|使い方の誤り'
  '知らないオプション|不明なオプション'
  '版を書|バージョンを書 (版 is an edition, as in Windows 版)'
  '[a-z] 版」|「NAME バージョン」'
  '版は|バージョンは'
  '分 分以内|N 分以内 (--within N)'
  'within 分|--within N'
  '置きかえ|置き換え'
  '[^見]つけ|付け'
  '一杯|いっぱい'
  '[0-9] けた|桁'
  '曜日.{0,4}印|印と見ない|「同時」.{0,2}印|曜日の文字 o, - (印 is for #kiro-import)'
  '年-月-日|YYYY-MM-DD'
  'kiro の番組表|kiro の一覧 (番組表 is the XMLTV guide)'
  '桁の文字の途中|2 桁の文字: 2 桁分の幅の文字'
  '欄のそろわない|桁のそろわない'
  '誰も書かなくて|(reworded)'
  '書きこみのために押さえ|(reworded: 書きこみ中のロック)'
  '開けません（ありません）|ありません'
)

failed=0
for entry in "${retired[@]}"; do
  word=${entry%%|*}
  instead=${entry#*|}
  if found=$(grep -nE -- "$word" "${files[@]}" 2>/dev/null); then
    echo "retired word /$word/ (use: $instead):"
    echo "$found"
    failed=1
  fi
done
exit $failed
