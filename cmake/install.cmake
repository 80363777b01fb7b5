# Installing the Linux program (cmake --install, GNUInstallDirs) and its Debian package
# (cpack -G DEB): the program, its desktop entry, the icon in the hicolor theme at every size
# drawn by the artwork generator, AppStream metadata and the manual page.
include(GNUInstallDirs)

set(TARNWELL_APPSTREAM_ID "org.example.tarnwell" CACHE STRING "AppStream component id (reverse DNS)")
set(TARNWELL_HOMEPAGE "https://example.org/tarnwell" CACHE STRING
    "The project's web page; the AppStream screenshot is face.png there")
set(TARNWELL_RELEASE_DATE "2026-12-20" CACHE STRING "Date of this version's release, YYYY-MM-DD")

set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_icons ${CMAKE_BINARY_DIR}/icons)
set(_icon_sizes 16 22 24 32 48 64 128 256)
set(_icon_files ${_icon_sizes})
list(TRANSFORM _icon_files REPLACE "^(.+)$" "${_icons}/tarnwell-\\1.png")
add_custom_command(
  OUTPUT ${_icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_icons}
  COMMAND tarnwell-artgen --icons ${_icons}
  DEPENDS tarnwell-artgen
  COMMENT "Drawing the theme icons"
  VERBATIM)
add_custom_target(tarnwell_icons ALL DEPENDS ${_icon_files})

set(_metainfo ${CMAKE_BINARY_DIR}/${TARNWELL_APPSTREAM_ID}.metainfo.xml)
configure_file(${_packaging}/tarnwell.metainfo.xml.in ${_metainfo} @ONLY)

install(TARGETS tarnwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_packaging}/tarnwell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS _icon_sizes)
  install(FILES ${_icons}/tarnwell-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tarnwell.png)
endforeach()
install(FILES ${_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The manual page compressed, as Debian keeps them (-n: the same bytes at every build).
find_program(TARNWELL_GZIP gzip REQUIRED)
set(_man ${CMAKE_BINARY_DIR}/tarnwell.1.gz)
add_custom_command(
  OUTPUT ${_man}
  COMMAND ${TARNWELL_GZIP} -9n -c ${_packaging}/tarnwell.1 > ${_man}
  DEPENDS ${_packaging}/tarnwell.1
  COMMENT "Compressing the manual page")
add_custom_target(tarnwell_man ALL DEPENDS ${_man})
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: its dependencies come from the shared libraries the program links
# (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME tarnwell)
set(CPACK_PACKAGE_VENDOR "tarnwell developers")
set(CPACK_PACKAGE_CONTACT "tarnwell maintainers <tarnwell@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "round analog clock that stays above all windows")
set(CPACK_PACKAGE_DESCRIPTION
    "An 88-pixel round analog clock in a borderless window above all other windows, with an\n"
    "optional second hand, the date, four daily alarms and a quick countdown. It hides while\n"
    "the pointer is over it, and with Ctrl held it stays and can be dragged.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL ${TARNWELL_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The xcb platform plugin is loaded at run time, so no linked library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
