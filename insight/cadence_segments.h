// Splits a clip into stretches of one cadence each: telecined (woven frames
// on two adjacent cycle positions), interlaced (every moving frame combed),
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
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "frame_record.h"

namespace vorlith::insight {

enum class CadenceKind { kTelecine, kInterlaced, kProgressive, kMixed, kStill };

// "telecine", "interlaced", "progressive", "mixed", "still".
std::string_view CadenceKindName(CadenceKind kind);

enum class FieldOrder { kUnknown, kTopFirst, kBottomFirst };

struct CadenceSegment {
  std::int64_t first = 0;
  std::int64_t last = 0;  // inclusive
  CadenceKind kind = CadenceKind::kProgressive;
  // Telecine only: the woven frames fall on this cycle position and the
  // next, (woven_position + 1) % 5.
  int woven_position = 0;
  // Telecine and interlaced: which field of a woven frame comes first.
  FieldOrder field_order = FieldOrder::kUnknown;
  // Progressive frames whose stream flags repeat fields: film that a
  // player telecines (soft telecine).
  bool pulldown_by_flags = false;

  friend bool operator==(const CadenceSegment&, const CadenceSegment&) = default;
};

// What a frame shows.
enum class FrameLook : std::uint8_t {
  kStill,   // neither field moved
  kCombed,  // woven from two pictures
  kClean,   // moved, one picture (or, without evidence, not combed)
};

// Which field of the frame its weaves with the previous frame place first,
// where they lean clearly either way.
enum class FieldLean : std::uint8_t { kNone, kTopFirst, kBottomFirst };

// One byte a frame.
struct FrameJudgement {
  constexpr FrameJudgement(FrameLook look = FrameLook::kClean, bool repeated_field = false,
                           bool measured = false, FieldLean lean = FieldLean::kNone)
      : look(look),
        repeated_field(repeated_field),
        measured(measured),
        lean(lean),
        faint(false),
        cut(false) {}

  FrameLook look : 2;
  // One field unchanged while the other moved.
  bool repeated_field : 1;
  // The evidence was measured; without it a frame is never still nor
  // repeated, and a clean frame may not have moved at all.
  bool measured : 1;
  FieldLean lean : 2;
  // Moved in so few blocks that a woven frame's combing may not show.
  bool faint : 1;
  // A new picture in both fields, far more moved than the frames around it.
  bool cut : 1;

  friend bool operator==(const FrameJudgement&, const FrameJudgement&) = default;
};

// "combed", "clean", "still".
std::string_view FrameLookName(FrameLook look);

// What a run knows of its frames' sizes.
struct FrameGeometry {
  std::int64_t blocks_per_frame = 0;  // the blocks the plugin's scan judges
  std::int64_t evidence_blocks = 0;   // the blocks the field evidence looks at
};

// The judgement of each of frames 0 to frames - 1 from its record. Each
// record holds its frame's count (the largest, where it was reported more
// than once, as happens when two filters report on one clip; see
// ReportTally).
//
// A measured frame is still when neither field moved in a thousandth of the
// evidence blocks (and 3): fewer are a stray block of codec noise; so are
// one or two frames that moved in under 2% of the blocks between still
// stretches of at least 3 frames (or the clip's ends), where a coder's new
// group of pictures requantised a still picture. A frame
// one of whose fields moved, and the other in at most an eighth of as many
// blocks, repeats the other field. A measured frame that moved is combed
// when at least 28 of every 255 moved blocks comb (the evidence's own test,
// which leaves out combing that stands still, such as fine detail) and its
// fields do not belong together as a progressive picture's do, or its
// weaves tell a field order (32 of 127 moved blocks more for one field
// first than for the other), or when its report says so (as below) and at
// least 8 of 255 do, or whatever its report when a quarter do; the evidence
// alone counts only where at least as many blocks comb as make a frame
// move. Its weaves lean to a field first where 16 of 127 moved blocks more
// tell that field than the other. The first frame after a cut (a quarter of
// the blocks moved, twice as many as beside it) was measured against
// another picture, so its report alone says whether it is combed. The first
// frame of a clip, before which nothing moved, is still unless its report
// says it is combed, where the run gathered evidence or the clip is that
// one frame.
//
// A frame without evidence is combed when its report says so: it was
// reported with a count that
//  - reaches a thousandth of `blocks_per_frame` (at least 1), so that a few
//    stray blocks never count;
//  - is not dominated: no frame within two of it counts three times as many
//    (a clean frame beside a woven pair, however detailed its picture);
//  - and either reaches 2.5% of `blocks_per_frame`, which detailed clean
//    pictures stay below and interlaced ones pass, or is at least twice the
//    smallest count within two frames of it (a woven frame of faint
//    material).
// A frame that was not reported counts at most `threshold` where that is
// known, and otherwise less than the smallest count reported (one threshold
// holds for the whole run).
std::vector<FrameJudgement> JudgeFrames(const FrameRecords& records, std::int64_t frames,
                                        std::optional<int> threshold, FrameGeometry geometry);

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
// Telecine at phase p predicts combing on positions p and p + 1 and, where
// its frames were measured, a repeated field on p and p + 2 and none on the
// other two: so a phase is found also where only one frame of the woven
// pair combs (animation on twos) or none does (slow motion). Interlaced
// video is split by field order: a frame whose combing is too faint to
// count, as small motion is at 1080 lines, but whose weaves lean to the
// segment's field order costs 1, one that moved in under 2% of the blocks,
// too few for its combing to show, 2, and a combed one leaning the other
// way 2.
//
// A stretch of at least 5 still frames takes the segment around it when the
// frames on both sides belong to one, or the one beside it at the clip's
// start or end; otherwise (and when nothing in the clip moves, however
// short the clip) it is a segment of kind still.
//
// Each telecine and interlaced segment's field order comes from its combed
// frames' evidence, else from that of its clean frames that repeat no
// field, else from the stream's flags; adjacent segments of one kind,
// phase and field order are one. A progressive segment where at least a
// quarter of the frames' flags repeat a field is soft telecine.
std::vector<CadenceSegment> SegmentCadence(const std::vector<FrameJudgement>& judgements,
                                           const FrameRecords& records);

// Both steps at once.
std::vector<CadenceSegment> FindCadenceSegments(const FrameRecords& records, std::int64_t frames,
                                                std::optional<int> threshold,
                                                FrameGeometry geometry);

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
