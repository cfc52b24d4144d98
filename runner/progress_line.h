// The progress line a run keeps on a terminal: frames done, of how many
// where that is known or can be estimated, the share done, the speed and
// the time left.
#pragma once

#include <cstdint>
#include <string>

namespace vorlith::runner {

// How many frames the input holds, as far as framehost can tell.
struct FrameTotal {
  std::int64_t frames = 0;  // 0 where unknown
  bool estimated = false;   // from the duration and rate, not a count
};

// "frames 408/1799  22.7%  204.4 fps  0:07 left", with "/~6000" for an
// estimated total; "frames 4025  204.4 fps" where the total is unknown, or
// where the frames done have passed an estimate. `seconds` is the time
// spent so far.
std::string ProgressLine(std::int64_t done, FrameTotal total, double seconds);

}  // namespace vorlith::runner
