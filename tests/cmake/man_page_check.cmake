# The man page renders without a single warning, Japanese examples included.
# Run as: cmake -DGROFF=... -DPAGE=kiro.1 -P man_page_check.cmake
if(NOT GROFF)
  message(FATAL_ERROR "groff is missing: install the groff-base package")
endif()
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -man -Tutf8 -ww ${PAGE} (status ${status}):\n${warnings}")
endif()
# Once more without bold and underline, which come out as overstrikes, to read the text.
execute_process(COMMAND ${GROFF} -man -Tutf8 -P -bcu ${PAGE} OUTPUT_VARIABLE page)
foreach(expected "KIRO(1)" "1 総合" "ニュース 1 ooooo-- 19:00:00-19:54:00"
                 "現在：26/12/18(金) 19:30:00" "KIRO.CHNをオープンできません。" "NO_COLOR")
  string(FIND "${page}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the rendered page lacks \"${expected}\":\n${page}")
  endif()
endforeach()
