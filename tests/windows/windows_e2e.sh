#!/usr/bin/env bash
# End-to-end tests of kiro.exe under wine, in folders of its own. None depends
# on the time of day: the listing case checks the shape of the clock fields.
#   windows_e2e.sh WINE_RUN KIRO_EXE
set -uo pipefail
wine_run=$(realpath "$1")
kiro_exe=$(realpath "$2")
source "$(dirname "$0")/windows_e2e_common.sh"

rule=$(printf '＝%.0s' {1..39})
banner_utf8() {
  printf '\n%s\n%19s%s\n%15s%s\n%s\n\n' "$rule" '' 'テレビ番組スケジューラ KIRO.EXE Ver 0.13' \
    '' 'Copyright (C) 1995-2026 kiro 開発チーム' "$rule"
}
banner_utf8 | iconv -f UTF-8 -t CP932 > "$work/banner"

# A copy of kiro.exe in FOLDER (under the scratch folder), named $program,
# with copies of the files CHN and PRG beside it ("-": none).
program=kiro.exe
install() {
  local folder="$work/$1" chn=$2 prg=$3
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$kiro_exe" "$folder/$program"
  rm -f "$folder/kiro.chn" "$folder/kiro.prg"
  [ "$chn" = - ] || cp "$chn" "$folder/kiro.chn"
  [ "$prg" = - ] || cp "$prg" "$folder/kiro.prg"
}

# Runs kiro.exe of FOLDER from the folder CWD with ARGS; sets status and
# leaves the output in $work/out and $work/err.
run() {
  local folder="$work/$1" cwd="$work/$2"
  shift 2
  mkdir -p "$cwd"
  (cd "$cwd" && timeout 120 "$wine_run" "$folder/$program" "$@" > "$work/out" 2> "$work/err")
  status=$?
}

good_chn=$work/good.chn good_prg=$work/good.prg
sjis_file '1 総合' ';END' > "$good_chn"
sjis_file 'ニュース 1 ooooo-- 19:00:00-19:54:00' ';END' > "$good_prg"
sjis_file '1 総合' '5' ';END' > "$work/nameless.chn"
sjis_file 'ニュース 1 ooooo-- 19:00-19:54' ';END' > "$work/no_seconds.prg"

# Each failure: the banner, its one message, status 1.
failure_case() {
  local what=$1 chn=$2 prg=$3 message=$4
  install fails "$chn" "$prg"
  run fails elsewhere
  cmp -s "$work/banner" "$work/out" || fail "$what: standard output is not the banner alone"
  cmp -s <(printf '%s\n' "$message" | iconv -f UTF-8 -t CP932) "$work/err" ||
    fail "$what: standard error is not '$message' ($(iconv -f CP932 -t UTF-8 < "$work/err"))"
  [ "$status" = 1 ] || fail "$what: exit status $status, not 1"
}
failure_case "channel list missing" - "$good_prg" 'KIRO.CHNをオープンできません。'
failure_case "both files missing" - - 'KIRO.CHNをオープンできません。'
failure_case "channel line without a name" "$work/nameless.chn" "$good_prg" \
  'KIRO.CHNを正しく読みこめません。'
failure_case "programme list missing" "$good_chn" - 'KIRO.DATをオープンできません。'
failure_case "programme time without seconds" "$good_chn" "$work/no_seconds.prg" \
  'KIRO.DATを正しく読みこめません。'

# A programme on the air or to come at every hour of every day: 05:00 to 29:00.
all_day_prg=$work/all_day.prg
sjis_file '終日 1 ooooooo 05:00:00-29:00:00' ';END' > "$all_day_prg"
export listing_pattern='^現在：\d\d/\d\d/\d\d\((日|月|火|水|木|金|土)\) \d\d:\d\d:\d\d\n終日 {36}\(総合 {8}\)05:00:00-05:00:00\e\[4[16]m\d\d:\d\d:\d\d\e\[0m\n\z'

# The files beside the program are found when it starts from another folder,
# whatever the folder's name holds: ソ and 表 end in byte 0x5C in Shift_JIS,
# which is no separator, not even in the program's own name after the last
# one; é has no form in code page 932, so argv[0] cannot carry it.
for place in tv:kiro.exe "tv/ソ:kiro.exe" "tv/ソ表:kiro.exe" "番組表/ソ:番組表.exe" "tv:ソフト.exe" \
    "tv/é:kiro.exe"; do
  folder=${place%%:*} program=${place#*:}
  install "$folder" "$good_chn" "$all_day_prg"
  run "$folder" elsewhere extra arguments -h
  banner_size=$(stat -c %s "$work/banner")
  if ! cmp -s -n "$banner_size" "$work/banner" "$work/out"; then
    fail "$folder/$program: no banner ($(iconv -f CP932 -t UTF-8 < "$work/err"))"
  elif ! tail -c +"$((banner_size + 1))" "$work/out" | iconv -f CP932 -t UTF-8 |
      perl -0777 -ne 'exit(/$ENV{listing_pattern}/ ? 0 : 1)'; then
    fail "$folder/$program: not the listing: $(tail -c +"$((banner_size + 1))" "$work/out" | iconv -f CP932 -t UTF-8 | cat -v)"
  fi
  [ -s "$work/err" ] && fail "$folder/$program: standard error: $(iconv -f CP932 -t UTF-8 < "$work/err")"
  [ "$status" = 0 ] || fail "$folder/$program: exit status $status, not 0"
done
program=kiro.exe

# On a console the text goes out as UTF-16, so it reads right even when the
# console's code page is not 932. Under wine the console is a pseudo-terminal,
# which shows it in UTF-8 with a few cursor sequences of wine's own around it.
on_console() {
  (cd "$work/$1" && timeout 120 script -qec "'$wine_run' cmd /c 'chcp 437 >nul & kiro.exe'" /dev/null) |
    perl -pe 's/\r//g; s/\e\[\?25[lh]//g; s/\e\[K//g'
}
install console - -
on_console console > "$work/screen"
status=$?
cmp -s <(banner_utf8; echo 'KIRO.CHNをオープンできません。') "$work/screen" ||
  fail "on a console: not the banner and the message in readable text: $(cat -v "$work/screen")"
[ "$status" = 1 ] || fail "on a console: exit status $status, not 1"
install console "$good_chn" "$all_day_prg"
on_console console > "$work/screen"
perl -0777 -ne 'exit(/\n終日 {36}\(総合 {8}\)05:00:00-05:00:00\e\[4[16]m\d\d:\d\d:\d\d/ ? 0 : 1)' "$work/screen" ||
  fail "on a console: no coloured listing line: $(cat -v "$work/screen")"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all end-to-end cases passed"
