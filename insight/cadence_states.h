// The states a frame can be explained by, and what each predicts of a frame:
// a pattern of combed and repeated fields that a frame against it pays for.
// The split (CheapestStates) finds the cheapest sequence of these states.
#pragma once

#include <cstdint>

#include "frame_judgement.h"

namespace vorlith::insight {
namespace cadence_state {

// The states of the split. Where several explain the frames equally well the
// first wins, so the plainer kinds go first: a short clip without combing is
// progressive rather than a telecine that has not yet woven.
// Interlaced video is split by its field order, which its frames' weaves
// tell even where they comb too faintly to count.
inline constexpr int kProgressive = 0;
inline constexpr int kInterlacedTop = 1;
inline constexpr int kInterlacedBottom = 2;
// Telecine woven at positions p and p + 1 is state kFirstPhase + p.
inline constexpr int kFirstPhase = 3;
inline constexpr int kMixed = kFirstPhase + 5;
inline constexpr int kStates = kMixed + 1;
inline constexpr int kStill = kStates;  // given after the split, never by it

// The most a frame costs against a state's prediction.
inline constexpr std::int64_t kMismatchCost = 10;

}  // namespace cadence_state

// What explaining `judgement` of frame `frame` by `state` costs: 0 where the
// state predicts what the frame shows, up to kMismatchCost where it does
// not (see SegmentCadence).
std::int64_t FrameCost(int state, std::int64_t frame, const FrameJudgement& judgement);

}  // namespace vorlith::insight
