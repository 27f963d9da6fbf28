# `cmake --install` lays out the program, its man page and the sample week, and
# never a timetable beside the installed program.
# Run as: cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()

file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected bin/kiro bin/kiro-import share/doc/kiro/examples/kiro.chn
             share/doc/kiro/examples/kiro.prg share/man/man1/kiro-import.1 share/man/man1/kiro.1)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()
foreach(pair "share/man/man1/kiro.1=kiro.1" "share/doc/kiro/examples/kiro.chn=data/kiro.chn"
             "share/doc/kiro/examples/kiro.prg=data/kiro.prg")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 copy)
  list(GET pair 1 source)
  file(SHA256 ${PREFIX}/${copy} copy_hash)
  file(SHA256 ${SOURCE_DIR}/${source} source_hash)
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
# With the examples copied beside it, as the README says, it lists them.
file(COPY ${PREFIX}/share/doc/kiro/examples/kiro.chn ${PREFIX}/share/doc/kiro/examples/kiro.prg
  DESTINATION ${PREFIX}/bin)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${PREFIX}/bin/kiro
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "現在：" header)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR header EQUAL -1)
  message(FATAL_ERROR "installed kiro with the examples: status ${status}\n${out}${err}")
endif()
