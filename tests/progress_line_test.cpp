// The progress line: the share done and the time left, of a counted total
// or of one estimated from the duration, and the bare count where neither
// holds.
#include "progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlith::runner {
namespace {

TEST(ProgressLine, TellsTheShareDoneAndTheTimeLeft) {
  const struct {
    std::int64_t done;
    FrameTotal total;
    double seconds;
    const char* line;
  } cases[] = {
      {408, {1799, false}, 2.0, "frames 408/1799  22.7%  204.0 fps  0:07 left"},
      {4025, {6000, true}, 20.0, "frames 4025/~6000  67.1%  201.2 fps  0:10 left"},
      {1000, {900000, false}, 10.0, "frames 1000/900000  0.1%  100.0 fps  2:29:50 left"},
      {4025, {0, false}, 20.0, "frames 4025  201.2 fps"},
      // An estimate that the frames have passed says nothing any more.
      {6001, {6000, true}, 30.0, "frames 6001  200.0 fps"},
      {1799, {1799, false}, 9.0, "frames 1799/1799  100.0%  199.9 fps  0:00 left"},
      // No time has passed yet: no speed, so no time left either.
      {0, {1799, false}, 0.0, "frames 0/1799  0.0%  0.0 fps"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressLine(c.done, c.total, c.seconds), c.line) << c.done;
  }
}

}  // namespace
}  // namespace vorlith::runner
