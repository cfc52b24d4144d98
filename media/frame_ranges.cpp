/*
 * Keeps frame numbers as merged ranges and folds the numbers reported past a stream's end onto its
 * last frame.
 */
#include "frame_ranges.h"

#include <algorithm>

namespace vorlith::media {

void FrameRanges::Add(std::int64_t frame) {
  if (!ranges_.empty() && frame <= ranges_.back().last + 1) {
    ranges_.back().last = std::max(ranges_.back().last, frame);
    return;
  }
  ranges_.push_back({frame, frame});
}

void FrameRanges::EndAt(std::int64_t frames) {
  // With {2-3} and {11-12}, EndAt(10) pops {11-12}, leaves {2-3}, and adds {9-9}.
  if (frames <= 0 || ranges_.empty() || ranges_.back().last < frames) return;
  while (!ranges_.empty() && ranges_.back().first >= frames) ranges_.pop_back();
  if (!ranges_.empty()) ranges_.back().last = std::min(ranges_.back().last, frames - 1);
  Add(frames - 1);
}

}  // namespace vorlith::media
