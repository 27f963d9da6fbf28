#!/usr/bin/env bash
# kiro-import.exe under wine against the Linux build's kiro-import on the same
# guides: the real ones of the tests and a generated one of 4 MiB, whole, gzipped
# and on standard input,
# then into a folder that holds a pair already, must give the same kiro.chn,
# kiro.prg and backups byte for byte and the same summary; malformed ones must
# be refused by both, with the folder left as it was.
#   import_windows_parity.sh WINE_RUN KIRO_IMPORT_EXE LINUX_KIRO_IMPORT TEST_DATA
set -uo pipefail
wine_run=$(realpath "$1")
import_exe=$(realpath "$2")
linux_import=$(realpath "$3")
data=$(realpath "$4")
source "$(dirname "$0")/windows_e2e_common.sh"

mkdir -p "$work/program"
cp "$import_exe" "$work/program/kiro-import.exe"

# Runs both on GUIDE (a path under $work, or - with INPUT on standard input)
# into $work/linux and $work/windows; statuses in linux_status, windows_status,
# standard error in $work/linux.err and $work/windows.err (as UTF-8). The
# Windows C runtime reads TZ in its own form: JST-9 is Tokyo there.
both() {
  local input=$1
  shift
  (cd "$work" && TZ=Asia/Tokyo LC_ALL=C.UTF-8 "$linux_import" --from 2026-12-14 "$@" linux \
    < "$input" > /dev/null 2> linux.err)
  linux_status=$?
  (cd "$work" && TZ=JST-9 timeout 120 "$wine_run" "$work/program/kiro-import.exe" \
    --from 2026-12-14 "$@" windows < "$input" > /dev/null 2> windows.sjis)
  windows_status=$?
  iconv -f CP932 -t UTF-8 < "$work/windows.sjis" > "$work/windows.err"
}

fresh_folders() {
  rm -rf "$work/linux" "$work/windows"
  mkdir "$work/linux" "$work/windows"
}

same_files() {
  local what=$1 name
  for name in kiro.chn kiro.prg kiro.chn~ kiro.prg~; do
    if [ -e "$work/linux/$name" ] || [ -e "$work/windows/$name" ]; then
      cmp -s "$work/linux/$name" "$work/windows/$name" || fail "$what: $name differs"
    fi
  done
  [ "$(ls -A "$work/linux" | sort)" = "$(ls -A "$work/windows" | sort)" ] ||
    fail "$what: other files: linux $(ls -A "$work/linux"), windows $(ls -A "$work/windows")"
}

# The summary's first line counts what was read and written; the second names the folder.
same_summary() {
  local what=$1
  [ "$(head -n 1 "$work/linux.err")" = "$(head -n 1 "$work/windows.err" | tr -d '\r')" ] ||
    fail "$what: summary '$(head -n 1 "$work/linux.err")' on Linux, '$(head -n 1 "$work/windows.err")' on Windows"
}

