# The Windows distribution, from the cross build: a zip of tarnwell.exe with a short text, and
# an installer built with NSIS (makensis) from packaging/windows/tarnwell.nsi. Both land in
# dist/ of the build folder.
set(_windows ${PROJECT_SOURCE_DIR}/packaging/windows)
set(_dist ${CMAKE_BINARY_DIR}/dist)
set(_zip ${_dist}/tarnwell-${PROJECT_VERSION}-windows.zip)
set(_stage ${CMAKE_BINARY_DIR}/zip-stage/tarnwell-${PROJECT_VERSION})
add_custom_command(
  OUTPUT ${_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip-stage
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage} ${_dist}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tarnwell> ${_windows}/README.txt ${_stage}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip-stage
          ${CMAKE_COMMAND} -E tar cf ${_zip} --format=zip tarnwell-${PROJECT_VERSION}
  DEPENDS tarnwell ${_windows}/README.txt
  COMMENT "Packing ${_zip}"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${_zip})

find_program(TARNWELL_MAKENSIS makensis)
if(TARNWELL_MAKENSIS)
  set(_setup ${_dist}/tarnwell-${PROJECT_VERSION}-setup.exe)
  add_custom_command(
    OUTPUT ${_setup}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dist}
    COMMAND ${TARNWELL_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION} -DEXE=$<TARGET_FILE:tarnwell>
            -DREADME=${_windows}/README.txt -DICON=${PROJECT_SOURCE_DIR}/resources/icon101.ico
            -DOUTFILE=${_setup} ${_windows}/tarnwell.nsi
    DEPENDS tarnwell ${_windows}/tarnwell.nsi ${_windows}/README.txt
    COMMENT "Building the installer ${_setup}"
    VERBATIM)
  add_custom_target(windows_installer ALL DEPENDS ${_setup})
  set(TARNWELL_SETUP ${_setup})
else()
  message(STATUS "makensis not found: no Windows installer")
endif()
