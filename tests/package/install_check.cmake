# `cmake --install` lays out every program, its gzipped man page, the README, the
# copyright and the sample week, and never a timetable beside the installed programs.
# Run as: cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... -DPROGRAMS=a,b
#               -DMAN_PAGES=a.1,b.1 -DMAN_PAGES_JA=ja/a.1,ja/b.1 -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()

string(REPLACE "," ";" programs "${PROGRAMS}")
string(REPLACE "," ";" man_pages "${MAN_PAGES}")
set(expected share/doc/kiro/README.md share/doc/kiro/copyright
             share/doc/kiro/examples/kiro.chn share/doc/kiro/examples/kiro.prg)
set(same "share/doc/kiro/README.md=${SOURCE_DIR}/README.md"
         "share/doc/kiro/copyright=${SOURCE_DIR}/packaging/copyright"
         "share/doc/kiro/examples/kiro.chn=${SOURCE_DIR}/data/kiro.chn"
         "share/doc/kiro/examples/kiro.prg=${SOURCE_DIR}/data/kiro.prg")
foreach(program ${programs})
  list(APPEND expected bin/${program})
endforeach()
foreach(page ${man_pages})
  get_filename_component(name ${page} NAME)
  list(APPEND expected share/man/man1/${name}.gz)
  list(APPEND same "share/man/man1/${name}.gz=${BUILD_DIR}/man/${name}.gz")
endforeach()
string(REPLACE "," ";" man_pages_ja "${MAN_PAGES_JA}")
foreach(page ${man_pages_ja})
  get_filename_component(name ${page} NAME)
  list(APPEND expected share/man/ja/man1/${name}.gz)
  list(APPEND same "share/man/ja/man1/${name}.gz=${BUILD_DIR}/man/ja/${name}.gz")
endforeach()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()
foreach(pair ${same})
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 copy)
  list(GET pair 1 source)
  file(SHA256 ${PREFIX}/${copy} copy_hash)
  file(SHA256 ${source} source_hash)
  if(NOT copy_hash STREQUAL source_hash)
    message(FATAL_ERROR "${copy} is not ${source}")
  endif()
endforeach()

# The installed program looks beside itself: nothing there yet, so it says so.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${PREFIX}/bin/kiro
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err STREQUAL "KIRO.CHNをオープンできません。\n")
  message(FATAL_ERROR "installed kiro without files: status ${status}, stderr: ${err}")
endif()
# With the examples copied beside it, it lists them.
file(COPY ${PREFIX}/share/doc/kiro/examples/kiro.chn ${PREFIX}/share/doc/kiro/examples/kiro.prg
  DESTINATION ${PREFIX}/bin)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${PREFIX}/bin/kiro
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "現在：" header)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR header EQUAL -1)
  message(FATAL_ERROR "installed kiro with the examples: status ${status}\n${out}${err}")
endif()
