#!/usr/bin/env bash
# The README's first command, as written there, on a copy of the source where
# CMake finds no GoogleTest, expat, zlib or nlohmann-json: it builds the programs
# that need none of them and the sample week beside them, not a test, and shows
# the listing. Asking
# for the tests there fails plainly, naming what is missing.
#   tests/package/first_command.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1 version=$2
. "$source/tests/package/package_programs.sh"

command=$(awk '/^## Build and run on the sample week/ { section = 1 }
  section && /^```sh$/ { block = 1; next }
  block && /^```$/ { exit }
  block { print }' "$source/README.md")
[ -n "$command" ] || fail "the README has no first command"
echo "README's first command: $command"

work=$(mktemp -d "${TMPDIR:-/tmp}/kiro-first-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/source" "$work/bin"
# The files a clone holds, as they are in the working tree.
git -C "$source" ls-files -z --cached --others --exclude-standard |
  (cd "$source" && xargs -0 cp --parents -t "$work/source")

# cmake as the user has it, except that it can find no GoogleTest, nor the
# libraries kiro-import and kiro-next alone need.
real_cmake=$(command -v cmake)
cat >"$work/bin/cmake" <<SHIM
#!/bin/sh
case "\$1" in
  -S | -B) exec '$real_cmake' -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \\
    -DCMAKE_DISABLE_FIND_PACKAGE_EXPAT=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON \\
    -DKIRO_NLOHMANN_JSON_DIR=/nonexistent "\$@" ;;
esac
exec '$real_cmake' "\$@"
SHIM
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH" LC_ALL=C TZ=UTC
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

cd "$work/source"
status=0
bash -c "$command" >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 40 "$work/out" "$work/err" >&2
  fail "the first command exited with status $status"
fi
expect_text "$work/out" "KIRO.EXE Ver $version" "the first command"
expect_text "$work/out" "$(sjis '現在：')" "the first command"
cmp build/kiro.chn data/kiro.chn && cmp build/kiro.prg data/kiro.prg ||
  fail "the sample week is not beside build/kiro"
grep -q '^BUILD_TESTING:BOOL=OFF$' build/CMakeCache.txt || fail "the first build has the tests on"
# kiro-next needs nothing beyond the core; only its tests read JSON with nlohmann-json.
[ -x build/kiro-next ] || fail "the first command left kiro-next out"
for test_program in kiro_tests kiro_e2e kiro_convert; do
  [ ! -e "build/$test_program" ] || fail "the first command built the test program $test_program"
done

# Asking for the tests without GoogleTest stops at configure, and says why.
status=0
cmake -S . -B build-tests -DBUILD_TESTING=ON >"$work/out" 2>"$work/err" || status=$?
[ "$status" -ne 0 ] || fail "configuring the tests without GoogleTest succeeded"
expect_text "$work/err" "The tests need GoogleTest, which is missing" "configuring the tests"
echo "ok: the first command, without GoogleTest, expat, zlib or nlohmann-json"
