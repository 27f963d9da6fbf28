# Which platform files the program and its tests are made of. The sources name
# the *_posix.cpp files; a Windows build takes the *_win32.cpp beside each.
if(WIN32)
  set(kiro_platform win32)
  get_target_property(sources kiro_core SOURCES)
  list(TRANSFORM sources REPLACE "_posix\\.cpp$" "_win32.cpp")
  set_property(TARGET kiro_core PROPERTY SOURCES ${sources})
  target_sources(kiro_core PRIVATE src/platform/wide_win32.cpp)
else()
  set(kiro_platform posix)
endif()

if(NOT BUILD_TESTING)
  return()
endif()

target_sources(kiro_tests PRIVATE tests/support_${kiro_platform}.cpp tests/encoding_parity_test.cpp)
if(TARGET kiro_e2e)
  target_sources(kiro_e2e PRIVATE tests/support_${kiro_platform}.cpp)
endif()

# Converts standard input to standard output through the platform's own
# conversion, so the Windows one can be held against iconv's on any bytes.
add_executable(kiro_convert tests/convert_tool.cpp)
target_link_libraries(kiro_convert PRIVATE kiro_core)

if(NOT WIN32)
  return()
endif()

target_sources(kiro_tests PRIVATE
  tests/program_path_win32_test.cpp
  tests/text_file_win32_test.cpp
  tests/console_win32_test.cpp)

# kiro.exe runs on its own: the only DLLs it loads are the system's.
add_test(NAME windows.runs_without_dlls_beside_it
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows_imports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:kiro>)

if(CMAKE_CROSSCOMPILING)
  # The real kiro.exe under wine, in folders of its own.
  add_test(NAME windows.e2e
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows_e2e.sh ${KIRO_WINE_RUN}
            $<TARGET_FILE:kiro> ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  # The Linux build's converter gives the iconv results to hold these against.
  set(KIRO_HOST_CONVERT "" CACHE FILEPATH "kiro_convert of a Linux build of this source")
  if(KIRO_HOST_CONVERT)
    add_test(NAME windows.encoding_matches_iconv
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/encoding_parity.sh ${KIRO_HOST_CONVERT}
              ${KIRO_WINE_RUN} $<TARGET_FILE:kiro_convert>)
  endif()
endif()
