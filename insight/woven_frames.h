// Which frames of a clip weave two pictures, from its segments.
#pragma once

#include <cstdint>
#include <vector>

#include "cadence_kinds.h"
#include "frame_judgement.h"

namespace vorlith::insight {

// Whether the frames a segment predicts woven: for telecine those on its
// two positions, for interlaced all, otherwise none.
bool PredictsWoven(const CadenceSegment& segment, std::int64_t frame);

// Whether each judged frame weaves two pictures, as its segment predicts
// it, and where the picture was held, as in animation on twos or a freeze,
// as the evidence shows. A telecine frame on the first woven position
// weaves the film frames that the frame before it and the frame after it
// show, so it weaves one picture when it did not move; the frame on the
// second position weaves the film frames that it and the frame after it
// show, so it weaves one picture when the frame after it did not move.
// Held pictures leave a frame that did not move at one place cycle after
// cycle, slow motion that moves too little to see at any place: so a
// measured frame that did not move shows a held picture only where the
// frame at its place in the cycle before or after it did not move either.
std::vector<bool> WovenFrames(const std::vector<CadenceSegment>& segments,
                              const std::vector<FrameJudgement>& judgements);

}  // namespace vorlith::insight
