// Frame numbers gathered as a decoder tells them, in increasing order, kept
// as ranges: a damaged stretch of a clip costs one range however long it
// is, and a file damaged throughout costs no more than a range a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_stream.h"

namespace vorlith::media {

class FrameRanges {
 public:
  // Adds `frame`, which is no lower than any added before: it joins the
  // last range where it falls in it or just after it.
  void Add(std::int64_t frame);
  // The stream ended after `frames` frames: what was added at or past that
  // number (told after the last frame) falls on the last frame.
  void EndAt(std::int64_t frames);

  const std::vector<FrameRange>& ranges() const { return ranges_; }

 private:
  std::vector<FrameRange> ranges_;
};

}  // namespace vorlith::media
