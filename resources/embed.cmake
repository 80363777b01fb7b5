# Turns artwork files into C++ byte arrays, run by the build as
#   cmake -DOUTPUT=<file.cpp> -DINPUT_DIR=<dir> -DNAMES=<a.bmp;b.ico;...> -P embed.cmake
# For every file "name.ext" the output defines tw::res::embedded::name_ext (the bytes) and
# name_ext_size. Plain CMake, so that it runs on the build machine when cross-compiling too.
set(_text "// Generated from the artwork files by resources/embed.cmake. Do not edit.\n")
string(APPEND _text "#include <cstddef>\n#include <cstdint>\n\nnamespace tw::res::embedded {\n")
foreach(_name IN LISTS NAMES)
  string(MAKE_C_IDENTIFIER "${_name}" _id)
  file(READ "${INPUT_DIR}/${_name}" _hex HEX)
  string(LENGTH "${_hex}" _digits)
  math(EXPR _bytes "${_digits} / 2")
  # 16 bytes to a line (CMake's regular expressions have no {16}).
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _hex "${_hex}")
  string(REPEAT "0x..," 16 _line)
  string(REGEX REPLACE "(${_line})" "\\1\n  " _hex "${_hex}")
  string(APPEND _text "\nextern const uint8_t ${_id}[];\nextern const size_t ${_id}_size;\n"
         "const uint8_t ${_id}[] = {\n  ${_hex}\n};\nconst size_t ${_id}_size = ${_bytes};\n")
endforeach()
string(APPEND _text "\n}  // namespace tw::res::embedded\n")
file(WRITE "${OUTPUT}" "${_text}")
