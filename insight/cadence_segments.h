// Splits a clip into stretches of one cadence each: telecined (film in one
// of the table's patterns of fields per picture, laid over the fields from
// some offset), interlaced (every moving frame combed),
// progressive (frames that moved without combing), still (nothing moved) or
// mixed (anything else).
//
// First every frame is judged (JudgeFrames): still, combed or clean, and
// whether one of its fields repeats the previous frame's while the other
// moved, the mark of pulldown. Where a frame's field evidence was measured
// the judgement rests on it, its combing taken against what moved; where it
// was not (the first frame, or a run without evidence), on the report lines
// alone. Then the judgements are split into the stretches that explain them
// best (SegmentCadence). Both are linear in the clip's length and use
// integer arithmetic only, so a clip gives the same segments on every
// machine.
//
// The steps have files of their own: frame_judgement (what each frame
// shows), film_layouts (every way film can lie over the frames, and what
// each predicts of a frame), cadence_states (what each state costs a frame),
// cheapest_split (the states that explain the frames best), segment_kinds
// (the segments those states make) and woven_frames (which frames weave two
// pictures).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cadence_kinds.h"
#include "frame_judgement.h"
#include "frame_record.h"
#include "woven_frames.h"

namespace vorlith::insight {

// Splits the judged frames into segments that cover every frame once, in
// order. Each kind predicts what its frames show, and a frame against its
// segment's prediction costs up to 10 (less where the prediction can fail
// on real footage, such as a woven frame whose combing slow motion hides);
// mixed predicts nothing and costs 3 a moving frame; a still frame says
// nothing of the cadence and costs nothing. Every change of segment costs
// 20, and the cheapest split wins (a dynamic program over the states). So
// one odd cycle in a long segment costs less than leaving it and coming
// back, while a lasting change pays for its boundary within a cycle or two.
// Of equally cheap splits the boundary goes to the latest frame, which is
// the first frame the earlier segment does not explain.
//
// Film predicts of each frame, from the picture each of its fields and the
// previous frame's show, whether it weaves two pictures, repeats a field,
// holds a picture (still) or shows one new picture, and whether its first
// field pairs across with the previous frame's second. 3:2 woven at p and
// p + 1 predicts combing on p and p + 1 and, where its frames were
// measured, a repeated field on p and p + 2 and none on the other two: so a
// phase is found also where only one frame of the woven pair combs
// (animation on twos) or none does (slow motion). A frame that moved where
// film holds a picture is a mismatch; a still frame among moving ones
// costs film that predicts a new picture there 1 and no other state
// anything, so still-heavy progressive video stays progressive while a
// pattern whose holds fall on the still frames wins over a faster one whose
// pictures repeat in their place. A still frame of a stretch of at least
// kLeastStillSegment is a freeze and costs nothing. Film that
// repeats no field (shifted 2:2) is told from interlaced video only by its
// frames' pairs across, and a frame pairing across costs every state that
// does not predict it. Patterns other than 3:2 pay kRarePatternCost on
// entry, so a short stretch that happens to fit one keeps the plainer
// answer. `rate`, the stream's field rate where known, is a prior: 5:5 is
// as plain as 3:2 at 50 fields a second and never chosen at 60, where it
// is field for field 3:2 of film on twos.
//
// Interlaced video is split by field order: a frame whose combing is too
// faint to count, as small motion is at 1080 lines, but whose weaves lean
// to the segment's field order costs 1, one that moved in under 2% of the
// blocks, too few for its combing to show, 2, and a combed one leaning the
// other way 2.
//
// A stretch of at least 5 still frames takes the segment around it when the
// frames on both sides belong to one, or the one beside it at the clip's
// start or end; otherwise (and when nothing in the clip moves, however
// short the clip) it is a segment of kind still.
//
// Each telecine and interlaced segment's field order comes from its combed
// frames' evidence, else from that of its clean frames that repeat no
// field, else from the stream's flags; adjacent segments of one kind,
// film and field order are one. A progressive segment where at least a
// quarter of the frames' flags repeat a field is soft telecine. Where most
// of a segment's frames have flags that say otherwise than its content
// (woven frames flagged progressive, progressive ones interlaced, or the
// other field first), the segment says so.
std::vector<CadenceSegment> SegmentCadence(const std::vector<FrameJudgement>& judgements,
                                           const FrameRecords& records,
                                           FieldRate rate = FieldRate::kUnknown);

// Both steps at once.
std::vector<CadenceSegment> FindCadenceSegments(const FrameRecords& records, std::int64_t frames,
                                                std::optional<int> threshold,
                                                FrameGeometry geometry);

}  // namespace vorlith::insight
