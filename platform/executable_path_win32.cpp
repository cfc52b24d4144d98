#include <windows.h>

#include "executable_path.h"

namespace vorlith::platform {

std::string ExecutablePath() {
  std::string executable(MAX_PATH, '\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameA(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
    if (length == 0) return "";
    // A path that fills the buffer may have been cut short.
    if (length < executable.size()) {
      executable.resize(length);
      return executable;
    }
    executable.resize(executable.size() * 2);
  }
}

std::string ExecutableDirectory() {
  const std::string executable = ExecutablePath();
  return executable.substr(0, executable.find_last_of("\\/") + 1);
}

}  // namespace vorlith::platform
