// Which frames of a clip weave two pictures, from its segments.
#pragma once

#include <cstdint>
#include <vector>

#include "cadence_kinds.h"
#include "frame_judgement.h"

namespace vorlith::insight {

// Whether the frames a segment predicts woven: for telecine those whose two
// fields its film gives two pictures (two in five of 3:2, one in five of
// 2:3:3:2, every frame of shifted 2:2), for interlaced all, otherwise none.
bool PredictsWoven(const CadenceSegment& segment, std::int64_t frame);

// Whether each judged frame weaves two pictures, as its segment predicts
// it, and where the picture was held, as in animation on twos or a freeze,
// as the evidence shows. A woven telecine frame weaves one picture where the
// frame that turns one field from its first picture to its second while
// repeating the other did not move: under 3:2 the first woven frame itself
// (it repeats the field of the picture before), the second the frame after
// it (which repeats its second field).
// Held pictures leave a frame that did not move at one place cycle after
// cycle, slow motion that moves too little to see at any place: so a
// measured frame that did not move shows a held picture only where the
// frame at its place in the cycle before or after it did not move either.
std::vector<bool> WovenFrames(const std::vector<CadenceSegment>& segments,
                              const std::vector<FrameJudgement>& judgements);

}  // namespace vorlith::insight
