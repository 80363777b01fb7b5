# Tests of the Windows build, included from tests/CMakeLists.txt when the backend is win32;
# ctest runs them under Wine (scripts/wine-ctest).
#   win32_test        the backend: tray record, pop-up menu, handle owners, alarm dialog and
#                     the clock window's messages and services, on real windows
#   ini_profile_test  the settings file cases against the Windows profile functions
#   e2e_*             tarnwell.exe itself, driven with xdotool in the display of wine-ctest
if(NOT TARGET GTest::gtest_main)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

add_executable(win32_test
  ${CMAKE_CURRENT_LIST_DIR}/win32/tray_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/menu_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/handles_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/platform_test.cpp
)
# The program's resources too, for the tests of LoadResPicture and LoadFormIcon.
target_link_libraries(win32_test PRIVATE tarnwell_win32 tarnwell_rc tarnwell_sim GTest::gtest_main tarnwell_warnings)
# One window system for all: the cases run one at a time.
gtest_discover_tests(win32_test DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK wine_display)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/ini_cases.h)
  add_executable(ini_profile_test ${CMAKE_CURRENT_LIST_DIR}/win32/ini_profile_test.cpp)
  target_link_libraries(ini_profile_test PRIVATE tarnwell_win32 GTest::gtest_main tarnwell_warnings)
  gtest_discover_tests(ini_profile_test DISCOVERY_TIMEOUT 60 TEST_PREFIX "WindowsProfile.")
endif()

if(TARGET tarnwell)
  foreach(name window hide drag tray alarm focus single)
    add_test(NAME e2e_win32_${name}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/win32/e2e_${name}.sh $<TARGET_FILE:tarnwell>)
    set_tests_properties(e2e_win32_${name} PROPERTIES TIMEOUT 240 RESOURCE_LOCK wine_display LABELS e2e)
  endforeach()
endif()
