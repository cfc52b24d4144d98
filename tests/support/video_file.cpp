/*
 * Opens the path read-only and builds the FFmpeg reader over that descriptor, closing it only once
 * the reader is destroyed.
 */
#include "video_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace vorlith::testing {

VideoFile::VideoFile(const std::string& path, media::FfmpegReaderOptions options,
                     const FhmFrameCalls* host_frames)
    : fd_(open(path.c_str(), O_RDONLY)) {
  if (fd_ < 0) throw std::runtime_error(path + ": cannot open");
  try {
    reader_ = std::make_unique<media::FfmpegReader>(fd_, std::string_view(), path,
                                                    std::move(options), host_frames);
  } catch (...) {
    // A throwing constructor runs no destructor, so the descriptor is closed here.
    close(fd_);
    throw;
  }
}

VideoFile::~VideoFile() {
  reader_.reset();
  close(fd_);
}

}  // namespace vorlith::testing
