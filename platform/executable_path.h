// Where the running program's file is, so that files installed beside it
// can be found.
#pragma once

#include <string>

namespace vorlith::platform {

// The program's directory, ending in the system's separator; "" (the
// current directory) when the system does not tell.
std::string ExecutableDirectory();

}  // namespace vorlith::platform
