// framehost's FFmpeg module: the library that reads video files with
// FFmpeg's libraries (ffmpeg_module_interface.h). framehost links none of
// them, so that a run on YUV4MPEG2, or one that only prints the version,
// loads none; the module is loaded when an input needs it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ffmpeg_module_interface.h"
#include "ffmpeg_reader_options.h"
#include "frame_stream.h"

namespace vorlith::media {

// The module's file name on this system.
#if defined(_WIN32)
inline constexpr const char* kFfmpegModuleName = "framehost_ffmpeg.dll";
#else
inline constexpr const char* kFfmpegModuleName = "framehost_ffmpeg.so";
#endif

class FfmpegModule {
 public:
  // Loads the module at `path` (a path without a directory is in the
  // current directory), which stays loaded for the rest of the process.
  // Throws std::runtime_error with the reason it cannot be used: the
  // system's, or that the library is no module of this framehost's.
  explicit FfmpegModule(const std::string& path);

  // Opens the video of the file that `fd` reads, as FfmpegReader opens it
  // and with its faults, in the module; its frames are decoded straight
  // into frames of the host's. The module decodes a frame or two ahead on
  // a thread of its own; everything the stream says, and every frame it
  // hands over, comes on the calling thread, in the order a reader there
  // would give it.
  std::unique_ptr<FrameStream> Open(int fd, std::string_view peeked, const std::string& input_name,
                                    const FfmpegReaderOptions& options) const;

 private:
  const FhmInterface* interface_;
};

}  // namespace vorlith::media
