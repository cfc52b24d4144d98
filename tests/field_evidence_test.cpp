// What the field evidence counts as motion, on two frames of one block
// column: a block of one field moved when it changed by more than the
// floor plus an eighth of its detail, so that the requantisation noise of a
// detailed still picture is not motion and a moving edge is.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "field_evidence.h"

namespace vorlith::insight {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 24;

// A plane whose every row is `row`.
std::vector<std::uint8_t> PlaneOf(const std::vector<std::uint8_t>& row) {
  std::vector<std::uint8_t> plane;
  for (int r = 0; r < kHeight; ++r) plane.insert(plane.end(), row.begin(), row.end());
  return plane;
}

// The evidence of `after` against `before`, measured by the reference.
EvidenceCounts Measure(const std::vector<std::uint8_t>& before,
                       const std::vector<std::uint8_t>& after) {
  FieldEvidenceMeter meter(MeasureFieldsScalar);
  const std::vector<std::uint8_t> first = PlaneOf(before);
  const std::vector<std::uint8_t> second = PlaneOf(after);
  EXPECT_FALSE(meter.Measure({first.data(), kWidth, kWidth, kHeight}).has_value());
  const std::optional<EvidenceCounts> counts =
      meter.Measure({second.data(), kWidth, kWidth, kHeight});
  EXPECT_TRUE(counts.has_value());
  return counts.value_or(EvidenceCounts{});
}

TEST(FieldEvidence, MotionMustExceedTheFloorAndAnEighthOfTheDetail) {
  const std::vector<std::uint8_t> flat(kWidth, 100);
  // Stripes of 100 and 160: 7 differences of 60 between neighbours, a
  // detail of 420, so a floor of 24 + 52.
  const std::vector<std::uint8_t> stripes = {100, 160, 100, 160, 100, 160, 100, 160};
  const auto raised = [](std::vector<std::uint8_t> row, int by) {
    for (std::uint8_t& sample : row) sample = static_cast<std::uint8_t>(sample + by);
    return row;
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> before, after;
    bool moved;
  } cases[] = {
      {"flat, 3 levels a sample: the floor", flat, raised(flat, 3), false},
      {"flat, 4 levels a sample", flat, raised(flat, 4), true},
      {"detailed, 9 levels a sample: requantisation", stripes, raised(stripes, 9), false},
      {"detailed, 10 levels a sample", stripes, raised(stripes, 10), true},
      {"detailed, moved by a sample", stripes,
       std::vector<std::uint8_t>{160, 100, 160, 100, 160, 100, 160, 100}, true},
  };
  for (const auto& c : cases) {
    const EvidenceCounts counts = Measure(c.before, c.after);
    EXPECT_EQ(counts.blocks, 1) << c.name;
    EXPECT_EQ(counts.top_moved, c.moved ? 1 : 0) << c.name;
    EXPECT_EQ(counts.bottom_moved, c.moved ? 1 : 0) << c.name;
  }
}

}  // namespace
}  // namespace vorlith::insight
