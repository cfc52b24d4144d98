/*
 * Grows the table of frame records and packs a frame's field evidence into its small fixed-point
 * fields. Extend adds blocks of 4096 records until the frames fit, leaving earlier blocks where
 * they are. KeepEvidence keeps the stream flags, resets the evidence and scales the counts to
 * shares of 65535, 127 or 255, each clamped by Held to its field's type.
 */
#include "frame_record.h"

#include <algorithm>
#include <limits>

namespace vorlith::insight {
namespace {

// Clamping before the cast makes an out-of-range share saturate rather than wrap.
template <class T>
T Held(std::int64_t value) {
  return static_cast<T>(std::clamp<std::int64_t>(value, std::numeric_limits<T>::min(),
                                                 std::numeric_limits<T>::max()));
}

}  // namespace

void FrameRecords::Extend(std::int64_t frames) {
  // For 5000 frames: 0 blocks, then 1 (4096 < 5000), then 2 (8192), and the loop stops.
  while (static_cast<std::int64_t>(blocks_.size()) * kBlock < frames) {
    blocks_.push_back(std::make_unique<std::array<FrameRecord, kBlock>>());
  }
  if (frames > size_) size_ = frames;
}

void KeepEvidence(FrameRecord& record, const std::optional<EvidenceCounts>& evidence,
                  std::uint8_t stream_flags) {
  record.flags =
      stream_flags & (StreamFlags::kInterlaced | StreamFlags::kTopFieldFirst |
                      StreamFlags::kRepeatField | StreamFlags::kKnown | StreamFlags::kRepeatKnown);
  // Reset first, so a call without evidence leaves no shares from an earlier call.
  record.top_moved = record.bottom_moved = 0;
  record.field_order = 0;
  record.together = record.combed = 0;
  record.across = 0;
  if (!evidence) return;
  record.flags |= FrameRecord::kMeasured;
  const auto moved_share = [&](std::int64_t moved) {
    if (moved <= 0 || evidence->blocks <= 0) return std::uint16_t{0};
    const std::int64_t share =
        (moved * FrameRecord::kMovedWhole + evidence->blocks / 2) / evidence->blocks;
    // Any movement shows as at least 1: 1 moved block of 200000 rounds to 0 and is kept as 1.
    return Held<std::uint16_t>(std::max<std::int64_t>(share, 1));
  };
  record.top_moved = moved_share(evidence->top_moved);
  record.bottom_moved = moved_share(evidence->bottom_moved);
  if (evidence->moved > 0) {
    const auto share = [&](std::int64_t part, std::int64_t whole) {
      // Rounded half away from zero, the same for either sign.
      const std::int64_t scaled = part * whole;
      // Example: 385 rounds to (385+5)/10 = 39 and -385 to (-385-5)/10 = -39.
      return (scaled + (scaled < 0 ? -evidence->moved : evidence->moved) / 2) / evidence->moved;
    };
    record.field_order =
        Held<std::int8_t>(share(evidence->top_first - evidence->bottom_first, 127));
    record.together = Held<std::uint8_t>(share(evidence->together, 255));
    record.combed = Held<std::uint8_t>(share(evidence->combed, 255));
    // A tie counts as top first.
    const bool top_first = evidence->top_first >= evidence->bottom_first;
    record.across =
        Held<std::uint8_t>(share(top_first ? evidence->top_across : evidence->bottom_across, 255));
  }
}

}  // namespace vorlith::insight
