# Manual pages, made from the programs' own --help by packaging/manpages
# (help2man) after the programs are built, and installed compressed into
# share/man/man1: tavrel(1), tavrel-initdb(1), tavrel-cli(1) and
# tavrel-cli-COMMAND(1) for every command.
find_program(TAVREL_HELP2MAN help2man)
find_program(TAVREL_LOCALEDEF localedef)
if(NOT TAVREL_HELP2MAN OR NOT TAVREL_LOCALEDEF OR NOT EXISTS /usr/share/i18n/locales/ru_RU)
  message(FATAL_ERROR "The manual pages need help2man and the locale definitions of the package \"locales\": "
                      "tools/install-deps build installs them")
endif()
set(TAVREL_MAN_DIR ${PROJECT_BINARY_DIR}/man)
add_custom_command(
  OUTPUT ${TAVREL_MAN_DIR}/.stamp
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/manpages ${TAVREL_MAN_DIR} ${PROJECT_VERSION}
          $<TARGET_FILE:tavrel> $<TARGET_FILE:tavrel-cli> $<TARGET_FILE:tavrel-initdb>
  COMMAND ${CMAKE_COMMAND} -E touch ${TAVREL_MAN_DIR}/.stamp
  DEPENDS tavrel tavrel-cli tavrel-initdb ${PROJECT_SOURCE_DIR}/packaging/manpages
  COMMENT "Manual pages from the programs' --help"
  VERBATIM)
add_custom_target(tavrel_manpages ALL DEPENDS ${TAVREL_MAN_DIR}/.stamp)
install(DIRECTORY ${TAVREL_MAN_DIR}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        FILES_MATCHING PATTERN "*.1.gz" PATTERN ".*" EXCLUDE)
