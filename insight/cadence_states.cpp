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
// Only pulldown repeats one field and not the other, and only film pairs a
// frame's first field with the frame before it.
constexpr std::int64_t kFilmMarkCost = kMismatchCost - 2;
// A still frame where film predicts a new picture: film may hold a picture
// (animation on twos, a freeze), but a slower pattern that holds it there
// explains the frame better, so that over a segment the pattern whose
// holds fall where the frames are still wins over a faster one whose
// pictures repeat in their place.
constexpr std::int64_t kHeldPictureCost = 1;

// What film predicting `predicted` makes of a frame that shows `judgement`.
// Under 3:2 woven at positions 0 and 1 the frame at 0 weaves two pictures
// and repeats a field of the frame before it (the field that picture gave
// three times), the one at 1 weaves two new pictures, the one at 2 repeats
// a field without weaving, and those at 3 and 4 show one new picture; the
// other patterns' frames are of these kinds too, or hold a picture (still).
// So a frame that weaves and repeats shows a repeated field, or nothing
// moved; one that weaves two new pictures anything; one that repeats
// without weaving a repeated field without combing, or nothing moved; one
// new picture one picture, moved or not; a held picture nothing moved.
std::int64_t FilmCost(const FramePrediction& predicted, const FrameJudgement& judgement,
                      bool in_freeze) {
  const bool held = predicted.repeated == 2;
  const bool repeats = predicted.repeated == 1;
  if (!judgement.measured && judgement.look != FrameLook::kStill) {
    return (judgement.look == FrameLook::kCombed) == predicted.woven ? 0 : kMismatchCost;
  }
  switch (judgement.look) {
    case FrameLook::kStill:
      // A still frame among moving ones where the film predicts a new
      // picture (and so also a woven frame that repeats a field, which
      // makes a held picture start with the film frame that gave three
      // fields, as it does where both were made from one picture) is a
      // hold the pattern did not foresee. A frame that repeats a field
      // without weaving may show its picture held; a freeze holds whatever
      // the pattern.
      if (in_freeze) return 0;
      return predicted.repeated == 0 || predicted.woven ? kHeldPictureCost : 0;
    case FrameLook::kCombed:
      if (!predicted.woven) return kMismatchCost;
      // The repeated field may drown in the coding noise.
      return repeats && !judgement.repeated_field ? 2 : 0;
    case FrameLook::kClean:
      if (held) return kMismatchCost;
      if (judgement.repeated_field) return predicted.woven || repeats ? 0 : kMismatchCost;
      // Slow motion may hide the combing of a frame that weaves two new
      // pictures; a frame that repeats should have repeated a field.
      if (predicted.woven && !repeats) return 4;
      return repeats ? 6 : 0;
  }
  return kMismatchCost;
}

// What a frame's pairs across say against a state's prediction. A frame
// that pairs across where the state predicts otherwise costs as a repeated
// field does against progressive video; one that does not where film
// repeats no field, and so is told from interlaced video only by its
// pairs, costs as much.
std::int64_t PairingCost(bool predicted, bool repeats_fields, const FrameJudgement& judgement) {
  if (!judgement.measured || judgement.look == FrameLook::kStill) return 0;
  if (judgement.pairs_across && !predicted) return kFilmMarkCost;
  if (!judgement.pairs_across && predicted && !repeats_fields) return kFilmMarkCost;
  return 0;
}

const FilmPattern& PatternOfState(int state) {
  return FilmPatterns()[static_cast<std::size_t>(LayoutOf(state).placement.pattern)];
}

std::int64_t VideoCost(int state, const FrameJudgement& judgement) {
  const bool combed = judgement.look == FrameLook::kCombed;
  const std::int64_t repeat = judgement.repeated_field ? kFilmMarkCost : 0;
  if (state == kProgressive) return combed ? kMismatchCost : repeat;
  const FieldLean order = state == kInterlacedTop ? FieldLean::kTopFirst : FieldLean::kBottomFirst;
  const bool agrees = judgement.lean == order;
  if (combed) {
    return repeat + (agrees || judgement.lean == FieldLean::kNone ? 0 : kOpposedLeanCost);
  }
  // Only pulldown repeats a field, which leans as a woven frame does.
  if (judgement.repeated_field) return kMismatchCost;
  if (agrees) return kLeaningCleanCost;
  return judgement.faint ? kFaintCleanCost : kMismatchCost;
}

}  // namespace

namespace cadence_state {

int MixedState() { return kFirstPhase + static_cast<int>(FilmLayouts().size()); }
int StateCount() { return MixedState() + 1; }
int StillState() { return StateCount(); }

const FilmLayout& LayoutOf(int state) {
  return FilmLayouts()[static_cast<std::size_t>(state - kFirstPhase)];
}

}  // namespace cadence_state

std::int64_t EntryCost(int state, FieldRate rate) {
  const bool film = state >= kFirstPhase && state < MixedState();
  return film && !PlainAt(PatternOfState(state), rate) ? kRarePatternCost : 0;
}

bool OfferedAt(int state, FieldRate rate) {
  const bool film = state >= kFirstPhase && state < MixedState();
  return !film || CarriedAt(PatternOfState(state), rate);
}

std::int64_t FrameCost(int state, std::int64_t frame, const FrameJudgement& judgement,
                       bool in_freeze) {
  const bool film = state >= kFirstPhase && state < MixedState();
  if (judgement.look == FrameLook::kStill && !film) return 0;
  if (state == MixedState()) return kMixedCost;
  if (!film) return VideoCost(state, judgement) + PairingCost(false, true, judgement);
  const FilmLayout& layout = LayoutOf(state);
  const FramePrediction& predicted =
      layout
          .cycle[static_cast<std::size_t>(frame % static_cast<std::int64_t>(layout.cycle.size()))];
  return FilmCost(predicted, judgement, in_freeze) +
         PairingCost(predicted.pairs_across, layout.repeats_fields, judgement);
}

}  // namespace vorlith::insight
