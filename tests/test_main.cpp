// The main of every test program: GoogleTest's, with the standard output unbuffered. Whatever
// a test printed before a crash reaches the log, and a program that ended with a failure having
// printed nothing never came as far as its first test (cmake/wine-run.sh tells the two apart).
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
