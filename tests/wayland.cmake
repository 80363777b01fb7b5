# End-to-end tests of the real Linux binary on a Wayland session: a headless sway (as an
# unprivileged user) with Xwayland, a native Wayland window below the clock (foot), a pointer
# device of the tests' own (vpointer, a client of the wlroots virtual pointer protocol), keys
# with wtype and screenshots with grim. The session choice itself is tested without a display.
add_executable(qt_session_test wayland/session_test.cpp ${PROJECT_SOURCE_DIR}/src/platform/qt/session.cpp)
target_include_directories(qt_session_test PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qt_session_test PRIVATE GTest::gtest_main tarnwell_warnings)
gtest_discover_tests(qt_session_test DISCOVERY_TIMEOUT 60)

# The clock's view of the pointer under Xwayland, on a clock the test steps.
add_executable(qt_xwayland_test wayland/xwayland_pointer_test.cpp)
target_include_directories(qt_xwayland_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(qt_xwayland_test PRIVATE tarnwell_qt GTest::gtest tarnwell_warnings)
gtest_discover_tests(qt_xwayland_test DISCOVERY_TIMEOUT 60)

# Real compositors nested on an Xvfb (nested.py), the pointer moved by XTEST there: GNOME's
# mutter and KDE's kwin_wayland (mutter, kwin-wayland, dbus-daemon, foot, xvfb, imagemagick, libxtst6).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(name IN ITEMS mutter kwin)
  add_test(NAME wayland_${name}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/wayland/${name}_test.py $<TARGET_FILE:tarnwell>)
  set_tests_properties(wayland_${name} PROPERTIES TIMEOUT 300 LABELS e2e)
endforeach()

# The virtual pointer protocol's XML: Debian ships the wlroots protocol set inside the Rust
# crate of the Wayland protocols (librust-wayland-protocols-dev).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(PkgConfig REQUIRED)
find_program(TARNWELL_WAYLAND_SCANNER wayland-scanner)
pkg_check_modules(TARNWELL_WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
file(GLOB _xml_versions
     /usr/share/cargo/registry/wayland-protocols-*/wlr-protocols/unstable/wlr-virtual-pointer-unstable-v1.xml)
set(TARNWELL_VPOINTER_XML "")
if(_xml_versions)
  list(SORT _xml_versions COMPARE NATURAL)
  list(GET _xml_versions -1 TARNWELL_VPOINTER_XML)  # the newest crate version
endif()

set(_missing "")
if(NOT TARNWELL_WAYLAND_SCANNER)
  list(APPEND _missing "wayland-scanner (libwayland-bin)")
endif()
if(NOT TARNWELL_WAYLAND_CLIENT_FOUND)
  list(APPEND _missing "wayland-client (libwayland-dev)")
endif()
if(NOT TARNWELL_VPOINTER_XML)
  list(APPEND _missing "wlr-virtual-pointer-unstable-v1.xml (librust-wayland-protocols-dev)")
endif()

if(_missing)
  # The test is still there, and fails saying what to install (WILL_FAIL turns the echo into a
  # failure).
  list(JOIN _missing ", " _missing)
  foreach(name IN ITEMS xwayland layershell)
    add_test(NAME wayland_${name}
             COMMAND ${CMAKE_COMMAND} -E echo "missing for the Wayland tests: ${_missing} (scripts/deps test installs them)")
    set_tests_properties(wayland_${name} PROPERTIES WILL_FAIL TRUE LABELS e2e)
  endforeach()
  return()
endif()

enable_language(C)
set(_gen ${CMAKE_CURRENT_BINARY_DIR}/wayland)
add_custom_command(
  OUTPUT ${_gen}/wlr-virtual-pointer-unstable-v1-client-protocol.h ${_gen}/wlr-virtual-pointer-unstable-v1-protocol.c
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}
  COMMAND ${TARNWELL_WAYLAND_SCANNER} client-header ${TARNWELL_VPOINTER_XML}
          ${_gen}/wlr-virtual-pointer-unstable-v1-client-protocol.h
  COMMAND ${TARNWELL_WAYLAND_SCANNER} private-code ${TARNWELL_VPOINTER_XML}
          ${_gen}/wlr-virtual-pointer-unstable-v1-protocol.c
  DEPENDS ${TARNWELL_VPOINTER_XML}
  VERBATIM)
add_executable(tarnwell_vpointer wayland/vpointer.c ${_gen}/wlr-virtual-pointer-unstable-v1-protocol.c
               ${_gen}/wlr-virtual-pointer-unstable-v1-client-protocol.h)
target_include_directories(tarnwell_vpointer PRIVATE ${_gen})
target_compile_options(tarnwell_vpointer PRIVATE -Wall -Wextra $<$<BOOL:${TARNWELL_WERROR}>:-Werror>)
target_link_libraries(tarnwell_vpointer PRIVATE PkgConfig::TARNWELL_WAYLAND_CLIENT)

# xwayland: the clock through Xwayland (asked for); layershell: as sway gets it by default.
foreach(name IN ITEMS xwayland layershell)
  add_test(NAME wayland_${name}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/wayland/${name}_test.py $<TARGET_FILE:tarnwell>)
  set_tests_properties(wayland_${name} PROPERTIES TIMEOUT 300 LABELS e2e
                       ENVIRONMENT TARNWELL_VPOINTER=$<TARGET_FILE:tarnwell_vpointer>)
endforeach()
