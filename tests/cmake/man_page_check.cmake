# A man page renders without a single warning, Japanese examples included, and
# the built page carries the project's version, which the source leaves to the build.
# Run as: cmake -DGROFF=... -DSOURCE=kiro.1 -DPAGE=build/kiro.1 -DVERSION=... -P man_page_check.cmake
if(NOT GROFF)
  message(FATAL_ERROR "groff is missing: install the groff-base package")
endif()
get_filename_component(name ${PAGE} NAME)
string(REGEX REPLACE "\\.1$" "" program ${name})

file(STRINGS ${SOURCE} source_title REGEX "^\\.TH ")
if(NOT source_title MATCHES "\"${program} @PROJECT_VERSION@\"")
  message(FATAL_ERROR "${SOURCE}: the .TH line must name \"${program} @PROJECT_VERSION@\", "
                      "which the build fills in: ${source_title}")
endif()
file(STRINGS ${PAGE} title REGEX "^\\.TH ")
string(TOUPPER ${program} upper)
if(NOT title MATCHES "^\\.TH ${upper} 1 [0-9-]+ \"${program} ${VERSION}\"")
  message(FATAL_ERROR "${PAGE}: the .TH line does not carry version ${VERSION}: ${title}")
endif()

execute_process(COMMAND ${GROFF} -man -Tutf8 -ww ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -man -Tutf8 -ww ${PAGE} (status ${status}):\n${warnings}")
endif()
# Once more without bold and underline, which come out as overstrikes, to read the text.
execute_process(COMMAND ${GROFF} -man -Tutf8 -P -bcu ${PAGE} OUTPUT_VARIABLE page)
set(expected "${upper}(1)" "${program} ${VERSION}" NAME SYNOPSIS DESCRIPTION)
if(program STREQUAL "kiro")
  list(APPEND expected "1 総合" "ニュース 1 ooooo-- 19:00:00-19:54:00"
       "現在：26/12/18(金) 19:30:00" "KIRO.CHNをオープンできません。" "NO_COLOR" FILES
       "ln -s /usr/bin/kiro")
elseif(program STREQUAL "kiro-import")
  list(APPEND expected "--channel id" "--title text" "kiro.chn~" "〓" "ＭＸ matches MX"
       "kiro-import --title ニュース ~/tv/guide.xml.gz ~/bin")
endif()
foreach(text ${expected})
  string(FIND "${page}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the rendered page lacks \"${text}\":\n${page}")
  endif()
endforeach()
