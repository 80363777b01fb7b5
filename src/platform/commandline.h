// Carrying out a command line other than "run the clock": each program's entry hands it here.
#pragma once

#include <string>
#include <vector>

#include "platform/cmdline.h"

namespace tw {

// Prints the help or the version, or turns the start with the session on or off, saying what
// it did; an error's message goes to the error output. The program's exit status.
int carryOutCommandLine(const CommandLine& command);

#ifdef _WIN32
// The arguments after the program's name, as Windows splits its command line.
std::vector<std::string> commandLineArguments();
#endif

}  // namespace tw
