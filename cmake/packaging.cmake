# Install rules and packages, for every program in KIRO_PROGRAMS and every page in
# KIRO_MAN_PAGES and KIRO_MAN_PAGES_JA (included last, once the lists are complete):
#   cmake --build build --target package     Linux: kiro_<version>_amd64.deb
#   cpack -G ZIP (in build-windows)           Windows: kiro-<version>-win64.zip,
#                                             its files in kiro-<version>-win64/
# No install ever writes a kiro.chn or kiro.prg where a program reads its own,
# except the zip, whose folder starts out as the user's.
include(GNUInstallDirs)

# The man pages carry the project's version; each is gzipped (-n: no time stamp)
# for the install, and left plain beside the program for `man build/kiro.1`.
set(kiro_man_outputs "")
foreach(page ${KIRO_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  configure_file(${page} ${CMAKE_CURRENT_BINARY_DIR}/${name} @ONLY)
  if(NOT WIN32)
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
      COMMAND gzip -9n -c ${CMAKE_CURRENT_BINARY_DIR}/${name} > ${gz}
      DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name})
    list(APPEND kiro_man_outputs ${gz})
  endif()
endforeach()
# The Japanese pages the same way, beside them in ja/ (`man build/ja/kiro.1`).
set(kiro_man_ja_outputs "")
foreach(page ${KIRO_MAN_PAGES_JA})
  get_filename_component(name ${page} NAME)
  configure_file(${page} ${CMAKE_CURRENT_BINARY_DIR}/ja/${name} @ONLY)
  if(NOT WIN32)
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/man/ja/${name}.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man/ja
      COMMAND gzip -9n -c ${CMAKE_CURRENT_BINARY_DIR}/ja/${name} > ${gz}
      DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/ja/${name})
    list(APPEND kiro_man_ja_outputs ${gz})
  endif()
endforeach()

