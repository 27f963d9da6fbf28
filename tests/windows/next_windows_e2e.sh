#!/usr/bin/env bash
# End-to-end tests of kiro-next.exe under wine, in a folder of its own beside kiro.exe.
# Wine's clock is not frozen, so each timetable gives the same answer at any time of day.
#   next_windows_e2e.sh WINE_RUN KIRO_NEXT_EXE KIRO_EXE
set -uo pipefail
wine_run=$(realpath "$1")
next_exe=$(realpath "$2")
kiro_exe=$(realpath "$3")
source "$(dirname "$0")/windows_e2e_common.sh"

mkdir -p "$work/tv" "$work/elsewhere"
cp "$next_exe" "$work/tv/kiro-next.exe"
cp "$kiro_exe" "$work/tv/kiro.exe"

# Runs kiro-next.exe with ARGS from another folder; output in $work/out, $work/err.
next() {
  (cd "$work/elsewhere" && timeout 120 "$wine_run" "$work/tv/kiro-next.exe" "$@" \
    > "$work/out" 2> "$work/err")
  status=$?
}

# On the air at every second but midnight's: 00:00:00 to 47:59:59, every day.
sjis_file '1 総合' ';END' > "$work/tv/kiro.chn"
sjis_file 'いつも 1 ooooooo 00:00:00-47:59:59' ';END' > "$work/tv/kiro.prg"

next
[ "$status" = 0 ] || fail "the status line: exit status $status, not 0"
expect_text "the status line" "$work/out" '放送中 いつも(総合) 残り '
[ "$(wc -l < "$work/out")" = 1 ] || fail "the status line: not one line: $(cat -v "$work/out")"

# It starts at 04:29:59 every day: a whole day always holds exactly one start
# of it, today's or the coming night's.
sjis_file '毎朝 1 ooooooo 04:29:59-04:30:00' ';END' > "$work/tv/kiro.prg"
next --within 1440
[ "$status" = 0 ] || fail "--within 1440: exit status $status, not 0"
expect_text "--within 1440" "$work/out" ' 毎朝(総合) あと '
[ "$(wc -l < "$work/out")" = 1 ] || fail "--within 1440: not one line: $(cat -v "$work/out")"

sjis_file 'いつも 1 ooooooo 00:00:00-47:59:59' ';END' > "$work/tv/kiro.prg"
next --json
[ "$status" = 0 ] || fail "--json: exit status $status, not 0"
python3 -c '
import json, sys
o = json.load(open(sys.argv[1], encoding="ascii"))
assert o["class"] == "on-air", o["class"]
assert o["text"].startswith("放送中 いつも(総合) 残り "), o["text"]
assert o["tooltip"].startswith("現在："), o["tooltip"]
assert o["programmes"][0]["title"] == "いつも" and o["programmes"][0]["on_air"] is True
' "$work/out" || fail "--json: $(cat "$work/out")"

# A programme of no day: nothing is left and nothing starts.
sjis_file 'なし 1 ------- 00:00:00-47:59:59' ';END' > "$work/tv/kiro.prg"
next --within 5
[ "$status" = 1 ] || fail "--within 5 with nothing to start: exit status $status, not 1"
[ -s "$work/out" ] && fail "--within 5 with nothing to start: $(cat -v "$work/out")"
next
expect_text "nothing left" "$work/out" '今日はもう番組がありません'

sjis_file 'ニュース 1 ooooo-- 19:00-19:54' ';END' > "$work/tv/kiro.prg"
next 'Z:'"$work/tv"
[ "$status" = 2 ] || fail "a broken time: exit status $status, not 2"
expect_text "a broken time" "$work/err" 'kiro.prg:1:16: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます: 「19:00-19:54」'

next --version
[ "$status" = 0 ] || fail "--version: exit status $status"
grep -qa '^kiro-next [0-9]' "$work/out" || fail "--version: $(cat "$work/out")"
next -x
[ "$status" = 2 ] || fail "an unknown option: exit status $status, not 2"

# On a console the line goes out as UTF-16 and reads right whatever the code
# page; the JSON is ASCII, the same there as in a file.
sjis_file 'いつも 1 ooooooo 00:00:00-47:59:59' ';END' > "$work/tv/kiro.prg"
on_console() {
  (cd "$work/tv" && timeout 120 script -qec "'$wine_run' cmd /c 'chcp 437 >nul & kiro-next.exe $1'" /dev/null) |
    perl -pe 's/\r//g; s/\e\[\?25[lh]//g; s/\e\[K//g'
}
on_console "" > "$work/screen"
grep -qF '放送中 いつも(総合) 残り ' "$work/screen" ||
  fail "on a console: the line is not readable: $(cat -v "$work/screen")"
on_console --json > "$work/screen"
python3 -c '
import json, sys
# The console wraps the one line at its width.
o = json.loads(open(sys.argv[1], encoding="utf-8").read().replace("\n", ""))
assert o["programmes"][0]["title"] == "いつも"
' "$work/screen" || fail "on a console: the JSON does not read: $(cat -v "$work/screen")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "kiro-next.exe: all cases passed"
