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
      // Pulldown flags without timestamps (a raw H.264 stream): each frame
      // lasts the fields it shows, three or two, at a rate stated for two.
      {"no timestamps, frames of three fields", 40, 0, {kNo, kNo, kNo, kNo}, 40, true, 4, 0.2},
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
      // Frames without timestamps say how long they last: 3:2 from the first.
      const std::int64_t own =
          c.timestamps[i] == kNo && c.last_duration > 0 ? (i % 2 == 0 ? 60 : 40) : 0;
      times.Add(c.timestamps[i], last ? c.last_duration : own);
    }
    const media::Timing timing = times.timing();
    EXPECT_EQ(timing.varied, c.varied) << c.name;
    EXPECT_EQ(timing.frames, c.frames) << c.name;
    EXPECT_NEAR(timing.seconds, c.seconds, c.seconds * 1e-9) << c.name;
  }
}

// A damaged container drops what it cannot parse without a word: where the
// file had errors, a step of whole frames is frames lost, not time; a step
// of another length still says the rate varied.
TEST(FrameTimes, GapsOfWholeFramesInADamagedFileAreNoTime) {
  const struct {
    std::vector<std::int64_t> timestamps;
    bool dropped;
    bool varied;
    double seconds;
  } cases[] = {
      {{0, 40, 200, 240}, false, true, 0.28},
      {{0, 40, 200, 240}, true, false, 0.16},
      {{0, 40, 81, 121}, true, false, 0.161},
      {{0, 40, 140, 180}, true, true, 0.22},
  };
  for (const auto& c : cases) {
    FrameTimes times({1, 1000}, 40, 0);
    for (const std::int64_t timestamp : c.timestamps) times.Add(timestamp, 0);
    const media::Timing timing = times.timing(c.dropped);
    EXPECT_EQ(timing.varied, c.varied) << c.timestamps[2] << (c.dropped ? " dropped" : "");
    EXPECT_EQ(timing.frames, 4);
    EXPECT_NEAR(timing.seconds, c.seconds, 1e-9) << c.timestamps[2];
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
