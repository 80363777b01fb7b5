# Tests of the settings file engine, against the engine's own library (tarnwell_ini), which
# depends on nothing else of the core. GoogleTest is found by tests/CMakeLists.txt.
add_executable(ini_test ${CMAKE_CURRENT_LIST_DIR}/ini_test.cpp)
target_link_libraries(ini_test PRIVATE tarnwell_ini tarnwell_test_main tarnwell_warnings)
gtest_discover_tests(ini_test DISCOVERY_TIMEOUT 60)
