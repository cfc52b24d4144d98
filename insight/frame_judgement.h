// The first step of finding a clip's cadence: what each frame shows. Still,
// combed or clean, and whether one of its fields repeats the previous
// frame's while the other moved, the mark of pulldown. Where a frame's field
// evidence was measured the judgement rests on it, its combing taken
// against what moved; where it was not (the first frame, or a run without
// evidence), on the report lines alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "frame_record.h"

namespace vorlith::insight {

// What a frame shows.
enum class FrameLook : std::uint8_t {
  kStill,   // neither field moved
  kCombed,  // woven from two pictures
  kClean,   // moved, one picture (or, without evidence, not combed)
};

// Which field of the frame its weaves with the previous frame place first,
// where they lean clearly either way.
enum class FieldLean : std::uint8_t { kNone, kTopFirst, kBottomFirst };

// Two bytes a frame.
struct FrameJudgement {
  constexpr FrameJudgement(FrameLook look = FrameLook::kClean, bool repeated_field = false,
                           bool measured = false, FieldLean lean = FieldLean::kNone)
      : look(look),
        repeated_field(repeated_field),
        measured(measured),
        lean(lean),
        faint(false),
        cut(false),
        pairs_across(false) {}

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
  // Combed, while its first field (in its weaves' lean) and the previous
  // frame's second field were taken at one moment: one picture split across
  // two frames, as film shifted by a field makes every frame.
  bool pairs_across : 1;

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
// move, and in a faint frame (under 2% of the blocks moved) only where its
// weaves tell a field order: a fifth of a handful of moved blocks combs by
// chance. Its weaves lean to a field first where 16 of 127 moved blocks
// more tell that field than the other; they lean, and tell an order, only
// where at least 6 blocks more tell the one field than the other. A combed
// frame pairs across (`pairs_across`) where, of its moved blocks, at least
// 28 of 255 pair its first field (in its lean) with the previous frame's
// second, and at least four times as many as pair its own two fields. The
// first frame after a cut (a quarter of the blocks moved, twice as many as
// beside it) was measured against another picture, so its report alone
// says whether it is combed. The first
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

}  // namespace vorlith::insight
