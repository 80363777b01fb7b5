# End-to-end tests of the real Linux binary: each script starts its own Xvfb (numbered by
# -displayfd), a window manager (openbox; awesome, i3 and icewm for the place tests; icewm and
# fvwm3 with their default configurations for the desktops test, and there also marco,
# mate-settings-daemon-common, xfwm4, mutter and cinnamon) and trayer,
# and drives the program with xdotool and XTEST (libXtst). They need xvfb, i3-wm, awesome, icewm, fvwm3, libxtst6,
# openbox, trayer, xdotool, x11-utils, x11-apps, x11-xserver-utils, xclip and imagemagick; the
# StatusNotifierItem hosts' test also xfce4-panel, lxqt-panel, dbus-daemon and gdbus (libglib2.0-bin);
# the Cinnamon tray test cinnamon and xapp-sn-watcher.
# A missing tool fails the test.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TARNWELL_E2E_SCRIPTS
  display
  window
  tray
  sni_tray
  cinnamon_tray
  menu
  drag
  alarm
  dialog
  settings_file
  place
  shared_machine
  scale
  desktops
)
foreach(name IN LISTS TARNWELL_E2E_SCRIPTS)
  add_test(NAME e2e_${name}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${name}_test.py $<TARGET_FILE:tarnwell>)
  set_tests_properties(e2e_${name} PROPERTIES TIMEOUT 300 LABELS e2e)
endforeach()
# The scale test compares the screen with the face as tarnwell-face draws it (tools/).
set_property(TEST e2e_scale APPEND PROPERTY ENVIRONMENT
             TARNWELL_FACE=$<$<TARGET_EXISTS:tarnwell-face>:$<TARGET_FILE:tarnwell-face>>)

# The X requests that map, stack and focus windows, from every client (win32/xrecord.c):
# scripts/wine-ctest records them beside the Windows end-to-end tests for their failures.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TARNWELL_XCB_RECORD IMPORTED_TARGET xcb-record xcb)
if(TARNWELL_XCB_RECORD_FOUND)
  add_executable(tarnwell_xrecord win32/xrecord.c)
  target_compile_options(tarnwell_xrecord PRIVATE -Wall -Wextra $<$<BOOL:${TARNWELL_WERROR}>:-Werror>)
  target_link_libraries(tarnwell_xrecord PRIVATE PkgConfig::TARNWELL_XCB_RECORD)
endif()
