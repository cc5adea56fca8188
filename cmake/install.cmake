# Installing: the program, its manual page, its documents, the sample
# register and the bash completion, under CMAKE_INSTALL_PREFIX (DESTDIR
# honoured). The manual page takes the project version, and the date of
# that version's entry in CHANGELOG.md, so that the page is the same on
# every build.
#
# Three components: tal (in both), upstream (make install only: the plain
# manual page, CHANGELOG.md, LICENSE) and deb (the Debian package only, as
# Debian ships them: the manual page and the changelog compressed, and the
# licence as a machine-readable copyright file). deb is left out of a full
# install; CPack installs tal and deb.
include(GNUInstallDirs)
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md TAL_RELEASE_LINE
  REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9-]+$")
string(REGEX REPLACE ".* - " "" TAL_MAN_DATE "${TAL_RELEASE_LINE}")
if(NOT TAL_MAN_DATE)
  string(TIMESTAMP TAL_MAN_DATE "%Y-%m-%d" UTC)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(${PROJECT_SOURCE_DIR}/man/tal.1.in ${PROJECT_BINARY_DIR}/tal.1 @ONLY)

# The copyright file from LICENSE: its copyright line, and its permission
# text as a DEP-5 license paragraph (each line indented, blank lines ".").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TAL_LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" TAL_COPYRIGHT_LINE "${TAL_LICENSE}")
set(TAL_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${TAL_LICENSE}" "Permission is hereby" TAL_PERMISSION_AT)
if(NOT TAL_COPYRIGHT OR TAL_PERMISSION_AT LESS 0)
  message(FATAL_ERROR "LICENSE has no copyright line or no permission text")
endif()
string(SUBSTRING "${TAL_LICENSE}" ${TAL_PERMISSION_AT} -1 TAL_LICENSE_TEXT)
string(STRIP "${TAL_LICENSE_TEXT}" TAL_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" TAL_LICENSE_TEXT "${TAL_LICENSE_TEXT}")
string(REPLACE "\n" "\n " TAL_LICENSE_TEXT " ${TAL_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)

# gzip -9n: no name and no time stamp, so the same bytes on every build.
# gzip gives its output the input's time, hence the touch.
find_program(TAL_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/tal.1.gz
  COMMAND ${TAL_GZIP} -9nkf ${PROJECT_BINARY_DIR}/tal.1
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/tal.1.gz
  DEPENDS ${PROJECT_BINARY_DIR}/tal.1 VERBATIM)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/changelog
  COMMAND ${TAL_GZIP} -9nf ${PROJECT_BINARY_DIR}/changelog
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md VERBATIM)
add_custom_target(tal_compressed_docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/tal.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)

install(TARGETS tal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tal)
install(FILES README.md examples/SAMPLE.26 DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tal)
install(FILES packaging/tal.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tal COMPONENT tal)
install(FILES ${PROJECT_BINARY_DIR}/tal.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT upstream)
install(FILES CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT upstream)
install(FILES ${PROJECT_BINARY_DIR}/tal.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)
