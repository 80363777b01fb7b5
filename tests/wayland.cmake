# End-to-end tests of the real Linux binary on a Wayland session: a headless sway (as an
# unprivileged user) with Xwayland, a native Wayland window below the clock (foot), a pointer
# device of the tests' own (vpointer, a client of the wlroots virtual pointer protocol), keys
# with wtype and screenshots with grim. The session choice itself is tested without a display.
add_executable(qt_session_test wayland/session_test.cpp)
target_link_libraries(qt_session_test PRIVATE tarnwell_qt tarnwell_test_main tarnwell_warnings)
gtest_discover_tests(qt_session_test DISCOVERY_TIMEOUT 60)

# The clock's view of the pointer under Xwayland, on a clock the test steps.
add_executable(qt_xwayland_test wayland/xwayland_pointer_test.cpp)
target_include_directories(qt_xwayland_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(qt_xwayland_test PRIVATE tarnwell_qt GTest::gtest tarnwell_warnings)
gtest_discover_tests(qt_xwayland_test DISCOVERY_TIMEOUT 60)

# Real compositors nested on an Xvfb (nested.py), the pointer moved by XTEST there: GNOME's
# mutter, KDE's kwin_wayland and weston (mutter, kwin-wayland, weston, dbus-daemon, foot, xvfb,
# imagemagick, libxtst6), and the full GNOME Shell with and without its AppIndicator extension
# (gnome-shell, gnome-shell-extension-appindicator, dconf-gsettings-backend).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(name IN ITEMS mutter kwin weston gnome_shell)
  add_test(NAME wayland_${name}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/wayland/${name}_test.py $<TARGET_FILE:tarnwell>)
  set_tests_properties(wayland_${name} PROPERTIES TIMEOUT 300 LABELS e2e)
endforeach()

# The pointer device: a client of the wlroots virtual pointer protocol (protocols/).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_executable(tarnwell_vpointer wayland/vpointer.c)
target_compile_options(tarnwell_vpointer PRIVATE -Wall -Wextra $<$<BOOL:${TARNWELL_WERROR}>:-Werror>)
target_link_libraries(tarnwell_vpointer PRIVATE tarnwell_wlr_virtual_pointer)

# xwayland: the clock through Xwayland (asked for); layershell: as sway gets it by default;
# scale: the layer surface on an output at scale 2.
foreach(name IN ITEMS xwayland layershell scale)
  add_test(NAME wayland_${name}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/wayland/${name}_test.py $<TARGET_FILE:tarnwell>)
  set_tests_properties(wayland_${name} PROPERTIES TIMEOUT 300 LABELS e2e
                       ENVIRONMENT TARNWELL_VPOINTER=$<TARGET_FILE:tarnwell_vpointer>)
endforeach()
# The scale cases compare the screen with the face as tarnwell-face draws it (tools/).
set_property(TEST wayland_scale APPEND PROPERTY ENVIRONMENT
             TARNWELL_FACE=$<$<TARGET_EXISTS:tarnwell-face>:$<TARGET_FILE:tarnwell-face>>)
