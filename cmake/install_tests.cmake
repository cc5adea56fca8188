# The tests of what a user or a packager gets: the manual page against
# --help, the bash completion, and (in a scratch build without the test
# libraries) the installed tree, uninstall, and the Debian package.
add_test(NAME install.man_page COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/man_test.sh
  $<TARGET_FILE:tal> ${PROJECT_BINARY_DIR}/tal.1)
add_test(NAME install.completion COMMAND bash
  ${PROJECT_SOURCE_DIR}/tests/install/completion_test.sh
  ${PROJECT_SOURCE_DIR}/packaging/tal.bash-completion $<TARGET_FILE:tal>)
add_test(NAME install.tree_and_package COMMAND bash
  ${PROJECT_SOURCE_DIR}/tests/install/package_test.sh ${PROJECT_SOURCE_DIR}
  ${PROJECT_BINARY_DIR}/install-test ${PROJECT_VERSION})
set_tests_properties(install.tree_and_package PROPERTIES TIMEOUT 300)
