# The platform's own tests and tools; kiro_platform (posix or win32) is set where
# the core is declared.
if(NOT BUILD_TESTING)
  return()
endif()

target_sources(kiro_tests PRIVATE tests/support/support_${kiro_platform}.cpp tests/unit/encoding_parity_test.cpp
  tests/unit/text_file_${kiro_platform}_test.cpp)

# Converts standard input to standard output through the platform's own
# conversion, so the Windows one can be held against iconv's on any bytes.
add_executable(kiro_convert tests/windows/convert_tool.cpp)
target_link_libraries(kiro_convert PRIVATE kiro_core)

if(NOT WIN32)
  return()
endif()

target_sources(kiro_tests PRIVATE
  tests/unit/program_path_win32_test.cpp
  tests/unit/console_win32_test.cpp)

# kiro.exe runs on its own: the only DLLs it loads are the system's.
add_test(NAME windows.runs_without_dlls_beside_it
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/windows_imports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:kiro>)

if(CMAKE_CROSSCOMPILING)
  # The real kiro.exe under wine, in folders of its own.
  add_test(NAME windows.e2e
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/windows_e2e.sh ${KIRO_WINE_RUN}
            $<TARGET_FILE:kiro> ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  # The Linux build's converter gives the iconv results to hold these against.
  set(KIRO_HOST_CONVERT "" CACHE FILEPATH "kiro_convert of a Linux build of this source")
  if(KIRO_HOST_CONVERT)
    add_test(NAME windows.encoding_matches_iconv
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/encoding_parity.sh ${KIRO_HOST_CONVERT}
              ${KIRO_WINE_RUN} $<TARGET_FILE:kiro_convert>)
  endif()
endif()
