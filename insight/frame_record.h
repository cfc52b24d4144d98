// What a run keeps of each frame, indexed by frame number: everything the
// stats, the plot and the cadence segments read once the run is over: the
// plugin's count where it reported the frame, the field evidence, and what
// the stream says of the frame's fields. A record is 12 bytes, so that a
// run of hours stays small whatever it reports (400,000 frames, over four
// hours of film, take 4.8 MB; finding the segments takes 5 bytes a frame
// more), and the records are kept in blocks that are never moved, so that
// the table grows by a block at a time without holding two copies of
// itself.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "field_evidence_forms.h"

namespace vorlith::insight {

// What the input says of a frame, as the decoder or the y4m header gives it.
struct StreamFlags {
  static constexpr std::uint8_t kInterlaced = 1;
  static constexpr std::uint8_t kTopFieldFirst = 2;
  static constexpr std::uint8_t kRepeatField = 4;
  // Set when the input says anything of the frame's fields at all; the
  // others mean nothing without it.
  static constexpr std::uint8_t kKnown = 8;
  // Set when the input can mark a repeated field (and so kRepeatField
  // means something either way); a stream-wide field order cannot.
  static constexpr std::uint8_t kRepeatKnown = 32;
};

struct FrameRecord {
  // The largest count a report line gave for the frame, or kNotReported, in
  // 24 bits. Counts beyond kMostBlocks (no frame has that many blocks: the
  // largest frames have about a million) are taken as kMostBlocks.
  static constexpr std::uint32_t kNotReported = (std::uint32_t{1} << 24) - 1;
  static constexpr std::uint32_t kMostBlocks = kNotReported - 1;
  std::uint32_t blocks : 24 = kNotReported;
  // Of 255, the share of the moved blocks whose first field, in the order
  // their weaves tell most, was taken with the previous frame's second field
  // (EvidenceCounts::top_across where at least as many tell the top field
  // first as the bottom one, else ::bottom_across).
  std::uint32_t across : 8 = 0;

  // Set in `flags` when the frame's evidence was measured (never for the
  // first frame); the other bits are StreamFlags.
  static constexpr std::uint8_t kMeasured = 16;
  // The share of the evidence blocks where each field moved against the
  // previous frame, in 65535ths (kMovedWhole): at least 1 where any moved.
  static constexpr std::int64_t kMovedWhole = 65535;
  std::uint16_t top_moved = 0;
  std::uint16_t bottom_moved = 0;
  // Of 127, the moved blocks whose weaves tell the top field first less
  // those that tell the bottom field first, as a share of the moved blocks.
  std::int8_t field_order = 0;
  // Of 255, the shares of the moved blocks whose own fields were taken at
  // one moment, and whose own weave combs (EvidenceCounts::together and
  // ::combed).
  std::uint8_t together = 0;
  std::uint8_t combed = 0;
  std::uint8_t flags = 0;  // StreamFlags and kMeasured

  bool reported() const { return blocks != kNotReported; }
  bool measured() const { return (flags & kMeasured) != 0; }
};
// With what finding the segments takes, 17 bytes a frame.
static_assert(sizeof(FrameRecord) <= 12, "a record of at most 12 bytes a frame");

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

// Keeps in `record` the evidence of its frame (when there is any) and the
// stream's flags; its count stays as it is.
void KeepEvidence(FrameRecord& record, const std::optional<EvidenceCounts>& evidence,
                  std::uint8_t stream_flags);

// Calls visit(frame, blocks) for each reported frame of frames 0 to
// frames - 1, in order.
template <class Visit>
void ForEachReportedFrame(const FrameRecords& records, std::int64_t frames, Visit visit) {
  for (std::int64_t f = 0; f < frames && f < records.size(); ++f) {
    if (records[f].reported()) visit(f, std::int64_t{records[f].blocks});
  }
}

}  // namespace vorlith::insight
