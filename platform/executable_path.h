// Where the running program's file is, so that files installed beside it
// can be found, and the program can start itself.
#pragma once

#include <string>

namespace vorlith::platform {

// The program's file; "" when the system does not tell.
std::string ExecutablePath();

// The program's directory, ending in the system's separator; "" (the
// current directory) when the system does not tell.
std::string ExecutableDirectory();

}  // namespace vorlith::platform
