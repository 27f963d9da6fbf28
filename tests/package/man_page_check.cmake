# A man page renders without a single warning, Japanese examples included, and
# the built page carries the project's version, which the source leaves to the build.
# Run as: cmake -DGROFF=... -DSOURCE=kiro.1 -DPAGE=build/kiro.1 -DVERSION=... -P man_page_check.cmake
# A Japanese page (UTF-8, as man reads it through preconv) also takes
# -DENGLISH=kiro.1, the English page whose sections it has.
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

# -k: through preconv, as man reads a page; the plain ASCII pages come out the same.
execute_process(COMMAND ${GROFF} -k -man -Tutf8 -ww ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -k -man -Tutf8 -ww ${PAGE} (status ${status}):\n${warnings}")
endif()
# At the widths man gives a narrow and a usual terminal, no word is broken with a
# hyphen (‐, U+2010, which groff adds only when it hyphenates): a path, an option or a
# name copied from the page must come out whole.
foreach(width 60 80)
  execute_process(COMMAND ${GROFF} -k -man -Tutf8 -ww -rLL=${width}n -P -bcu ${PAGE}
    RESULT_VARIABLE status OUTPUT_VARIABLE narrow ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff -rLL=${width}n ${PAGE} (status ${status}):\n${warnings}")
  endif()
  string(REGEX MATCH "[^\n]*‐\n" broken "${narrow}")
  if(broken)
    message(FATAL_ERROR "${PAGE} at ${width} columns breaks a word: ${broken}\n${narrow}")
  endif()
endforeach()
# Once more without bold and underline, which come out as overstrikes, to read the text.
execute_process(COMMAND ${GROFF} -k -man -Tutf8 -P -bcu ${PAGE} OUTPUT_VARIABLE page)
if(DEFINED ENGLISH)
  file(STRINGS ${SOURCE} japanese_sections REGEX "^\\.SH ")
  file(STRINGS ${ENGLISH} english_sections REGEX "^\\.SH ")
  list(LENGTH japanese_sections japanese_count)
  list(LENGTH english_sections english_count)
  if(NOT japanese_count EQUAL english_count)
    message(FATAL_ERROR "${SOURCE} has ${japanese_count} sections, ${ENGLISH} ${english_count}:\n"
                        "${japanese_sections}\n${english_sections}")
  endif()
  # A source line that ends a Japanese sentence runs on into the next without a
  # space (\c); a space there shows as a gap no Japanese text has.
  if(page MATCHES "。 [^ -~]")
    message(FATAL_ERROR "${PAGE}: a space after 。 (end the source line with \\c):\n${page}")
  endif()
  set(expected "${upper}(1)" "${program} ${VERSION}" 名前 書式 説明)
else()
  set(expected "${upper}(1)" "${program} ${VERSION}" NAME SYNOPSIS DESCRIPTION)
endif()
if(program STREQUAL "kiro")
  list(APPEND expected "1 総合" "ニュース 1 ooooo-- 19:00:00-19:54:00"
       "現在：26/12/18(金) 19:30:00" "KIRO.CHNをオープンできません。" "NO_COLOR" FILES
       "do ln -sf /usr/bin/$p ~/.local/bin/; done")
elseif(program STREQUAL "kiro-import")
  list(APPEND expected "--channel id" "--title text" "kiro.chn~" "〓" "ＭＸ matches MX"
       "kiro-import --quiet --title ニュース ~/tv/guide.xml.gz ~/.local/bin")
endif()
if(program STREQUAL "kiro" AND DEFINED ENGLISH)
  list(REMOVE_ITEM expected FILES)
  list(APPEND expected ファイル 環境変数 終了状態 "apt purge kiro")
elseif(program STREQUAL "kiro-import" AND DEFINED ENGLISH)
  list(REMOVE_ITEM expected "--channel id" "--title text" "ＭＸ matches MX")
  list(APPEND expected "--channel ID" "--title 文字" "ＭＸ は MX に合います")
endif()
foreach(text ${expected})
  string(FIND "${page}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the rendered page lacks \"${text}\":\n${page}")
  endif()
endforeach()
