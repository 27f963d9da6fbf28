#!/usr/bin/env bash
# End-to-end tests of kiro-ics.exe under wine: the calendars read back by calendar
# software in the zone wine reports (it follows TZ), a file replaced whole, and the
# messages and exit statuses.
#   ics_windows_e2e.sh WINE_RUN KIRO_ICS_EXE SOURCE_DIR
set -uo pipefail
wine_run=$(realpath "$1")
ics_exe=$(realpath "$2")
source_dir=$(realpath "$3")
source "$source_dir/tests/windows/windows_e2e_common.sh"

mkdir -p "$work/tv" "$work/elsewhere"
cp "$ics_exe" "$work/tv/kiro-ics.exe"
cp "$source_dir/data/kiro.chn" "$source_dir/data/kiro.prg" "$work/tv/"

# kiro-ics.exe with its folder, the last argument, on wine's Z: drive.
cat >"$work/kiro-ics" <<LAUNCH
#!/usr/bin/env bash
args=("\$@")
folder=\${args[-1]}
unset 'args[-1]'
exec '$wine_run' '$work/tv/kiro-ics.exe' "\${args[@]}" "Z:\$folder"
LAUNCH
chmod +x "$work/kiro-ics"
/usr/bin/python3 "$source_dir/tests/e2e/ics_calendar_check.py" "$work/kiro-ics" "$work/tv" ||
  fail "calendar software does not read kiro-ics.exe's calendars as the timetable"

# Runs kiro-ics.exe with ARGS from another folder; output in $work/out, $work/err.
ics() {
  (cd "$work/elsewhere" && timeout 120 "$wine_run" "$work/tv/kiro-ics.exe" "$@" \
    > "$work/out" 2> "$work/err")
  status=$?
}

ics --from 2026-12-18 -o 'Z:'"$work/tv/kiro.ics"
[ "$status" = 0 ] || fail "-o: exit status $status: $(cat "$work/err")"
head -c 17 "$work/tv/kiro.ics" | cmp -s - <(printf 'BEGIN:VCALENDAR\r\n') ||
  fail "-o: the file is not the calendar: $(head -c 200 "$work/tv/kiro.ics")"
LC_ALL=C grep -q $'\r\r' "$work/tv/kiro.ics" && fail "-o: CR doubled in the file"
[ ! -s "$work/out" ] || fail "-o: standard output is not empty"
leftover=$(ls -A "$work/tv" | grep -v -x -e kiro.chn -e kiro.prg -e kiro.ics -e kiro-ics.exe)
[ -z "$leftover" ] || fail "-o: files left behind: $leftover"

# Written to standard output, the bytes go as they are: CR LF, not CR CR LF.
ics --from 2026-12-18 'Z:'"$work/tv"
[ "$status" = 0 ] || fail "standard output: exit status $status"
cmp -s "$work/out" "$work/tv/kiro.ics" || {
  # The two differ only in their DTSTAMP, taken a moment apart.
  diff <(grep -av '^DTSTAMP' "$work/out") <(grep -av '^DTSTAMP' "$work/tv/kiro.ics") >/dev/null ||
    fail "standard output differs from the file"
}

sjis_file 'ニュース 1 ooooo-- 19:00-19:54' ';END' > "$work/tv/kiro.prg"
ics -o 'Z:'"$work/tv/kiro.ics" 'Z:'"$work/tv"
[ "$status" = 1 ] || fail "a broken time: exit status $status, not 1"
grep -qaF "$(printf '%s' 'kiro.prg:1:16: エラー: 時刻は HH:MM:SS-HH:MM:SS の形で書きます' | iconv -f UTF-8 -t CP932)" \
  "$work/err" || fail "a broken time: $(iconv -f CP932 -t UTF-8 < "$work/err")"
head -c 15 "$work/tv/kiro.ics" | grep -q 'BEGIN:VCALENDAR' || fail "a broken time: the file was not left alone"

ics --version
[ "$status" = 0 ] && grep -qa "kiro-ics " "$work/out" || fail "--version: $status $(cat "$work/out")"
ics --alarm x
[ "$status" = 2 ] || fail "a wrong --alarm: exit status $status, not 2"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "kiro-ics.exe: all cases passed"
