#include "cadence_states.h"

namespace vorlith::insight {

using namespace cadence_state;
namespace {

constexpr std::int64_t kMixedCost = 3;
// An interlaced frame whose combing is too faint to count, but whose weaves
// lean to the segment's field order, and a combed one whose weaves lean the
// other way.
constexpr std::int64_t kLeaningCleanCost = 1;
// A clean frame in interlaced video that moved too little for its combing
// to show.
constexpr std::int64_t kFaintCleanCost = 2;
constexpr std::int64_t kOpposedLeanCost = 2;

// What a state makes of a frame at `position` in its cycle that shows
// `judgement`. For telecine, `rel` is the position counted from the first
// woven one: the frames at 0 and 1 weave two pictures, and those at 0 and 2
// repeat a field of the frame before them (the field that film frame gave
// three times). So a frame at 0 shows a repeated field, or nothing moved;
// at 1 anything; at 2 a repeated field without combing, or nothing moved;
// at 3 and 4 one picture, moved or not.
std::int64_t TelecineCost(std::int64_t rel, const FrameJudgement& judgement) {
  const bool woven_position = rel <= 1;
  if (!judgement.measured && judgement.look != FrameLook::kStill) {
    return (judgement.look == FrameLook::kCombed) == woven_position ? 0 : kMismatchCost;
  }
  switch (judgement.look) {
    case FrameLook::kStill:
      // Held pictures (animation on twos) leave one frame of the pair
      // clean, and then either frame may be the one; a frame at 0 that
      // did not move makes the held picture start with the cycle's film
      // frame, as it does where both were made from frame 0.
      return rel == 0 ? 1 : 0;
    case FrameLook::kCombed:
      if (!woven_position) return kMismatchCost;
      // At 0 the repeated field may drown in the coding noise.
      return rel == 0 && !judgement.repeated_field ? 2 : 0;
    case FrameLook::kClean:
      if (judgement.repeated_field) return rel <= 2 ? 0 : kMismatchCost;
      // Slow motion may hide the combing of the frame at 1; at 0 and 2 a
      // field should have been repeated.
      if (rel == 1) return 4;
      return rel == 0 || rel == 2 ? 6 : 0;
  }
  return kMismatchCost;
}

}  // namespace

std::int64_t FrameCost(int state, std::int64_t frame, const FrameJudgement& judgement) {
  if (judgement.look == FrameLook::kStill) {
    return state >= kFirstPhase && state < kMixed
               ? TelecineCost((frame % 5 - (state - kFirstPhase) + 5) % 5, judgement)
               : 0;
  }
  if (state == kMixed) return kMixedCost;
  const bool combed = judgement.look == FrameLook::kCombed;
  // Only pulldown repeats one field and not the other.
  const std::int64_t repeat = judgement.repeated_field ? kMismatchCost - 2 : 0;
  if (state == kProgressive) return combed ? kMismatchCost : repeat;
  if (state == kInterlacedTop || state == kInterlacedBottom) {
    const FieldLean order =
        state == kInterlacedTop ? FieldLean::kTopFirst : FieldLean::kBottomFirst;
    const bool agrees = judgement.lean == order;
    if (combed) {
      return repeat + (agrees || judgement.lean == FieldLean::kNone ? 0 : kOpposedLeanCost);
    }
    // Only pulldown repeats a field, which leans as a woven frame does.
    if (judgement.repeated_field) return kMismatchCost;
    if (agrees) return kLeaningCleanCost;
    return judgement.faint ? kFaintCleanCost : kMismatchCost;
  }
  return TelecineCost((frame % 5 - (state - kFirstPhase) + 5) % 5, judgement);
}

}  // namespace vorlith::insight
