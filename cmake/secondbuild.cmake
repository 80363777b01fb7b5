# A second build of tarnwell.exe for the upgrade test: IN with a line of its own appended.
#   cmake -DIN=tarnwell.exe -DOUT=second/tarnwell.exe -P secondbuild.cmake
get_filename_component(_folder ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${_folder})
file(COPY_FILE ${IN} ${OUT})
file(APPEND ${OUT} "tarnwell second build\n")
