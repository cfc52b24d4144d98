// How framehost's answer for a case compares with the case's truth: the
// label (kind and phase) of each frame, which frames weave two pictures,
// each segment's field order, and whether soft telecine was told; ffmpeg
// idet's verdicts on the same frames beside it.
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
  std::string kind;                        // telecine, interlaced, progressive, mixed, still
  std::optional<int> woven_position;       // telecine: the first of its two positions
  std::optional<std::string> field_order;  // "top", "bottom"; none when not said
  std::optional<double> pulldown_flags;    // the fraction of frames flagged to repeat a field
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
  std::string truth;  // "telecine@2", "interlaced", ...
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
  int field_order_segments = 0;  // telecine and interlaced segments over frames with an order
  int field_order_right = 0;
  bool truth_has_field_order = false;
  std::optional<bool> soft_telecine_told;  // none when the case has no soft telecine
  std::vector<LabelMiss> misses;
  std::vector<FieldOrderMiss> field_order_misses;
};

// Frames within this distance of a true change of label (kind or phase)
// are not judged: where exactly a cut falls is for the segments' own tests.
inline constexpr int kChangeMargin = 2;

// Throws std::runtime_error when the answers do not cover the truth's frames.
CaseScore ScoreCase(const std::vector<TruthRow>& truth, const FramehostAnswer& answer,
                    const std::vector<bool>& idet_woven);

// The targets a case must meet: every label right but 1 in 100, the right
// field order on every telecine and interlaced segment, framehost's woven
// frames at least as right as idet's, and soft telecine told where there is
// some. Each target missed gives a line in the result.
std::vector<std::string> MissedTargets(const CaseScore& score);

}  // namespace vorlith::footage
