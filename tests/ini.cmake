# Tests of the settings file engine. ini.cpp is compiled straight into the test program so that
# it depends on nothing else of the core.
find_package(GTest REQUIRED)
include(GoogleTest)

add_executable(ini_test ${CMAKE_CURRENT_LIST_DIR}/ini_test.cpp ${CMAKE_CURRENT_LIST_DIR}/../src/platform/ini.cpp)
target_include_directories(ini_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../src)
target_link_libraries(ini_test PRIVATE GTest::gtest_main)
if(TARGET tarnwell_warnings)
  target_link_libraries(ini_test PRIVATE tarnwell_warnings)
endif()
gtest_discover_tests(ini_test)
