# The Debian package (make deb): CPack's DEB generator, its Depends worked
# out from the shared libraries the program links. The libraries it opens
# only when first needed (audio, PDF, CUPS, XML, CSV) are recommended. The package
# holds the components tal and deb (see install.cmake).
#
# The project has no mail address of its own, and a maintainer address is
# not for the build to make up: whoever builds a package to hand on sets
# TAL_MAINTAINER to "Name <address>". The default names the authors with
# an address in .invalid, the domain kept for names that reach no one.
set(TAL_MAINTAINER "the tal authors <tal@tal.invalid>" CACHE STRING
  "The Maintainer field of the Debian package: Name <address>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the tal authors")
set(CPACK_PACKAGE_CONTACT "${TAL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "full-screen terminal checkbook: checks, bank statement import and reconcile")
set(CPACK_PACKAGE_DESCRIPTION
  "tal keeps one year of a checking account in a check register, a text\n"
  "file of fixed-width records whose extension is the two digits of the\n"
  "year (CHECKS.26). In a full screen it enters and edits checks, deposits\n"
  "and memos, searches them, and shows the checkbook balance, the balance\n"
  "the bank statement should show and the totals by category. It prints\n"
  "checks on preprinted forms and a listing of the register, to a printer\n"
  "device, a command, PDF files or a CUPS queue.\n"
  "\n"
  "It imports the bank's statement (OFX, QFX, QIF or CSV), proposes a match\n"
  "for each line, lets each proposal be reviewed, and reconciles the\n"
  "register with the statement's closing balance. At the end of the year it\n"
  "starts next year's register with the balance carried forward and the\n"
  "records not yet cleared. It exports the register as CSV or as a journal\n"
  "for hledger and ledger.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2, libhpdf-2.3.0, libcups2, libexpat1, libcsv3")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};tal;tal;/" "${PROJECT_BINARY_DIR};tal;deb;/")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
