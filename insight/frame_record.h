// What a run keeps of each frame, indexed by frame number: everything the
// stats, the plot and the cadence segments read once the run is over. A
// record is at most 16 bytes, so that a run of hours stays small whatever
// it reports (400,000 frames, over four hours of film, take 6.4 MB), and the
// records are kept in blocks that are never moved, so that the table grows
// by a block at a time without holding two copies of itself.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace vorlith::insight {

struct FrameRecord {
  // The largest count a report line gave for the frame, or kNotReported.
  // Counts beyond kMostBlocks (no frame has that many blocks: the largest
  // frames have about a million) are taken as kMostBlocks.
  static constexpr std::uint32_t kNotReported = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::uint32_t kMostBlocks = kNotReported - 1;
  std::uint32_t blocks = kNotReported;

  bool reported() const { return blocks != kNotReported; }
};
static_assert(sizeof(FrameRecord) <= 16, "a record of at most 16 bytes a frame");

// The records of frames 0 to size() - 1, each "not reported" until filled.
class FrameRecords {
 public:
  // Makes the table hold at least `frames` records.
  void Extend(std::int64_t frames);
  std::int64_t size() const { return size_; }
  // `frame` must be below size().
  FrameRecord& operator[](std::int64_t frame) {
    return (*blocks_[static_cast<std::size_t>(frame / kBlock)])[static_cast<std::size_t>(frame %
                                                                                         kBlock)];
  }
  const FrameRecord& operator[](std::int64_t frame) const {
    return (*blocks_[static_cast<std::size_t>(frame / kBlock)])[static_cast<std::size_t>(frame %
                                                                                         kBlock)];
  }

 private:
  static constexpr std::int64_t kBlock = 4096;  // records, 64 KiB at most
  std::vector<std::unique_ptr<std::array<FrameRecord, kBlock>>> blocks_;
  std::int64_t size_ = 0;
};

// Calls visit(frame, blocks) for each reported frame of frames 0 to
// frames - 1, in order.
template <class Visit>
void ForEachReportedFrame(const FrameRecords& records, std::int64_t frames, Visit visit) {
  for (std::int64_t f = 0; f < frames && f < records.size(); ++f) {
    if (records[f].reported()) visit(f, std::int64_t{records[f].blocks});
  }
}

}  // namespace vorlith::insight
