# Sourced by the Windows end-to-end scripts: a scratch folder removed at exit,
# failures counted, Shift_JIS files written from UTF-8 lines, and Shift_JIS output
# looked for.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A Shift_JIS file of these lines (UTF-8 here), each ending in CR LF.
sjis_file() {
  local line
  for line in "$@"; do printf '%s\r\n' "$line"; done | iconv -f UTF-8 -t CP932
}

# Fails WHAT unless FILE, a program's Shift_JIS output, holds TEXT (UTF-8 here).
expect_text() {
  local what=$1 file=$2 text=$3
  grep -qaF -- "$(printf '%s' "$text" | iconv -f UTF-8 -t CP932)" "$file" ||
    fail "$what: no '$text' in: $(iconv -f CP932 -t UTF-8 < "$file")"
}
