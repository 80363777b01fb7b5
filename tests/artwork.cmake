# Tests of the artwork and of the bitmap decoder, included from tests/CMakeLists.txt.
#   bmp_test      the decoder on small hand-made bitmaps
#   artwork_test  the geometry of the embedded artwork, and (in the native build, where the
#                 generator is built) that the generator redraws the committed files byte for byte
add_executable(bmp_test ${CMAKE_CURRENT_LIST_DIR}/bmp_test.cpp)
target_link_libraries(bmp_test PRIVATE tarnwell_core tarnwell_test_main tarnwell_warnings)
gtest_discover_tests(bmp_test DISCOVERY_TIMEOUT 60)

add_executable(artwork_test ${CMAKE_CURRENT_LIST_DIR}/artwork_test.cpp)
target_link_libraries(artwork_test PRIVATE tarnwell_core tarnwell_test_main tarnwell_warnings)
if(NOT CMAKE_CROSSCOMPILING)  # as resources/CMakeLists.txt builds the generator
  target_compile_definitions(artwork_test PRIVATE
    TARNWELL_ARTGEN="$<TARGET_FILE:tarnwell-artgen>"
    TARNWELL_ARTWORK_DIR="${PROJECT_SOURCE_DIR}/resources")
  add_dependencies(artwork_test tarnwell-artgen)
endif()
gtest_discover_tests(artwork_test DISCOVERY_TIMEOUT 60)
