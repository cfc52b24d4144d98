// The reference form of the field evidence kernel, written as directly as
// the rules read.
#include <algorithm>
#include <cstring>

#include "field_evidence_loop.h"

namespace vorlith::insight {
namespace {

// A block is eight consecutive samples of one row. Add copies exactly this many bytes of each
// field row into the saved rows.
constexpr int kBlockSize = 8;

// Each sum is at most 8 * 255 = 2040.
int SumOfAbsoluteDifferences(const std::uint8_t* a, const std::uint8_t* b) {
  int sum = 0;
  for (int i = 0; i < kBlockSize; ++i) sum += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
  return sum;
}

// The differences between the block's neighbouring samples of one row.
int RowActivity(const std::uint8_t* row) {
  int sum = 0;
  for (int i = 0; i + 1 < kBlockSize; ++i) {
    sum += row[i] > row[i + 1] ? row[i] - row[i + 1] : row[i + 1] - row[i];
  }
  return sum;
}

void CountBlock(const std::uint8_t* top, const std::uint8_t* bottom, const std::uint8_t* next_top,
                const std::uint8_t* saved_top, const std::uint8_t* saved_bottom,
                EvidenceCounts& counts) {
  // Motion compares each field with the same field saved from the previous frame. Own pairs this
  // frame's top and bottom rows, and same_field pairs the top row with the next top-field row.
  // weave_a pairs this top with the previous bottom, and weave_b pairs the previous top with this
  // bottom.
  const int top_motion = SumOfAbsoluteDifferences(top, saved_top);
  const int bottom_motion = SumOfAbsoluteDifferences(bottom, saved_bottom);
  const int own = SumOfAbsoluteDifferences(top, bottom);
  const int same_field = SumOfAbsoluteDifferences(top, next_top);
  const int weave_a = SumOfAbsoluteDifferences(top, saved_bottom);
  const int weave_b = SumOfAbsoluteDifferences(saved_top, bottom);
  // Motion is summed for every block, whether it counts as moved or not.
  counts.top_motion += top_motion;
  counts.bottom_motion += bottom_motion;
  // Detail raises the bar for movement. For example, same_field 40 and activity 24 add 64 >>
  // kDetailShift to kMotionFloor.
  const int floor = kMotionFloor + ((same_field + RowActivity(top)) >> kDetailShift);
  const bool top_moved = top_motion > floor;
  const bool bottom_moved = bottom_motion > floor;
  counts.top_moved += top_moved;
  counts.bottom_moved += bottom_moved;
  // Only blocks in which some field moved contribute to the weave and comb counts.
  if (!top_moved && !bottom_moved) return;
  ++counts.moved;
  // Both comparisons are strict and carry a margin, so near-ties count toward neither order.
  counts.top_first += weave_a + kWeaveMargin < weave_b;
  counts.bottom_first += weave_b + kWeaveMargin < weave_a;
  counts.together += own + kWeaveMargin < std::min(weave_a, weave_b);
  counts.top_across += weave_a + kWeaveMargin < std::min(own, weave_b);
  counts.bottom_across += weave_b + kWeaveMargin < std::min(own, weave_a);
  // A block combs when its two fields differ from each other by more than kCombMargin beyond how
  // much the top field differs from its own next row.
  counts.combed += own > same_field + kCombMargin;
}

// One block at a time, through the loops the vector forms share.
struct ScalarAccumulator {
  static constexpr int kBlocks = 1;

  EvidenceCounts counts;

  // The block count is ignored because this accumulator takes one block per call. The saved rows
  // must be compared before they are overwritten; copying first would make every motion zero.
  void Add(const std::uint8_t* top, const std::uint8_t* bottom, const std::uint8_t* next_top,
           std::uint8_t* saved_top, std::uint8_t* saved_bottom, int) {
    CountBlock(top, bottom, next_top, saved_top, saved_bottom, counts);
    std::memcpy(saved_top, top, kBlockSize);
    std::memcpy(saved_bottom, bottom, kBlockSize);
  }
  EvidenceCounts Total() const { return counts; }
};

}  // namespace

// The saved buffer carries each block's rows from one call to the next, so it must persist across
// a clip's frames.
EvidenceCounts MeasureFieldsScalar(const SampledRows& rows, std::uint8_t* saved) {
  return MeasureFieldsWith<ScalarAccumulator>(rows, saved);
}

}  // namespace vorlith::insight
