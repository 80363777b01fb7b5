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
  # tarnwell_installer(OUTPUT EXE): the installer of the program EXE.
  function(tarnwell_installer output exe)
    get_filename_component(_folder ${output} DIRECTORY)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
      COMMAND ${TARNWELL_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION} -DEXE=${exe}
              -DREADME=${_windows}/README.txt -DICON=${PROJECT_SOURCE_DIR}/resources/icon101.ico
              -DOUTFILE=${output} ${_windows}/tarnwell.nsi
      DEPENDS tarnwell ${exe} ${_windows}/tarnwell.nsi ${_windows}/README.txt
      COMMENT "Building the installer ${output}"
      VERBATIM)
  endfunction()
  set(_setup ${_dist}/tarnwell-${PROJECT_VERSION}-setup.exe)
  tarnwell_installer(${_setup} $<TARGET_FILE:tarnwell>)
  add_custom_target(windows_installer ALL DEPENDS ${_setup})
  set(TARNWELL_SETUP ${_setup})
  # For the upgrade test, not for shipping: the installer of a second build, the same program
  # with bytes of its own appended (Windows loads it alike), so that a replaced file shows.
  set(_second ${CMAKE_BINARY_DIR}/second-build/tarnwell.exe)
  add_custom_command(
    OUTPUT ${_second}
    COMMAND ${CMAKE_COMMAND} -DIN=$<TARGET_FILE:tarnwell> -DOUT=${_second} -P ${PROJECT_SOURCE_DIR}/cmake/secondbuild.cmake
    DEPENDS tarnwell ${PROJECT_SOURCE_DIR}/cmake/secondbuild.cmake
    VERBATIM)
  set(TARNWELL_SECOND_SETUP ${CMAKE_BINARY_DIR}/second-build/tarnwell-second-setup.exe)
  tarnwell_installer(${TARNWELL_SECOND_SETUP} ${_second})
  add_custom_target(windows_second_installer ALL DEPENDS ${TARNWELL_SECOND_SETUP})
else()
  message(STATUS "makensis not found: no Windows installer")
endif()