if(WIN32)
  # One folder holds it all: the programs read the files beside themselves.
  # Windows texts get CR LF, as Notepad and the programs expect them; a text
  # given a PREFIX (a byte-order mark) starts with it.
  function(kiro_windows_text source target)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "PREFIX" "")
    file(READ ${source} text)
    string(CONFIGURE "${text}" text @ONLY)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target} "${arg_PREFIX}${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endfunction()
  kiro_windows_text(${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/README.txt README.txt)
  # The Japanese guide is UTF-8 with a byte-order mark, which every Notepad
  # opens as UTF-8 whatever the system's code page (without it, older ones take
  # it for the ANSI code page); its name stays ASCII, which every unzip keeps.
  string(ASCII 239 187 191 kiro_utf8_bom)
  kiro_windows_text(${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/README-ja.txt README-ja.txt
                    PREFIX "${kiro_utf8_bom}")
  kiro_windows_text(${CMAKE_CURRENT_SOURCE_DIR}/LICENSE LICENSE.txt)
  install(TARGETS ${KIRO_PROGRAMS} RUNTIME DESTINATION .)
  install(FILES data/kiro.chn data/kiro.prg ${CMAKE_CURRENT_BINARY_DIR}/README.txt
          ${CMAKE_CURRENT_BINARY_DIR}/README-ja.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
          DESTINATION .)
else()
  add_custom_target(kiro_man_pages ALL DEPENDS ${kiro_man_outputs} ${kiro_man_ja_outputs})
  install(TARGETS ${KIRO_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${kiro_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Where man looks for a Japanese user's pages; English stays the default elsewhere.
  install(FILES ${kiro_man_ja_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  install(FILES data/kiro.chn data/kiro.prg DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Debian's change log goes in the package alone (a component outside the plain install).
  set(kiro_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
  add_custom_command(OUTPUT ${kiro_changelog}
    COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > ${kiro_changelog}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog)
  add_custom_target(kiro_changelog ALL DEPENDS ${kiro_changelog})
  install(FILES ${kiro_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME kiro)
set(CPACK_PACKAGE_VENDOR "the kiro developers")
set(CPACK_PACKAGE_CONTACT "kiro developers <dev@kiro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Read here rather than named as CPACK_PACKAGE_DESCRIPTION_FILE, which CPack 3.25
# hands to the Debian control file with its apostrophes escaped for XML.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/packaging/description.txt CPACK_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kiro-${PROJECT_VERSION}-win64)
  # One folder inside, so that a zip unzipped where it was saved (Downloads,
  # or any tool's "extract here") keeps its files together.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The whole install, and the component that only the package holds.
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CMAKE_CURRENT_BINARY_DIR};kiro;ALL;/" "${CMAKE_CURRENT_BINARY_DIR};kiro;debian;/")
endif()
include(CPack)

if(NOT BUILD_TESTING)
  return()
endif()
list(JOIN KIRO_PROGRAMS "," kiro_programs_arg)
list(JOIN KIRO_MAN_PAGES "," kiro_man_pages_arg)
list(JOIN KIRO_MAN_PAGES_JA "," kiro_man_pages_ja_arg)

if(WIN32)
  # The zip, unzipped into a scratch folder, every program run there under wine.
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME windows.zip
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/package_zip.sh
              ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_VERSION}
              ${kiro_programs_arg} ${KIRO_WINE_RUN})
    # kiro-week.exe's page is held against the Linux build's for the same week.
    set(KIRO_HOST_WEEK "" CACHE FILEPATH "kiro-week of a Linux build of this source")
    if(KIRO_HOST_WEEK)
      set_tests_properties(windows.zip PROPERTIES ENVIRONMENT "KIRO_HOST_WEEK=${KIRO_HOST_WEEK}")
    endif()
  endif()
  return()
endif()

# Each man page renders without warnings and carries the project's version.
find_program(KIRO_GROFF groff)
foreach(page ${KIRO_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  add_test(NAME man_page.${name}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${KIRO_GROFF} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/${page}
            -DPAGE=${CMAKE_CURRENT_BINARY_DIR}/${name} -DVERSION=${PROJECT_VERSION}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/man_page_check.cmake)
endforeach()
foreach(page ${KIRO_MAN_PAGES_JA})
  get_filename_component(name ${page} NAME)
  add_test(NAME man_page.ja.${name}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${KIRO_GROFF} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/${page}
            -DPAGE=${CMAKE_CURRENT_BINARY_DIR}/ja/${name} -DVERSION=${PROJECT_VERSION}
            -DENGLISH=${CMAKE_CURRENT_SOURCE_DIR}/${name}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/man_page_check.cmake)
endforeach()

# One word for each thing in every page, help, message and guide (DEVELOPERS.md).
add_test(NAME vocabulary COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/vocabulary.sh ${CMAKE_CURRENT_SOURCE_DIR})
# Every companion's --help fits a terminal of 80 columns.
add_test(NAME help_width
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/help_width.sh ${CMAKE_CURRENT_SOURCE_DIR}
          ${CMAKE_CURRENT_BINARY_DIR} ${kiro_programs_arg})

# `cmake --install` lays out what it should, and the installed program runs.
add_test(NAME install_layout
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
          -DPREFIX=${CMAKE_BINARY_DIR}/install-check -DPROGRAMS=${kiro_programs_arg}
          -DMAN_PAGES=${kiro_man_pages_arg} -DMAN_PAGES_JA=${kiro_man_pages_ja_arg}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/install_check.cmake)

# The rest concerns what users get, which the sanitized builds are not.
if(KIRO_SANITIZE OR KIRO_FUZZ)
  return()
endif()

# The Debian package: built and inspected on every run, checked by lintian, then
# installed, used as a user would and purged where the machine allows it (as root
# on Debian; otherwise that test says why and is skipped).
set(kiro_package_dir ${CMAKE_CURRENT_BINARY_DIR}/package-test)
add_test(NAME package.deb
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/package_deb.sh ${CMAKE_CURRENT_BINARY_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_VERSION} ${kiro_programs_arg}
          ${kiro_man_pages_arg} ${kiro_package_dir} ${kiro_man_pages_ja_arg})
set_tests_properties(package.deb PROPERTIES FIXTURES_SETUP kiro_deb)
add_test(NAME package.lintian
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/package_lintian.sh
          ${kiro_package_dir}/kiro_${PROJECT_VERSION}_amd64.deb)
set_tests_properties(package.lintian PROPERTIES FIXTURES_REQUIRED kiro_deb)
add_test(NAME package.install
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/package_install.sh
          ${kiro_package_dir}/kiro_${PROJECT_VERSION}_amd64.deb ${CMAKE_CURRENT_BINARY_DIR}
          ${PROJECT_VERSION} ${kiro_programs_arg} ${KIRO_FAKETIME_LIB})
set_tests_properties(package.install PROPERTIES FIXTURES_REQUIRED kiro_deb SKIP_RETURN_CODE 77
  RUN_SERIAL ON TIMEOUT 600)

# The README's first command, on a copy of the source with GoogleTest hidden.
add_test(NAME readme.first_command
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/first_command.sh ${CMAKE_CURRENT_SOURCE_DIR}
          ${PROJECT_VERSION})
set_tests_properties(readme.first_command PROPERTIES TIMEOUT 900)
