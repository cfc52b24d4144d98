/*
 * Puts the FFmpeg module's file name in the default plugin's directory.
 */
#include <filesystem>

#include "ffmpeg_module.h"
#include "plugin_location.h"

namespace vorlith::runner {

std::string DefaultFfmpegModulePath() {
  return (std::filesystem::path(DefaultPluginPath()).parent_path() / media::kFfmpegModuleName)
      .string();
}

}  // namespace vorlith::runner
