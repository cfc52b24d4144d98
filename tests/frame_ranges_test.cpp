// The frames where a decoder's faults fell, gathered as ranges: marks of one
// frame, of neighbours and of frames told after the stream's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame_ranges.h"

namespace vorlith::testing {
namespace {

using media::FrameRange;

TEST(FrameRanges, JoinNeighboursAndPlaceWhatCameAfterTheEndOnTheLastFrame) {
  const struct {
    std::string name;
    std::vector<std::int64_t> marks;
    std::int64_t frames;  // where the stream ended
    std::vector<FrameRange> ranges;
  } cases[] = {
      {"none", {}, 40, {}},
      {"one frame told twice", {7, 7}, 40, {{7, 7}}},
      {"neighbours join", {3, 4, 5, 9}, 40, {{3, 5}, {9, 9}}},
      {"the first and the last frame", {0, 39}, 40, {{0, 0}, {39, 39}}},
      // A file cut short: what it lost is told once its last frame is out.
      {"after the end alone", {40}, 40, {{39, 39}}},
      {"after the end, beside the last frame", {37, 38, 39, 40}, 40, {{37, 39}}},
      {"after the end, apart from earlier ones", {10, 40, 40}, 40, {{10, 10}, {39, 39}}},
      // A stream that never gave a frame has no frame to mark.
      {"no frame at all", {0}, 0, {{0, 0}}},
  };
  for (const auto& c : cases) {
    media::FrameRanges ranges;
    for (const std::int64_t frame : c.marks) ranges.Add(frame);
    ranges.EndAt(c.frames);
    EXPECT_EQ(ranges.ranges(), c.ranges) << c.name;
  }
}

}  // namespace
}  // namespace vorlith::testing
