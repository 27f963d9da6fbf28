#!/usr/bin/env bash
# Each companion's --help, as the build wrote it, fits a terminal of 80 columns
# and has plain LF line ends; the Windows zip's test holds the .exe to CR LF.
#   help_width.sh SOURCE_DIR BUILD_DIR PROGRAM,PROGRAM,...
set -euo pipefail
. "$1/tests/package/package_programs.sh"
build=$2
IFS=, read -r -a programs <<<"$3"
out=$(mktemp "${TMPDIR:-/tmp}/kiro-help-XXXXXX")
trap 'rm -f "$out" "$out".*' EXIT
for program in "${programs[@]}"; do
  [ "$program" != kiro ] || continue
  # Under LC_ALL=C the programs write Shift_JIS, whose bytes are its columns.
  LC_ALL=C run_program "$out" "$build/$program" --help
  expect_status "$out" 0 "$program --help"
  expect_help "$program" "$out.out" $'\n'
  echo "ok: $program --help"
done
