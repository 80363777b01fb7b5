# Tests of the Windows build, included from tests/CMakeLists.txt when the backend is win32;
# ctest runs them under Wine (scripts/wine-ctest).
#   win32_test        the backend: tray record, pop-up menu, handle owners, alarm dialog and
#                     the clock window's messages and services, on real windows
#   ini_profile_test  the settings file cases against the Windows profile functions
#   e2e_*             tarnwell.exe itself, driven with xdotool in the display of wine-ctest
#                     (e2e_tray with taskbar_restart, which makes the shell forget the icon and
#                     announce a restarted taskbar)
#   e2e_win32_deploy  the installer and uninstaller as a deployment tool runs them (detached: no
#                     console, no standard handles), over a running clock, and an upgrade
add_executable(win32_test
  ${CMAKE_CURRENT_LIST_DIR}/win32/tray_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/menu_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/handles_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/platform_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/alarm_slots_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/dpi_test.cpp
)
# The program's resources too, for the tests of LoadResPicture and LoadFormIcon.
target_link_libraries(win32_test PRIVATE tarnwell_win32 tarnwell_rc tarnwell_sim tarnwell_test_main version tarnwell_warnings)
# Another program's keyboard, for the raw input cases; found beside win32_test.exe.
add_executable(keyboard ${CMAKE_CURRENT_LIST_DIR}/win32/keyboard.cpp)
target_link_libraries(keyboard PRIVATE tarnwell_warnings)
add_dependencies(win32_test keyboard)
# One window system for all: the cases run one at a time.
gtest_discover_tests(win32_test DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK wine_display)

add_executable(ini_profile_test ${CMAKE_CURRENT_LIST_DIR}/win32/ini_profile_test.cpp)
target_link_libraries(ini_profile_test PRIVATE tarnwell_win32 tarnwell_test_main tarnwell_warnings)
gtest_discover_tests(ini_profile_test DISCOVERY_TIMEOUT 60 TEST_PREFIX "WindowsProfile.")

# What a restarted taskbar does to the clock's icon, for e2e_tray.
add_executable(taskbar_restart ${CMAKE_CURRENT_LIST_DIR}/win32/taskbar_restart.cpp)
target_link_options(taskbar_restart PRIVATE -municode)
target_link_libraries(taskbar_restart PRIVATE tarnwell_warnings)
foreach(name window hide drag tray alarm place cli focus single dpi)
  add_test(NAME e2e_win32_${name}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/win32/e2e_${name}.sh $<TARGET_FILE:tarnwell>
                   $<TARGET_FILE:taskbar_restart>)
  set_tests_properties(e2e_win32_${name} PROPERTIES TIMEOUT 240 RESOURCE_LOCK wine_display LABELS e2e)
endforeach()
# Without makensis there is no installer to test: the test then fails on the missing file
# instead of being left out.
if(TARNWELL_SETUP)
  set(_setup ${TARNWELL_SETUP})
else()
  set(_setup ${CMAKE_BINARY_DIR}/dist/no-installer-makensis-was-not-found.exe)
endif()
add_test(NAME e2e_win32_installer
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/win32/e2e_installer.sh $<TARGET_FILE:tarnwell> ${_setup}
                 ${CMAKE_BINARY_DIR}/dist/tarnwell-${PROJECT_VERSION}-windows.zip)
set_tests_properties(e2e_win32_installer PROPERTIES TIMEOUT 240 RESOURCE_LOCK wine_display LABELS e2e)

# What keeps Wine's desktop up for the whole run of scripts/wine-ctest.
add_executable(desktop_keeper WIN32 ${CMAKE_CURRENT_LIST_DIR}/win32/desktop_keeper.cpp)
target_link_options(desktop_keeper PRIVATE -municode)
target_link_libraries(desktop_keeper PRIVATE tarnwell_warnings)

# A program started as Explorer or a deployment tool starts it, for e2e_win32_deploy.
add_executable(detached WIN32 ${CMAKE_CURRENT_LIST_DIR}/win32/detached.cpp)
target_link_options(detached PRIVATE -municode)
target_link_libraries(detached PRIVATE tarnwell_warnings)
if(TARNWELL_SECOND_SETUP)
  set(_second ${TARNWELL_SECOND_SETUP})
else()
  set(_second ${CMAKE_BINARY_DIR}/second-build/no-installer-makensis-was-not-found.exe)
endif()
add_test(NAME e2e_win32_deploy
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/win32/e2e_deploy.sh $<TARGET_FILE:tarnwell> ${_setup} ${_second}
                 $<TARGET_FILE:detached>)
set_tests_properties(e2e_win32_deploy PROPERTIES TIMEOUT 240 RESOURCE_LOCK wine_display LABELS e2e)
