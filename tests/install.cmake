# Tests of the Linux program as it is used and installed: its command line, and (with the
# packaging in cmake/install.cmake) the installed files and the Debian package.
add_test(NAME cli COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cli_test.sh $<TARGET_FILE:tarnwell>)
