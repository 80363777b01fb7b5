# Tests of the Linux backend (tests/qt), included from tests/CMakeLists.txt when the backend is qt.
#   qt_test      on Qt's offscreen platform, no display: the form timers on a clock the test
#                steps, the window's region and face rows, the icon reader, the tray (its presses,
#                its menu's items and updates, which icon when, on fake hosts), the short date,
#                the hub against a fake session (hub_test) and the sessions' own decisions
#                (session_test, crossings_test)
#   qt_x11_test  against an Xvfb of its own: the hand-built XInput requests, the pointer query,
#                the session bus probe
#   qt_tray_bus_test  the tray icon on a session bus, as a host sees it; and where the watcher is
#                GNOME Shell's, the clock's own XEmbed icon in a tray manager of the test's own
add_executable(qt_test
  ${CMAKE_CURRENT_LIST_DIR}/qt/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/timers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/icon_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/tray_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/single_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/hub_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/crossings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/scale_test.cpp
)
target_include_directories(qt_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})  # posix_fixtures.h
target_link_libraries(qt_test PRIVATE tarnwell_qt GTest::gtest tarnwell_warnings)
gtest_discover_tests(qt_test DISCOVERY_TIMEOUT 60)

# Where the X connection itself is under test (the hand-built XInput requests, the tick's
# pointer query, the session bus probe): against an Xvfb that the test starts.
add_executable(qt_x11_test ${CMAKE_CURRENT_LIST_DIR}/qt/x11_test.cpp)
target_link_libraries(qt_x11_test PRIVATE tarnwell_qt GTest::gtest tarnwell_warnings)
gtest_discover_tests(qt_x11_test DISCOVERY_TIMEOUT 60)

# The tray icon as a StatusNotifierItem host sees it over D-Bus, against a watcher of the test's
# own, and the clock's own XEmbed icon in a tray manager of the test's own: under an Xvfb and a session bus of its own (with_session.sh runs each case, and the listing).
add_executable(qt_tray_bus_test ${CMAKE_CURRENT_LIST_DIR}/qt/traybus_test.cpp)
set_target_properties(qt_tray_bus_test PROPERTIES AUTOMOC ON
                      CROSSCOMPILING_EMULATOR "sh;${CMAKE_CURRENT_LIST_DIR}/qt/with_session.sh")
target_link_libraries(qt_tray_bus_test PRIVATE tarnwell_qt tarnwell_test_main tarnwell_warnings)
gtest_discover_tests(qt_tray_bus_test DISCOVERY_TIMEOUT 60)
