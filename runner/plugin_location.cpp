/*
 * Works out where the VorlithSSE library is by default, from the executable's directory. The
 * library beside the executable is preferred, and the installed location is used only when nothing
 * is beside it and that location exists.
 */
#include "plugin_location.h"

#include <filesystem>
#include <system_error>

#include "executable_path.h"

namespace vorlith::runner {
namespace {

#if defined(_WIN32)
constexpr const char* kPluginName = "VorlithSSE.dll";
#else
constexpr const char* kPluginName = "libVorlithSSE.so";
#endif

}  // namespace

std::string DefaultPluginPath() {
  const std::string executable = platform::ExecutableDirectory();
  // A bare name would send the loader down the system's library path.
  const std::filesystem::path directory = executable.empty() ? "." : executable;
  const std::filesystem::path beside = directory / kPluginName;
  const std::filesystem::path installed = directory / VORLITH_PLUGIN_DIR_FROM_BIN / kPluginName;
  std::error_code error;
  // The error_code overloads keep exists from throwing. A check that fails counts as absent, so
  // the path beside the executable is returned and the loader's error names it.
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) {
    return installed.lexically_normal().string();
  }
  return beside.string();
}

}  // namespace vorlith::runner
