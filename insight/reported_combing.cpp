#include "reported_combing.h"

#include <algorithm>
#include <limits>

#include "report_tally.h"

namespace vorlith::insight {
namespace {

// The judgement from counts, as fractions of the blocks in a frame.
constexpr std::int64_t kFloorPerMille = 1;
constexpr std::int64_t kCombedLevelPerMille = 25;
// A frame this many times another's count dominates it ...
constexpr std::int64_t kDominatingRatio = 3;
// ... and one this many times the weakest beside it stands out from it.
constexpr std::int64_t kStandingOutRatio = 2;
// How far either side a frame's neighbours reach: two frames cover every
// clean frame's nearest woven one in a 3:2 cycle.
constexpr std::int64_t kReach = 2;

// What is known of each frame's count: the count itself where the frame was
// reported, otherwise the most it can have been.
class KnownCounts {
 public:
  KnownCounts(const RunRecords& records, std::optional<int> threshold) : records_(records) {
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t f = 0; f < records.size(); ++f) {
      if (records[f].reported()) smallest = std::min<std::int64_t>(smallest, records[f].blocks);
    }
    // Without reports the bound does not matter: no frame is combed.
    bound_ = BoundedBlocks(threshold ? *threshold : smallest - 1);
  }
  std::int64_t operator[](std::int64_t f) const {
    const FrameRecord& record = records_[static_cast<std::size_t>(f)];
    return record.reported() ? std::int64_t{record.blocks} : bound_;
  }

 private:
  const RunRecords& records_;
  std::int64_t bound_ = 0;
};

}  // namespace

std::vector<bool> CombedByReports(const RunRecords& records, std::optional<int> threshold,
                                  std::int64_t blocks_per_frame) {
  const auto frames = static_cast<std::int64_t>(records.size());
  const KnownCounts counts(records, threshold);
  const std::int64_t floor = std::max<std::int64_t>(1, blocks_per_frame * kFloorPerMille / 1000);
  const std::int64_t level =
      std::max<std::int64_t>(1, (blocks_per_frame * kCombedLevelPerMille + 500) / 1000);
  std::vector<bool> combed(records.size(), false);
  for (std::int64_t f = 0; f < frames; ++f) {
    const std::int64_t count = counts[f];
    if (!records[static_cast<std::size_t>(f)].reported() || count < floor) continue;
    bool dominated = false;
    std::int64_t weakest = count;
    for (std::int64_t g = std::max<std::int64_t>(0, f - kReach);
         g <= std::min(frames - 1, f + kReach); ++g) {
      if (g == f) continue;
      const std::int64_t other = counts[g];
      dominated = dominated || other >= kDominatingRatio * count;
      weakest = std::min(weakest, other);
    }
    combed[static_cast<std::size_t>(f)] =
        !dominated && (count >= level || count >= kStandingOutRatio * weakest);
  }
  return combed;
}

}  // namespace vorlith::insight
