# The backend's logic for the desktops in the field, without a display: where the window manager
# does not keep the clock above (x11/keepabove.h), the layer surface's output and its drag
# (wayland/layershell.h) and its scale, the menu's place beside it (menuplace.h), the seat's
# devices as they come and go (wayland/seatdevice.h).
add_executable(qt_desktops_test desktops/keepabove_test.cpp desktops/layershell_test.cpp
               desktops/menuplace_test.cpp desktops/seatdevice_test.cpp desktops/layerscale_test.cpp)
target_link_libraries(qt_desktops_test PRIVATE tarnwell_qt tarnwell_test_main tarnwell_warnings
                      tarnwell_wayland_test_server)
gtest_discover_tests(qt_desktops_test DISCOVERY_TIMEOUT 60)
