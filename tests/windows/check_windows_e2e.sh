#!/usr/bin/env bash
# End-to-end tests of kiro-check.exe under wine, in a folder of its own beside kiro.exe.
#   check_windows_e2e.sh WINE_RUN KIRO_CHECK_EXE KIRO_EXE
set -uo pipefail
wine_run=$(realpath "$1")
check_exe=$(realpath "$2")
kiro_exe=$(realpath "$3")
source "$(dirname "$0")/windows_e2e_common.sh"

mkdir -p "$work/tv" "$work/elsewhere"
cp "$check_exe" "$work/tv/kiro-check.exe"
cp "$kiro_exe" "$work/tv/kiro.exe"

# Runs kiro-check.exe with ARGS from another folder; output in $work/out, $work/err.
check() {
  (cd "$work/elsewhere" && timeout 120 "$wine_run" "$work/tv/kiro-check.exe" "$@" \
    > "$work/out" 2> "$work/err")
  status=$?
}

sjis_file '1 総合' ';END' > "$work/tv/kiro.chn"
sjis_file 'ニュース 1 ooooo-- 19:00:00-19:54:00' ';END' > "$work/tv/kiro.prg"
check
[ "$status" = 0 ] || fail "a sound timetable: exit status $status, not 0"
expect_text "a sound timetable" "$work/out" 'エラー 0 件、警告 0 件。kiro はこの時間割を読めます。'
# With no kiro.exe on PATH it checks its own folder.
expect_text "its own folder" "$work/out" '確かめるフォルダ: '

sjis_file 'ニュース 1 ooooo-- 19:00-19:54' 'ニュース 7 ooooO-- 19:00:00-19:54:00' ';END' \
  > "$work/tv/kiro.prg"
check 'Z:'"$work/tv"
[ "$status" = 1 ] || fail "a broken time: exit status $status, not 1"
expect_text "a broken time" "$work/out" 'kiro.prg:1:16: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「19:00-19:54」'
expect_text "an undefined channel" "$work/out" 'kiro.prg:2:6: 警告: このチャンネル番号は kiro.chn にありません'

check --version
[ "$status" = 0 ] || fail "--version: exit status $status"
grep -qax 'kiro-check [0-9.]*'$'\r\\?' "$work/out" || fail "--version: $(cat "$work/out")"
check -x
[ "$status" = 2 ] || fail "an unknown option: exit status $status, not 2"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "kiro-check.exe: all cases passed"
