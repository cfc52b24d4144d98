// An FFmpeg reader over a file named by its path, for the tests: the reader
// itself takes a descriptor, as framehost hands it one.
#pragma once

#include <memory>
#include <string>

#include "ffmpeg_reader.h"

namespace vorlith::testing {

class VideoFile {
 public:
  // Opens `path` (std::runtime_error where it cannot be opened) and the
  // reader over it, which may throw MediaError; into the host's frames
  // with `host_frames`.
  VideoFile(const std::string& path, media::FfmpegReaderOptions options,
            const FhmFrameCalls* host_frames = nullptr);
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  media::FfmpegReader& reader() const { return *reader_; }

 private:
  int fd_;
  std::unique_ptr<media::FfmpegReader> reader_;
};

}  // namespace vorlith::testing
