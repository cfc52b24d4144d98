// The states a frame can be explained by, and what each predicts of a frame:
// a pattern of combed and repeated fields that a frame against it pays for.
// The split (CheapestStates) finds the cheapest sequence of these states.
#pragma once

#include <cstdint>

#include "film_layouts.h"
#include "frame_judgement.h"

namespace vorlith::insight {
namespace cadence_state {

// The states of the split. Where several explain the frames equally well the
// first wins, so the plainer kinds go first: a short clip without combing is
// progressive rather than a telecine that has not yet woven, and 3:2, first
// in the table of film patterns, before the rarer patterns.
// Interlaced video is split by its field order, which its frames' weaves
// tell even where they comb too faintly to count.
inline constexpr int kProgressive = 0;
inline constexpr int kInterlacedTop = 1;
inline constexpr int kInterlacedBottom = 2;
// Film in layout i of FilmLayouts() is state kFirstPhase + i; 3:2 woven at
// positions p and p + 1 is kFirstPhase + p.
inline constexpr int kFirstPhase = 3;

// Mixed, after every film layout; the count of states the split chooses
// from; and still, given after the split, never by it.
int MixedState();
int StateCount();
int StillState();

// The film layout of a state from kFirstPhase up to MixedState().
const FilmLayout& LayoutOf(int state);

// The most a frame costs against a state's prediction.
inline constexpr std::int64_t kMismatchCost = 10;

// What a segment of film in a pattern other than the table's first (3:2,
// the one common enough to believe on a short stretch) pays on top of every
// change of segment: a rarer pattern must explain its frames better than the
// plain kinds and 3:2 by this much before it is believed, so that a short
// stretch that happens to fit it (an edit, a few still or woven frames
// between other kinds) keeps the plainer answer.
inline constexpr std::int64_t kRarePatternCost = 40;

}  // namespace cadence_state

// What beginning a segment in `state` costs beyond the change itself: 0, or
// kRarePatternCost for the rarer film patterns.
std::int64_t EntryCost(int state, FieldRate rate = FieldRate::kUnknown);

// Whether the split may choose `state` in a clip at field rate `rate`: all
// but the film layouts of patterns never carried at that rate.
bool OfferedAt(int state, FieldRate rate);

// What explaining `judgement` of frame `frame` by `state` costs: 0 where the
// state predicts what the frame shows, up to kMismatchCost where it does
// not (see SegmentCadence).
// `in_freeze` marks a still frame of a stretch long enough to be a segment
// of its own (a freeze, a title card): a hold that says nothing of which
// pictures the film's pattern holds.
std::int64_t FrameCost(int state, std::int64_t frame, const FrameJudgement& judgement,
                       bool in_freeze = false);

}  // namespace vorlith::insight