# And a week of 4 MiB whose Japanese text puts a character across every 4 KiB
# of the file, cut at each place a 2-, 3- or 4-byte character can be cut.
mkdir "$work/generated"
python3 "$(dirname "$0")/large_guide.py" 4 > "$work/generated/large.xml" || fail "large_guide.py failed"
# The week in UTF-16, big-endian with a byte-order mark, and the large one
# little-endian (wine's XmlLite reads neither by itself).
utf16() {
  { printf "$1"; sed 's/encoding="UTF-8"/encoding="UTF-16"/' "$2" | iconv -f UTF-8 -t "$3"; } > "$4"
}
utf16 '\xfe\xff' "$data/import/week.xml" UTF-16BE "$work/generated/week-utf16be.xml"
utf16 '\xff\xfe' "$work/generated/large.xml" UTF-16LE "$work/generated/large-utf16le.xml"
guides=("$data/import/week.xml" "$data"/import/servers/*.xml "$work"/generated/*.xml)
[ "${#guides[@]}" -ge 8 ] || fail "the guides of the tests are not there: ${guides[*]}"
for guide in "${guides[@]}"; do
  name=$(basename "$guide")
  cp "$guide" "$work/$name"
  gzip -c "$guide" > "$work/$name.gz"
  for form in "$name" "$name.gz" -; do
    what="$name as $form"
    fresh_folders
    both "$work/$name" "$form"
    [ "$linux_status" = 0 ] && [ "$windows_status" = 0 ] ||
      fail "$what: exit status $linux_status on Linux, $windows_status on Windows ($(cat "$work/windows.err"))"
    same_files "$what"
    same_summary "$what"
  done
  # Again into the folders that now hold a pair: the numbers kept, the backups
  # made, and a temporary file that a killed import left removed.
  for folder in linux windows; do printf 'x' > "$work/$folder/.kiro.prg.Ab12Cd"; done
  both /dev/null "$name" --utf8
  [ "$linux_status" = 0 ] && [ "$windows_status" = 0 ] ||
    fail "$name again: exit status $linux_status on Linux, $windows_status on Windows ($(cat "$work/windows.err"))"
  [ -f "$work/windows/kiro.prg~" ] || fail "$name again: no kiro.prg~ on Windows"
  same_files "$name again"
  same_summary "$name again"
done

# A guide and a folder named in Japanese, ソ and 表 ending in byte 0x5C in
# Shift_JIS, the code page the arguments arrive in on Windows.
fresh_folders
mkdir -p "$work/ソ表"
cp "$data/import/week.xml" "$work/番組表ソ.xml"
(cd "$work" && TZ=JST-9 timeout 120 "$wine_run" "$work/program/kiro-import.exe" --from 2026-12-14 \
  番組表ソ.xml ソ表 > /dev/null 2> windows.sjis)
windows_status=$?
(cd "$work" && TZ=Asia/Tokyo LC_ALL=C.UTF-8 "$linux_import" --from 2026-12-14 番組表ソ.xml linux \
  > /dev/null 2> /dev/null)
[ "$windows_status" = 0 ] || fail "Japanese names: exit status $windows_status ($(iconv -f CP932 -t UTF-8 < "$work/windows.sjis"))"
cmp -s "$work/ソ表/kiro.prg" "$work/linux/kiro.prg" || fail "Japanese names: kiro.prg differs"
grep -qaF "$(printf '%s' 'ソ表\ に kiro.chn と kiro.prg を書きました。' | iconv -f UTF-8 -t CP932)" \
  "$work/windows.sjis" || fail "Japanese names: the summary says '$(iconv -f CP932 -t UTF-8 < "$work/windows.sjis")'"

# Names outside code page 932, which the arguments would lose there: folders
# José and Jose, guides café.xml and cafe.xml (another week), Hangul and an
# emoji, and --title Café. Each import writes its own folder, as on Linux.
sed 's/ニュース/ニュース別/' "$data/import/week.xml" > "$work/cafe.xml"
for name in café.xml 한국.xml 📺.xml; do cp "$data/import/week.xml" "$work/$name"; done
for run in "café.xml José" "cafe.xml Jose" "한국.xml 한국" "📺.xml 📺" "--title Café café.xml Café"; do
  read -ra words <<<"$run"
  folder=${words[-1]}
  rm -rf "$work/$folder" "$work/linux"
  mkdir "$work/$folder" "$work/linux"
  (cd "$work" && TZ=JST-9 timeout 120 "$wine_run" "$work/program/kiro-import.exe" --from 2026-12-14 \
    "${words[@]}" > /dev/null 2> windows.sjis)
  windows_status=$?
  (cd "$work" && TZ=Asia/Tokyo LC_ALL=C.UTF-8 "$linux_import" --from 2026-12-14 "${words[@]::${#words[@]}-1}" \
    linux > /dev/null 2> /dev/null)
  [ "$windows_status" = 0 ] || fail "$run: exit status $windows_status ($(iconv -f CP932 -t UTF-8 < "$work/windows.sjis"))"
  cmp -s "$work/$folder/kiro.prg" "$work/linux/kiro.prg" || fail "$run: kiro.prg in $folder differs from Linux's"
done
[ -z "$(ls -A "$work/Jose" | grep -v '^kiro\.\(chn\|prg\)$')" ] || fail "José: Jose holds $(ls -A "$work/Jose")"
grep -qaF "$(printf '%s' 'ニュース別' | iconv -f UTF-8 -t CP932)" "$work/Jose/kiro.prg" ||
  fail "cafe.xml: Jose/kiro.prg is not cafe.xml's"
grep -qaF "$(printf '%s' 'ニュース別' | iconv -f UTF-8 -t CP932)" "$work/José/kiro.prg" &&
  fail "café.xml: José/kiro.prg is cafe.xml's"
[ "$(grep -c . "$work/Café/kiro.prg")" -ge 2 ] || fail "--title Café: kiro.prg holds $(cat "$work/Café/kiro.prg")"

# Malformed guides: NAME, CONTENT (printf format), whether the words of the
# refusal are the same (expat and XmlLite stop at different columns of a
# token, so positions are not compared).
sjis_decl=$(printf '<?xml version="1.0" encoding="Shift_JIS"?><tv/>')
programme='<programme start="20261214190000 +0900" stop="20261214195400 +0900" channel="a"><title>x</title></programme>'
# A guide whose one title is what follows (printf format).
titled='<tv><programme start="20261214190000 +0900" channel="a"><title>'
dtd='<!DOCTYPE tv SYSTEM \"xmltv.dtd\">'
cases=(
  "empty||same"
  "cut|<?xml version=\"1.0\"?>\n<tv>\n $programme\n <programme start=\"2026121420|"
  "mismatched|<tv>\n <channel id=\"a\">\n</tv>\n|same"
  "attribute twice|<tv><channel id=\"a\" id=\"b\"/></tv>|same"
  "root not tv|<html><body/></html>|same"
  "two roots|<tv>$programme</tv><tv/>|"
  "text after the root|<tv>$programme</tv>junk|"
  "Shift_JIS declared|$sjis_decl|same"
  "no programmes|<tv><channel id=\"a\"/></tv>|same"
  "no usable start|<tv><programme start=\"bad\" channel=\"a\"/></tv>|same"
  "bytes not UTF-8|$titled\xe6\x99\xff</title></programme></tv>|same"
  "an overlong form|$titled\xc0\xaf</title></programme></tv>|same"
  "a surrogate in UTF-8|$titled\xed\xa0\x80</title></programme></tv>|same"
  "a control character|${titled}a\x01b</title></programme></tv>|same"
  "an undefined entity|${titled}a&nbsp;b</title></programme></tv>|same"
  "an undefined entity, a DTD named|$dtd${titled}a&nbsp;b</title></programme></tv>|same"
  "an undefined entity in an attribute|<tv><channel id=\"a&x;\"/></tv>|same"
  "&#0;|${titled}a&#0;b</title></programme></tv>|same"
  "&#x1;|${titled}a&#x1;b</title></programme></tv>|same"
  "&#xFFFE;|${titled}a&#xFFFE;b</title></programme></tv>|same"
  "a bare ampersand|${titled}a & b</title></programme></tv>|same"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what content words <<<"$entry"
  printf "$content" > "$work/bad.xml"
  fresh_folders
  for folder in linux windows; do
    sjis_file '1 前から' ';END' > "$work/$folder/kiro.chn"
    sjis_file '前から 1 ooooo-- 19:00:00-19:54:00' ';END' > "$work/$folder/kiro.prg"
  done
  cp "$work/linux/kiro.chn" "$work/old.chn"
  cp "$work/linux/kiro.prg" "$work/old.prg"
  both /dev/null bad.xml
  [ "$linux_status" = 1 ] && [ "$windows_status" = 1 ] ||
    fail "$what: exit status $linux_status on Linux, $windows_status on Windows, not 1 ($(cat "$work/windows.err"))"
  for folder in linux windows; do
    cmp -s "$work/$folder/kiro.chn" "$work/old.chn" && cmp -s "$work/$folder/kiro.prg" "$work/old.prg" &&
      [ "$(ls -A "$work/$folder" | wc -l)" = 2 ] || fail "$what: the $folder folder changed: $(ls -A "$work/$folder")"
  done
  grep -q '何も書いていません。' "$work/windows.err" || fail "$what: Windows says '$(cat "$work/windows.err")'"
  if [ -n "$words" ]; then
    unplaced() { sed 's/^\(bad\.xml\):[0-9]*:[0-9]*:/\1:/' "$1" | tr -d '\r'; }
    [ "$(unplaced "$work/linux.err")" = "$(unplaced "$work/windows.err")" ] ||
      fail "$what: '$(cat "$work/linux.err")' on Linux, '$(cat "$work/windows.err")' on Windows"
  fi
done

# Lines of the user's around the import's, in Shift_JIS with CR LF and in
# UTF-8 with a byte-order mark: both keep them where they were, byte for byte.
for form in sjis utf8; do
  fresh_folders
  for folder in linux windows; do
    if [ "$form" = sjis ]; then
      sjis_file '12 地元局' '1 総合 #kiro-import' ';END' 'メモ' > "$work/$folder/kiro.chn"
      sjis_file '祭り 12 -----o- 10:00:00-12:00:00' '古い 1 o------ 05:00:00-06:00:00 #kiro-import' \
        ';END' > "$work/$folder/kiro.prg"
    else
      printf '\xef\xbb\xbf12 地元局\r\n;END\r\n' > "$work/$folder/kiro.chn"
      printf '祭り 12 -----o- 10:00:00-12:00:00\n古い 1 o------ 05:00:00-06:00:00 #kiro-import\n;END\n' \
        > "$work/$folder/kiro.prg"
    fi
  done
  cp "$work/linux/kiro.prg" "$work/old.prg"
  both /dev/null week.xml
  [ "$linux_status" = 0 ] && [ "$windows_status" = 0 ] ||
    fail "own lines ($form): exit status $linux_status on Linux, $windows_status on Windows ($(cat "$work/windows.err"))"
  same_files "own lines ($form)"
  same_summary "own lines ($form)"
  [ "$(head -n 1 "$work/windows/kiro.prg")" = "$(head -n 1 "$work/old.prg")" ] ||
    fail "own lines ($form): the user's line is not first in kiro.prg on Windows"
done

# A gzip stream cut short, and a guide that is not there.
head -c 300 "$work/week.xml.gz" > "$work/cut.xml.gz"
for guide in cut.xml.gz missing.xml; do
  fresh_folders
  both /dev/null "$guide"
  [ "$linux_status" = 1 ] && [ "$windows_status" = 1 ] ||
    fail "$guide: exit status $linux_status on Linux, $windows_status on Windows, not 1"
  [ "$(tr -d '\r' < "$work/windows.err")" = "$(cat "$work/linux.err")" ] ||
    fail "$guide: '$(cat "$work/linux.err")' on Linux, '$(cat "$work/windows.err")' on Windows"
  [ -z "$(ls -A "$work/windows")" ] || fail "$guide: the Windows folder holds $(ls -A "$work/windows")"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "kiro-import.exe: the same files and refusals as on Linux"
