#include <filesystem>
#include <system_error>

#include "executable_path.h"

namespace vorlith::platform {

std::string ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : executable.parent_path().string() + "/";
}

}  // namespace vorlith::platform
