// The reader's log lines on their way to the host. Straight on at first;
// while a thread decodes ahead of the frames asked for (decode_ahead.h),
// kept, and taken with the frame whose decoding brought them, then passed
// on as that frame is handed over: the host hears each line when a reader
// that decodes on the host's thread would have told it, before the frame
// it came with, and never a line of a frame it never asked for.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "media_log.h"

namespace vorlith::media {

class LogRelay {
 public:
  explicit LogRelay(MediaLogSink sink) : sink_(std::move(sink)) {}

  // The reader's sink: one line, from any thread.
  void Write(std::string_view line);

  // From now on lines are kept until taken.
  void Hold();
  // The lines kept since the last call.
  std::vector<std::string> TakeKept();
  // Passes `lines` on, on the thread that reads the stream.
  void PassOn(const std::vector<std::string>& lines) const;
  // Lines pass straight on again; those kept are dropped.
  void Release();

 private:
  MediaLogSink sink_;
  std::mutex mutex_;
  bool holding_ = false;
  std::vector<std::string> kept_;
};

}  // namespace vorlith::media
