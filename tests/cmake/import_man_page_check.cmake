# kiro-import's man page renders without a single warning and says what matters.
# Run as: cmake -DGROFF=... -DPAGE=kiro-import.1 -P import_man_page_check.cmake
if(NOT GROFF)
  message(FATAL_ERROR "groff is missing: install the groff-base package")
endif()
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -man -Tutf8 -ww ${PAGE} (status ${status}):\n${warnings}")
endif()
execute_process(COMMAND ${GROFF} -man -Tutf8 -P -bcu ${PAGE} OUTPUT_VARIABLE page)
foreach(expected "KIRO-IMPORT(1)" "--channel id" "--title text" "kiro.chn~" "〓" "ＭＸ matches MX"
                 "kiro-import --title ニュース ~/tv/guide.xml.gz ~/bin")
  string(FIND "${page}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the rendered page lacks \"${expected}\":\n${page}")
  endif()
endforeach()
