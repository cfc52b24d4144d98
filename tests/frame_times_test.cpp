// The times of a stream's frames: when the rate varied, and how long the
// frames lasted, whatever numbers a file gives as timestamps.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_times.h"

namespace vorlith::testing {
namespace {

using media::FrameTimes;

constexpr std::int64_t kNo = FrameTimes::kNoTime;
constexpr std::int64_t kLost = INT64_MAX - 1;  // in a case's timestamps: a frame lost here

struct TimesCase {
  std::string name;
  std::int64_t frame_duration;  // in milliseconds
  std::int64_t jump_limit;
  std::vector<std::int64_t> timestamps;  // each frame's, in milliseconds
  std::int64_t last_duration;            // the last frame's own word
  bool varied;
  std::int64_t frames;
  double seconds;
};

TEST(FrameTimes, TellVariedRatesAndTheFramesDurations) {
  const TimesCase cases[] = {
      {"steady", 40, 0, {0, 40, 80, 120}, 40, false, 4, 0.16},
      // The last frame lasts one frame at the stated rate where it says nothing.
      {"steady, the last frame silent", 40, 0, {0, 40, 80}, 0, false, 3, 0.12},
      {"steps within half a frame", 40, 0, {0, 59, 80, 101}, 40, false, 4, 0.141},
      {"half a frame more", 40, 0, {0, 60, 100}, 40, true, 3, 0.14},
      // Forty frames over two seconds: twenty a second, not twenty-five.
      {"a gap", 40, 0, {0, 40, 80, 520, 560}, 40, true, 5, 0.6},
      // The step over a lost frame says nothing of the rate.
      {"a frame lost", 40, 0, {0, 40, kLost, 120, 160}, 40, false, 4, 0.16},
      // A broadcast's splice: a jump past the limit, or back, is no time.
      {"a splice ahead", 40, 10000, {0, 40, 900000, 900040}, 40, false, 4, 0.16},
      {"a splice back", 40, 10000, {5000, 5040, 40, 80}, 40, false, 4, 0.16},
      {"no timestamps", 40, 0, {kNo, kNo, kNo}, 0, false, 3, 0.12},
      {"neither timestamps nor a rate", 0, 0, {kNo, kNo}, 0, false, 0, 0.0},
      // Steps that no 64-bit difference holds, and one that only just fits.
      {"the extremes", 40, 0, {INT64_MIN + 1, INT64_MAX, INT64_MIN + 1}, 40, false, 3, 0.12},
      {"a jump past 2^62", 40, 0, {0, 5000000000000000000}, 40, true, 2, 5e15},
  };
  for (const TimesCase& c : cases) {
    FrameTimes times({1, 1000}, c.frame_duration, c.jump_limit);
    for (std::size_t i = 0; i < c.timestamps.size(); ++i) {
      if (c.timestamps[i] == kLost) {
        times.Break();
        continue;
      }
      const bool last = i + 1 == c.timestamps.size();
      times.Add(c.timestamps[i], last ? c.last_duration : 0);
    }
    const media::Timing timing = times.timing();
    EXPECT_EQ(timing.varied, c.varied) << c.name;
    EXPECT_EQ(timing.frames, c.frames) << c.name;
    EXPECT_NEAR(timing.seconds, c.seconds, c.seconds * 1e-9) << c.name;
  }
}

TEST(FrameTimes, AverageAgainstAStatedRate) {
  media::Timing timing;
  timing.varied = true;
  EXPECT_FALSE(timing.average_rate().has_value());
  EXPECT_FALSE(timing.Departs(media::Ratio{25, 1}));
  timing.frames = 40;
  timing.seconds = 2.0;
  EXPECT_DOUBLE_EQ(*timing.average_rate(), 20.0);
  EXPECT_TRUE(timing.Departs(media::Ratio{25, 1}));
  EXPECT_TRUE(timing.Departs(std::nullopt));
  EXPECT_FALSE(timing.Departs(media::Ratio{20, 1}));
  EXPECT_FALSE(timing.Departs(media::Ratio{2019, 100}));
  EXPECT_TRUE(timing.Departs(media::Ratio{2021, 100}));
  EXPECT_EQ(timing.Describe(),
            "the frame rate varied: 40 frames over 2.000 s, an average of 20.000 a second");
}

}  // namespace
}  // namespace vorlith::testing
