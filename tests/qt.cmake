# Tests of the Linux backend (tests/qt), included from tests/CMakeLists.txt when the backend is qt.
#   qt_test      on Qt's offscreen platform, no display: the form timers on a clock the test
#                steps, the window's region and face rows, the icon reader, the tray's press
#                mapping, the short date, the hub against a fake session (hub_test) and the
#                sessions' own decisions (session_test, crossings_test)
#   qt_x11_test  against an Xvfb of its own: the hand-built XInput requests, the pointer query,
#                the session bus probe
add_executable(qt_test
  ${CMAKE_CURRENT_LIST_DIR}/qt/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/timers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/icon_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/tray_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/hub_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt/crossings_test.cpp
)
target_link_libraries(qt_test PRIVATE tarnwell_qt GTest::gtest tarnwell_warnings)
gtest_discover_tests(qt_test DISCOVERY_TIMEOUT 60)

# Where the X connection itself is under test (the hand-built XInput requests, the tick's
# pointer query, the session bus probe): against an Xvfb that the test starts.
add_executable(qt_x11_test ${CMAKE_CURRENT_LIST_DIR}/qt/x11_test.cpp)
target_link_libraries(qt_x11_test PRIVATE tarnwell_qt GTest::gtest tarnwell_warnings)
gtest_discover_tests(qt_x11_test DISCOVERY_TIMEOUT 60)
