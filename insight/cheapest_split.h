// The state of every frame in the split of a clip that explains its judged
// frames for the least cost (see SegmentCadence), and the still stretches
// that are segments of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "film_patterns.h"
#include "frame_judgement.h"

namespace vorlith::insight {

// A still stretch at least this long is a segment of its own where the
// frames around it do not belong to one.
inline constexpr std::int64_t kLeastStillSegment = 5;

// The states of a clip at field rate `rate` (see OfferedAt).
std::vector<std::uint8_t> CheapestStates(const std::vector<FrameJudgement>& judgements,
                                         FieldRate rate);

// Gives the still state to every long stretch of still frames that the
// frames on its two sides do not both place in one state, and to a stretch
// of any length that is the whole clip.
void MarkStillStretches(const std::vector<FrameJudgement>& judgements,
                        std::vector<std::uint8_t>& states);

}  // namespace vorlith::insight
