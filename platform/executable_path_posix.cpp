/*
 * Reads the /proc/self/exe link for the program's path, and cuts it after the last slash for its
 * directory.
 */
#include <filesystem>
#include <system_error>

#include "executable_path.h"

namespace vorlith::platform {

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : executable.string();
}

std::string ExecutableDirectory() {
  const std::string executable = ExecutablePath();
  // A path with no slash gives "", since npos + 1 wraps to 0.
  return executable.empty() ? "" : executable.substr(0, executable.rfind('/') + 1);
}

}  // namespace vorlith::platform
