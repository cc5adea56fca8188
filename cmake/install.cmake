# Installing: the program, its manual page, its documents, the sample
# register and the bash completion, under CMAKE_INSTALL_PREFIX (DESTDIR
# honoured). The manual page takes the project version, and the date of
# that version's entry in CHANGELOG.md, so that the page is the same on
# every build.
include(GNUInstallDirs)
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md TAL_RELEASE_LINE
  REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9-]+$")
string(REGEX REPLACE ".* - " "" TAL_MAN_DATE "${TAL_RELEASE_LINE}")
if(NOT TAL_MAN_DATE)
  string(TIMESTAMP TAL_MAN_DATE "%Y-%m-%d" UTC)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
configure_file(${PROJECT_SOURCE_DIR}/man/tal.1.in ${PROJECT_BINARY_DIR}/tal.1 @ONLY)
install(TARGETS tal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/tal.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md CHANGELOG.md LICENSE examples/SAMPLE.26
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/tal.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tal)
