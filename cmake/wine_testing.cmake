# Tests of a cross build for Windows: GoogleTest built from Debian's sources
# (there is no mingw package of it), and wine to run what the build makes.
if(NOT (BUILD_TESTING AND WIN32 AND CMAKE_CROSSCOMPILING))
  return()
endif()

set(KIRO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian: googletest)")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KIRO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest_main)  # older GoogleTest sources lack the alias
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

# Wine with a prefix of this build's own, code page 932 (from the Japanese
# UTF-8 locale) and no debug chatter. Tests are listed when CTest starts, not
# while building, so a build needs no wine.
find_program(KIRO_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KIRO_WINE wine64)
find_program(KIRO_WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KIRO_WINESERVER wineserver)
set(KIRO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
function(kiro_wine_tool name program)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${name} @ONLY CONTENT [[#!/bin/sh
export WINEPREFIX='@KIRO_WINE_PREFIX@' WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
exec '@program@' "$@"
]])
  file(CHMOD ${CMAKE_BINARY_DIR}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
kiro_wine_tool(wine-run "${KIRO_WINE}")        # runs a program of this build
kiro_wine_tool(wine-server "${KIRO_WINESERVER}")  # wine-server -w waits for it to end
set(KIRO_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
# The unit tests run through wine-test: wine-run with wine's own error messages
# on, and the status said when it is not 0. CTest shows only a failed test's
# output, so a test that wine could not start, or that ended before GoogleTest
# said anything, says why in the log. Now and then, on a busy machine, wine cannot map
# its shared user data at its fixed address and the program never starts: that start,
# and only that, is tried again.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-test @ONLY CONTENT [[#!/bin/sh
export WINEPREFIX='@KIRO_WINE_PREFIX@' WINEDEBUG=fixme-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
errors=$(mktemp) || exit 1
for attempt in 1 2 3; do
  '@KIRO_WINE@' "$@" 2>"$errors"
  status=$?
  grep -q 'failed to map the shared user data' "$errors" || break
  echo "wine-test: wine could not start $1 (attempt $attempt)" >&2
done
cat "$errors" >&2
rm -f "$errors"
[ "$status" = 0 ] || echo "wine-test: $1 ended with status $status under wine ($WINEPREFIX)" >&2
exit "$status"
]])
file(CHMOD ${CMAKE_BINARY_DIR}/wine-test PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-test)
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
if(NOT KIRO_WINE)
  message(WARNING "wine64 not found: the Windows tests cannot run without it")
endif()
