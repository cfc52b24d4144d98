// How a video file is read with FFmpeg's libraries: by the FFmpeg reader in
// framehost's FFmpeg module, as framehost asks the module for it.
#pragma once

#include <optional>

#include "media_log.h"

namespace vorlith::media {

struct FfmpegReaderOptions {
  // The stream's index in the file; empty for the best video stream.
  std::optional<int> stream_index;
  // Other pixel formats than 8-bit 4:2:0 (yuv420p, yuvj420p) are refused
  // unless they may be converted with libswscale.
  bool convert_to_yv12 = false;
  // FFmpeg's own log (errors, with `verbose` warnings too) and the reports
  // of frames that fail to decode; see ffmpeg_log.h for how FFmpeg's global
  // log callback is routed while the reader is open.
  MediaLogSink log;
  bool verbose = false;
};

}  // namespace vorlith::media
