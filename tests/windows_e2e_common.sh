# Sourced by the Windows end-to-end scripts: a scratch folder removed at exit,
# failures counted, and Shift_JIS files written from UTF-8 lines.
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
