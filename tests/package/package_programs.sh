# Sourced by the package tests: runs each program of a package the way a user
# does, from the folder where the user keeps a timetable.
#   check_program NAME VERSION COMMAND...
# COMMAND starts the program (a bare name on PATH, or wine and the .exe). Every
# program in the package must have a case here: a new one fails until it gets one.
# KIRO_EXPECTED_LISTING, when set, names a file holding kiro's whole expected output.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Shift_JIS bytes of a UTF-8 text: what the programs write under LC_ALL=C, and to
# a file on Windows.
sjis() {
  printf '%s' "$1" | iconv -f UTF-8 -t CP932
}

# expect_help NAME FILE LINE_END: NAME --help's output in FILE, in Shift_JIS, fits
# a terminal of 80 columns (a Shift_JIS character takes as many columns as it
# has bytes), and each of its lines ends in LINE_END ($'\r\n' for a Windows
# build, whose help is kept in a text file there, $'\n' elsewhere).
expect_help() {
  local name=$1 file=$2 line_end=$3
  [ -s "$file" ] || fail "$name --help wrote nothing"
  [ "$(tail -c 1 "$file")" = "" ] || fail "$name --help does not end its last line"
  local wide
  wide=$(tr -d '\r' <"$file" | LC_ALL=C awk 'length($0) > 79 { print NR ": " length($0) " columns" }')
  [ -z "$wide" ] || fail "$name --help has lines over 79 columns: $wide"
  if [ "$line_end" = $'\r\n' ]; then
    ! grep -qav $'\r$' "$file" || fail "$name --help has a line without CR LF"
  else
    ! grep -qa $'\r' "$file" || fail "$name --help has a CR"
  fi
}

# run_program OUT_PREFIX COMMAND...: stdout, stderr and status into OUT_PREFIX.*
run_program() {
  local out=$1
  shift
  local status=0
  "$@" >"$out.out" 2>"$out.err" </dev/null || status=$?
  echo "$status" >"$out.status"
}

expect_status() {
  local out=$1 want=$2 what=$3
  local got
  got=$(cat "$out.status")
  if [ "$got" != "$want" ]; then
    echo "--- stdout" >&2
    head -c 4000 "$out.out" >&2
    echo "--- stderr" >&2
    head -c 4000 "$out.err" >&2
    fail "$what: exit status $got, expected $want"
  fi
}

expect_text() {
  local file=$1 text=$2 what=$3
  grep -qaF -- "$text" "$file" || {
    head -c 4000 "$file" >&2
    fail "$what: no \"$text\" in its output"
  }
}

check_program() {
  local name=$1 version=$2
  shift 2
  local out
  out=$(mktemp "${TMPDIR:-/tmp}/kiro-program-XXXXXX")
  case $name in
    kiro)
      # The listing of the timetable beside it, banner first.
      run_program "$out" "$@"
      expect_status "$out" 0 "kiro"
      expect_text "$out.out" "KIRO.EXE Ver $version" "kiro's banner"
      expect_text "$out.out" "$(sjis '現在：')" "kiro's header"
      [ ! -s "$out.err" ] || fail "kiro wrote to standard error: $(cat "$out.err")"
      if [ -n "${KIRO_EXPECTED_LISTING:-}" ]; then
        cmp "$out.out" "$KIRO_EXPECTED_LISTING" || fail "kiro's listing differs from the build's own"
      fi
      ;;
    kiro-check)
      # The timetable beside it is sound: nothing to report.
      run_program "$out" "$@"
      expect_status "$out" 0 "kiro-check on the examples"
      run_program "$out" "$@" --version
      expect_status "$out" 0 "kiro-check --version"
      expect_text "$out.out" "$version" "kiro-check --version"
      ;;
    kiro-next)
      # The timetable beside it: one line, and JSON that reads.
      run_program "$out" "$@"
      expect_status "$out" 0 "kiro-next"
      [ -s "$out.out" ] || fail "kiro-next wrote no line"
      [ ! -s "$out.err" ] || fail "kiro-next wrote to standard error: $(cat "$out.err")"
      run_program "$out" "$@" --json
      expect_status "$out" 0 "kiro-next --json"
      expect_text "$out.out" '"class":"' "kiro-next --json"
      expect_text "$out.out" '"programmes":[' "kiro-next --json"
      run_program "$out" "$@" --version
      expect_status "$out" 0 "kiro-next --version"
      expect_text "$out.out" "kiro-next $version" "kiro-next --version"
      ;;
    kiro-import)
      run_program "$out" "$@" --version
      expect_status "$out" 0 "kiro-import --version"
      expect_text "$out.out" "$version" "kiro-import --version"
      ;;
    kiro-ics)
      # The timetable beside it as a calendar, UTF-8 whatever the terminal's set.
      run_program "$out" "$@" --from 2026-12-18 --alarm 5
      expect_status "$out" 0 "kiro-ics on the examples"
      # (grep takes each line of a pattern as a pattern of its own: CR, then no LF.)
      expect_text "$out.out" $'BEGIN:VCALENDAR\r' "kiro-ics's calendar"
      expect_text "$out.out" $'SUMMARY:\xe3\x83\x8b\xe3\x83\xa5\xe3\x83\xbc\xe3\x82\xb9\r' \
        "kiro-ics's calendar in UTF-8"
      expect_text "$out.out" "PRODID:-//kiro//kiro-ics $version//JA" "kiro-ics's calendar"
      [ ! -s "$out.err" ] || fail "kiro-ics wrote to standard error: $(cat "$out.err")"
      run_program "$out" "$@" --version
      expect_status "$out" 0 "kiro-ics --version"
      expect_text "$out.out" "kiro-ics $version" "kiro-ics --version"
      ;;
    kiro-week)
      # The timetable beside it as one page, UTF-8 whatever the terminal's set.
      run_program "$out" "$@" --from 2026-12-18
      expect_status "$out" 0 "kiro-week on the examples"
      expect_text "$out.out" '<html lang="ja">' "kiro-week's page"
      expect_text "$out.out" '<h2>12/18(金)</h2>' "kiro-week's page in UTF-8"
      expect_text "$out.out" 'data-start="19:00:00" data-end="19:54:00"' "kiro-week's page"
      [ ! -s "$out.err" ] || fail "kiro-week wrote to standard error: $(cat "$out.err")"
      run_program "$out" "$@" --version
      expect_status "$out" 0 "kiro-week --version"
      expect_text "$out.out" "kiro-week $version" "kiro-week --version"
      ;;
    *)
      fail "the package holds $name, which tests/package/package_programs.sh has no case for"
      ;;
  esac
  if [ "$name" != kiro ]; then
    local line_end=$'\n'
    [[ ${*: -1} != *.exe ]] || line_end=$'\r\n'
    LC_ALL=C run_program "$out" "$@" --help
    expect_status "$out" 0 "$name --help"
    expect_help "$name" "$out.out" "$line_end"
  fi
  rm -f "$out" "$out".*
  echo "ok: $name"
}
