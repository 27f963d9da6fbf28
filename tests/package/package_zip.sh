#!/usr/bin/env bash
# Builds the Windows zip with CPack, checks what it holds (every program, the
# sample week, README.txt, the Japanese guide README-ja.txt and LICENSE.txt, all
# texts with CR LF), unzips it into a scratch folder and runs every program there
# under wine.
#   tests/package/package_zip.sh BUILD_DIR SOURCE_DIR VERSION PROGRAMS WINE_RUN
set -euo pipefail
build=$1 source=$2 version=$3 wine_run=$5
IFS=, read -ra programs <<<"$4"
. "$source/tests/package/package_programs.sh"
command -v unzip >/dev/null || fail "unzip is missing: install it (tests/packages)"

work=$(mktemp -d "${TMPDIR:-/tmp}/kiro-zip-XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack -G ZIP failed"
}
zip=$work/out/kiro-$version-win64.zip
[ -f "$zip" ] || fail "no kiro-$version-win64.zip; cpack wrote: $(ls "$work/out")"

expected=(kiro.chn kiro.prg README.txt README-ja.txt LICENSE.txt)
for program in "${programs[@]}"; do
  expected+=("$program.exe")
done
# All in one folder, named as the zip is.
top=kiro-$version-win64
unzip -Z1 "$zip" | grep -v '/$' | sort >"$work/files"
printf "$top/%s\\n" "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/files" >&2 || fail "the zip's files are not the expected ones"

mkdir -p "$work/unzipped"
unzip -q "$zip" -d "$work/unzipped"
unzipped=$work/unzipped/$top
cmp "$unzipped/kiro.chn" "$source/data/kiro.chn" || fail "kiro.chn is not the sample"
cmp "$unzipped/kiro.prg" "$source/data/kiro.prg" || fail "kiro.prg is not the sample"
# CR LF throughout: no LF without its CR, no CR without its LF.
for text in kiro.chn kiro.prg README.txt README-ja.txt LICENSE.txt; do
  if LC_ALL=C grep -q $'[^\r]$\|^$' "$unzipped/$text" || LC_ALL=C grep -q $'\r.' "$unzipped/$text"; then
    fail "$text has line ends other than CR LF"
  fi
done
tr -d '\r' <"$unzipped/LICENSE.txt" | cmp - "$source/LICENSE" || fail "LICENSE.txt is not LICENSE"
grep -q "kiro $version" "$unzipped/README.txt" || fail "README.txt does not name version $version"
# The Japanese guide opens in any Notepad as it is: UTF-8 led by its byte-order
# mark. It names the version, the two files and how to run every program.
guide=$unzipped/README-ja.txt
[ "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "README-ja.txt does not start with a UTF-8 byte-order mark"
iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null 2>&1 || fail "README-ja.txt is not valid UTF-8"
for text in "kiro $version" kiro.chn kiro.prg 'ニュース 1 ooooo-- 19:00:00-19:54:00' \
  'KIRO.CHNをオープンできません。' 'KIRO.DATを正しく読みこめません。'; do
  grep -qF -- "$text" "$guide" || fail "README-ja.txt lacks \"$text\""
done
for program in "${programs[@]}"; do
  grep -qF "C:\\TV\\$program" "$guide" || fail "README-ja.txt does not say how to run $program (C:\\TV\\$program)"
done

# Each program from the unzipped folder, started from another current folder.
cd "$work"
for program in "${programs[@]}"; do
  check_program "$program" "$version" "$wine_run" "$unzipped/$program.exe"
done
# kiro-week.exe from the zip, given no folder, reads the sample beside itself and
# writes the page the Linux build writes of it, byte for byte. (A week long past,
# so that neither page has a line of now.)
if [ -n "${KIRO_HOST_WEEK:-}" ] && [[ " ${programs[*]} " == *" kiro-week "* ]]; then
  "$KIRO_HOST_WEEK" --from 2001-12-14 "$source/data" >"$work/week-linux.html" ||
    fail "the Linux kiro-week failed on the sample"
  "$wine_run" "$unzipped/kiro-week.exe" --from 2001-12-14 >"$work/week-windows.html" </dev/null ||
    fail "kiro-week.exe from the zip failed on the sample"
  cmp "$work/week-linux.html" "$work/week-windows.html" ||
    fail "kiro-week.exe's page differs from the Linux build's"
  echo "ok: kiro-week.exe writes the Linux build's page"
fi
# kiro-import.exe from the zip, given no folder, writes beside itself (no kiro.exe
# is on PATH), replacing the sample pair whole, which it keeps as the ~ pair.
if [[ " ${programs[*]} " == *" kiro-import "* ]]; then
  cp "$source/tests/data/import/week.xml" "$work/guide.xml"
  TZ=JST-9 "$wine_run" "$unzipped/kiro-import.exe" --from 2026-12-14 guide.xml \
    >"$work/import.out" 2>"$work/import.err" </dev/null ||
    fail "kiro-import.exe from the zip: $(iconv -f CP932 -t UTF-8 "$work/import.err")"
  cmp -s "$unzipped/kiro.prg~" "$source/data/kiro.prg" ||
    fail "kiro-import.exe did not keep the sample kiro.prg as kiro.prg~ beside itself"
  grep -qaF "$(sjis 'ニュース')" "$unzipped/kiro.prg" || fail "kiro-import.exe wrote no week beside itself"
  cmp -s "$unzipped/kiro.prg" "$source/tests/data/import/week.prg" ||
    fail "kiro-import.exe kept lines of the sample week in kiro.prg"
  grep -qaF "$(sjis '配布したままの例の 1 週間だったので')" "$work/import.err" ||
    fail "kiro-import.exe did not say it replaced the sample week: $(iconv -f CP932 -t UTF-8 "$work/import.err")"
  echo "ok: kiro-import.exe wrote beside itself"
fi
echo "ok: $zip"
