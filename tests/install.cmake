# Tests of the Linux program as it is used and installed: its command line, and (with the
# packaging in cmake/install.cmake) the installed files and the Debian package.
add_test(NAME cli COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cli_test.sh $<TARGET_FILE:tarnwell>)
# Installs into a root-owned prefix and installs and removes the Debian package: root only,
# one at a time.
add_test(NAME install COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install PROPERTIES TIMEOUT 300 LABELS e2e RESOURCE_LOCK tarnwell_system_package)
