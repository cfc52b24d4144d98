// How framehost's answer for a case compares with the case's truth: the
// label (kind, and for film its pattern and placement) of each frame, which frames weave two
// pictures, each segment's field order, and whether soft telecine was told; ffmpeg idet's verdicts
// on the same frames beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "truth_table.h"

namespace vorlith::footage {

// A cadence segment of framehost's stats JSON.
struct Segment {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::string kind;  // telecine, interlaced, progressive, mixed, still, blended, hybrid
  std::optional<int> woven_position;        // telecine: the first of its positions
  std::optional<std::string> field_order;   // "top", "bottom"; none when not said
  std::optional<double> pulldown_flags;     // the fraction of frames flagged to repeat a field
  std::optional<std::string> pattern;       // film: "3:2", "2:2", ...; 3:2 when not said
  std::optional<std::int64_t> film_offset;  // film: its placement's offset
  std::optional<double> video_share;        // hybrid: the share of the picture that is video
};

// What framehost said of a case.
struct FramehostAnswer {
  std::int64_t frames = 0;
  std::vector<Segment> segments;
  // Its per-frame judgement of which frames weave two pictures, when its
  // CSV has one; otherwise the segments say.
  std::optional<std::vector<bool>> woven;
  bool summary_tells_soft_telecine = false;
};

// A run of frames whose label framehost got wrong.
struct LabelMiss {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::string truth;  // "telecine 3:2@2", "interlaced", ...
  std::string given;
};

// A telecine or interlaced segment whose field order is not the truth's.
struct FieldOrderMiss {
  Segment segment;
  FieldOrder truth = FieldOrder::kNone;
};

struct CaseScore {
  std::int64_t frames = 0;
  std::int64_t judged_frames = 0;  // those not within two of a true change of label
  std::int64_t right_labels = 0;
  double label_accuracy = 0;
  double woven_accuracy = 0;
  double idet_woven_accuracy = 0;
  // idet's single-frame verdicts taken for labels: progressive (not woven)
  // on progressive and still frames, woven on interlaced ones; idet names
  // no film, blend or hybrid.
  double idet_label_accuracy = 0;
  bool has_blended = false;      // the truth has blended frames
  int field_order_segments = 0;  // woven kinds' segments over frames with an order
  int field_order_right = 0;
  bool truth_has_field_order = false;
  std::optional<bool> soft_telecine_told;  // none when the case has no soft telecine
  std::vector<LabelMiss> misses;
  std::vector<FieldOrderMiss> field_order_misses;
};

// A frame's label as the scorer compares them: the kind, and for film (telecine,
// hybrid) its pattern and the least offset that puts the picture
// boundaries where its placement does, as "telecine 2:3:3:2@3". A truth
// row of film without a pattern is 3:2 at its phase; a 3:2 segment without
// a film offset is placed by its positions; another without one has no
// placement, and no label of the truth's.
std::string TruthLabel(const TruthRow& row);
std::string SegmentLabel(const Segment* segment);

// Frames within this distance of a true change of label
// are not judged: where exactly a cut falls is for the segments' own tests.
inline constexpr int kChangeMargin = 2;

// Throws std::runtime_error when the answers do not cover the truth's frames.
CaseScore ScoreCase(const std::vector<TruthRow>& truth, const FramehostAnswer& answer,
                    const std::vector<bool>& idet_woven);

// The targets a case must meet: every label right but 1 in 100, the right
// field order on every segment of a woven kind, framehost's woven frames
// at least as right as idet's and, where `woven_target` is given and the
// case has no blended frames, right at least that often, and soft telecine
// told where there is some. Each target missed gives a line in the result.
std::vector<std::string> MissedTargets(const CaseScore& score,
                                       std::optional<double> woven_target = std::nullopt);

}  // namespace vorlith::footage
