/*
 * Scores one case by checking a cadence answer against per-frame truth, with idet's woven verdicts
 * as a baseline. ScoreCase first checks that the truth, the answer and idet cover the same number
 * of frames. It then maps each frame to its covering segment, scores labels, woven verdicts,
 * per-segment field orders and whether soft telecine was told, and collects all of it in one
 * CaseScore. Truth rows and segments are turned into labels of one shape (kind, then pattern and
 * least offset for film), so they can be compared as plain strings. MissedTargets then turns a
 * finished score into one message for each target it misses.
 */
#include "cadence_score.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "cadence_kinds.h"
#include "film_layouts.h"
#include "film_patterns.h"

namespace vorlith::footage {
namespace {

// Label accuracy below this over judged frames is reported as a miss.
constexpr double kLabelTarget = 0.99;
// A segment counts as telling soft telecine only when its pulldown flag share is strictly above
// this; exactly 0.3 does not count.
constexpr double kPulldownFlagsTold = 0.3;

bool IsFilmKind(std::string_view kind) { return kind == "telecine" || kind == "hybrid"; }

bool IsWovenKind(std::string_view kind) {
  return IsFilmKind(kind) || kind == "interlaced" || kind == "blended";
}

// 3:2 film whose woven frames fall on `position` and the next.
insight::FilmPlacement ThreeTwoAt(int position) {
  // The first layout of pattern 3:2 whose first woven run starts at `position` wins; if none
  // matches, a default placement comes back.
  for (const insight::FilmLayout& layout : insight::FilmLayouts()) {
    if (layout.placement.pattern == insight::FilmPatternIndex("3:2") &&
        insight::FirstWovenRun(layout.placement) == position) {
      return layout.placement;
    }
  }
  return {};
}

// The least offset that lays the pattern's picture boundaries as
// `placement` does.
std::int64_t LeastOffset(const insight::FilmPlacement& placement) {
  const auto& pattern = insight::FilmPatterns()[static_cast<std::size_t>(placement.pattern)];
  const std::int64_t cycle = insight::CycleFields(pattern);
  const auto boundaries = [&](std::int64_t offset) {
    std::vector<bool> starts;
    const insight::FilmPlacement at{placement.pattern, offset};
    for (std::int64_t g = 0; g < cycle; ++g) {
      starts.push_back(insight::PictureOfField(at, g) != insight::PictureOfField(at, g - 1));
    }
    return starts;
  };
  // The offset is first brought into [0, cycle), so a negative offset such as -1 with a cycle of
  // 10 becomes 9.
  const std::vector<bool> wanted = boundaries(((placement.offset % cycle) + cycle) % cycle);
  // The search always ends: at the latest it reaches the normalized offset, whose boundaries are
  // `wanted` by construction. Two offsets that lay the same boundaries therefore get the same
  // number in a label.
  for (std::int64_t offset = 0;; ++offset) {
    if (boundaries(offset) == wanted) return offset;
  }
}

// Builds "kind pattern", then "@" and the least offset when a placement is known, so the truth and
// segment labels match exactly when kind, pattern and boundary layout agree.
std::string FilmLabel(std::string kind, const std::string& pattern,
                      std::optional<insight::FilmPlacement> placement) {
  kind.append(" ").append(pattern);
  if (placement) kind.append("@").append(std::to_string(LeastOffset(*placement)));
  return kind;
}

std::optional<insight::FilmPlacement> SegmentFilm(const Segment& segment) {
  // A missing pattern means 3:2, and an unknown pattern name gives a negative index and no
  // placement.
  const int pattern = insight::FilmPatternIndex(segment.pattern.value_or("3:2"));
  if (pattern < 0) return std::nullopt;
  // An explicit film offset takes precedence over a woven position, and a woven position alone is
  // only understood for 3:2.
  if (segment.film_offset) return insight::FilmPlacement{pattern, *segment.film_offset};
  if (!segment.woven_position || pattern != insight::FilmPatternIndex("3:2")) return std::nullopt;
  return ThreeTwoAt(*segment.woven_position);
}

}  // namespace

std::string TruthLabel(const TruthRow& row) {
  std::string kind(TruthKindName(row.kind));
  if (!row.film()) return kind;
  // A row with no pattern is taken as 3:2, placed by its phase when it has one and otherwise
  // labelled without an offset.
  if (row.pattern.empty()) {
    return FilmLabel(kind, "3:2", row.phase ? std::optional(ThreeTwoAt(*row.phase)) : std::nullopt);
  }
  return FilmLabel(
      kind, row.pattern,
      insight::FilmPlacement{insight::FilmPatternIndex(row.pattern), row.film_offset.value_or(0)});
}

std::string SegmentLabel(const Segment* segment) {
  if (segment == nullptr) return "none";
  // Non-film segments are labelled by their kind alone, so their labels never carry a pattern.
  if (!IsFilmKind(segment->kind)) return segment->kind;
  return FilmLabel(segment->kind, segment->pattern.value_or("3:2"), SegmentFilm(*segment));
}

namespace {

// The segment of each frame (null where none covers it).
std::vector<const Segment*> SegmentOfFrames(const std::vector<Segment>& segments,
                                            std::int64_t frames) {
  std::vector<const Segment*> of(static_cast<std::size_t>(frames), nullptr);
  for (const Segment& segment : segments) {
    // The range is clamped to [0, frames). Where segments overlap, the later one in the list
    // overwrites the earlier for the shared frames.
    for (std::int64_t f = std::max<std::int64_t>(segment.first, 0); f <= segment.last && f < frames;
         ++f) {
      of[static_cast<std::size_t>(f)] = &segment;
    }
  }
  return of;
}

// Whether the segments say that frame f weaves two pictures: a telecine
// segment where its film does, the other woven kinds everywhere.
bool SegmentWeaves(const Segment* segment, std::int64_t f) {
  if (segment == nullptr || !IsWovenKind(segment->kind)) return false;
  // Hybrid, interlaced and blended segments weave on every frame. A telecine segment weaves only
  // where its placement puts two pictures in a frame, and never when no placement can be found.
  if (segment->kind != "telecine") return true;
  const auto film = SegmentFilm(*segment);
  return film && insight::WeavesTwoPictures(*film, f);
}

std::vector<bool> JudgedFrames(const std::vector<TruthRow>& truth) {
  const auto frames = static_cast<std::int64_t>(truth.size());
  std::vector<bool> judged(truth.size(), true);
  // At each frame whose label differs from the previous one, the frames within kChangeMargin on
  // both sides are left out of label accuracy. With a margin of 2 and a change at frame 10, frames
  // 8 to 12 are not judged.
  for (std::int64_t c = 1; c < frames; ++c) {
    if (TruthLabel(truth[c]) == TruthLabel(truth[c - 1])) continue;
    for (std::int64_t f = std::max<std::int64_t>(0, c - kChangeMargin);
         f <= std::min(frames - 1, c + kChangeMargin); ++f) {
      judged[f] = false;
    }
  }
  return judged;
}

double Fraction(std::int64_t part, std::int64_t whole) {
  // An empty whole scores 1.0, so a case with no judged frames cannot miss the label target.
  return whole == 0 ? 1.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// The label that a frame of a held picture (kind still) may also have: a
// still stretch says nothing of the cadence, so it may take the label of the
// frames on both its sides where they agree, or of the one side it has at
// the clip's start or end. Empty for the other frames.
std::vector<std::string> LabelsAroundStillParts(const std::vector<TruthRow>& truth) {
  std::vector<std::string> around(truth.size());
  for (std::size_t first = 0; first < truth.size();) {
    if (truth[first].kind != TruthKind::kStill) {
      ++first;
      continue;
    }
    std::size_t end = first;
    while (end < truth.size() && truth[end].kind == TruthKind::kStill) ++end;
    const std::string before = first > 0 ? TruthLabel(truth[first - 1]) : "";
    const std::string after = end < truth.size() ? TruthLabel(truth[end]) : "";
    // With a progressive frame before and after, the run takes "progressive". With only one side
    // at the clip's edge, it takes that side's label. If the two sides differ, it gets no extra
    // label.
    const std::string label = before.empty()                     ? after
                              : after.empty() || after == before ? before
                                                                 : "";
    for (std::size_t f = first; f < end; ++f) around[f] = label;
    first = end;
  }
  return around;
}

void ScoreLabels(const std::vector<TruthRow>& truth, const std::vector<const Segment*>& of,
                 CaseScore& score) {
  const std::vector<bool> judged = JudgedFrames(truth);
  const std::vector<std::string> around = LabelsAroundStillParts(truth);
  for (std::size_t f = 0; f < truth.size(); ++f) {
    const std::string want = TruthLabel(truth[f]);
    const std::string given = SegmentLabel(of[f]);
    // A frame flagged still may also be labelled "still", and a still-kind frame may take the
    // label of its surroundings.
    const bool right = given == want || (truth[f].still && given == "still") ||
                       (!around[f].empty() && given == around[f]);
    if (judged[f]) {
      ++score.judged_frames;
      if (right) ++score.right_labels;
    }
    // Misses are collected on every frame, judged or not. A miss extends the previous run when it
    // follows directly with the same truth and the same given label.
    if (right) continue;
    const auto frame = static_cast<std::int64_t>(f);
    if (!score.misses.empty() && score.misses.back().last == frame - 1 &&
        score.misses.back().truth == want && score.misses.back().given == given) {
      score.misses.back().last = frame;
    } else {
      score.misses.push_back({frame, frame, want, given});
    }
  }
  score.label_accuracy = Fraction(score.right_labels, score.judged_frames);
}

void ScoreFieldOrders(const std::vector<TruthRow>& truth, const std::vector<Segment>& segments,
                      CaseScore& score) {
  for (const TruthRow& row : truth) {
    // Any truth row with a field order means the case expects some woven segment, which
    // MissedTargets checks.
    if (row.field_order != FieldOrder::kNone) score.truth_has_field_order = true;
  }
  for (const Segment& segment : segments) {
    if (!IsWovenKind(segment.kind)) continue;
    std::map<FieldOrder, int> votes;
    for (std::int64_t f = std::max<std::int64_t>(segment.first, 0);
         f <= segment.last && f < static_cast<std::int64_t>(truth.size()); ++f) {
      if (truth[f].field_order != FieldOrder::kNone) ++votes[truth[f].field_order];
    }
    // Segments over frames that have no field order are skipped and are not counted.
    if (votes.empty()) continue;
    // The majority field order among the segment's frames is wanted. On a tie, max_element keeps
    // the first maximum, which is the lowest FieldOrder in the map's order.
    const FieldOrder want =
        std::max_element(votes.begin(), votes.end(), [](const auto& a, const auto& b) {
          return a.second < b.second;
        })->first;
    ++score.field_order_segments;
    if (segment.field_order && *segment.field_order == FieldOrderName(want)) {
      ++score.field_order_right;
    } else {
      score.field_order_misses.push_back({segment, want});
    }
  }
}

std::optional<bool> SoftTelecineTold(const std::vector<TruthRow>& truth,
                                     const FramehostAnswer& answer) {
  const bool has_soft = std::any_of(truth.begin(), truth.end(),
                                    [](const TruthRow& row) { return row.soft_telecine; });
  // With no soft telecine in the truth, there is nothing to tell, and MissedTargets never reports
  // this.
  if (!has_soft) return std::nullopt;
  if (answer.summary_tells_soft_telecine) return true;
  for (const Segment& segment : answer.segments) {
    if (!segment.pulldown_flags || *segment.pulldown_flags <= kPulldownFlagsTold) continue;
    for (std::int64_t f = std::max<std::int64_t>(segment.first, 0);
         f <= segment.last && f < static_cast<std::int64_t>(truth.size()); ++f) {
      // A flagged segment counts only if it covers at least one soft-telecine frame of the truth.
      if (truth[f].soft_telecine) return true;
    }
  }
  return false;
}

double IdetLabelAccuracy(const std::vector<TruthRow>& truth, const std::vector<bool>& idet_woven) {
  const std::vector<bool> judged = JudgedFrames(truth);
  std::int64_t judged_frames = 0, right = 0;
  for (std::size_t f = 0; f < truth.size(); ++f) {
    if (!judged[f]) continue;
    ++judged_frames;
    // Only progressive and still frames (right when idet says not woven) and interlaced frames
    // (right when woven) can score. Any other kind, film and blended among them, adds to the
    // judged count alone.
    switch (truth[f].kind) {
      case TruthKind::kProgressive:
      case TruthKind::kStill:
        right += !idet_woven[f];
        break;
      case TruthKind::kInterlaced:
        right += idet_woven[f];
        break;
      default:
        break;
    }
  }
  return Fraction(right, judged_frames);
}

std::string Format(const char* format, double value) {
  // snprintf truncates anything longer than 31 characters.
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

CaseScore ScoreCase(const std::vector<TruthRow>& truth, const FramehostAnswer& answer,
                    const std::vector<bool>& idet_woven) {
  const auto frames = static_cast<std::int64_t>(truth.size());
  // Each size mismatch is reported by throwing before any scoring, so a score always covers
  // exactly the truth's frames.
  if (answer.frames != frames) {
    throw std::runtime_error("framehost processed " + std::to_string(answer.frames) +
                             " frames, the truth has " + std::to_string(frames));
  }
  if (static_cast<std::int64_t>(idet_woven.size()) != frames) {
    throw std::runtime_error("idet judged " + std::to_string(idet_woven.size()) +
                             " frames, the truth has " + std::to_string(frames));
  }
  if (answer.woven && static_cast<std::int64_t>(answer.woven->size()) != frames) {
    throw std::runtime_error("framehost's CSV covers " + std::to_string(answer.woven->size()) +
                             " frames, the truth has " + std::to_string(frames));
  }
  CaseScore score;
  score.frames = frames;
  const std::vector<const Segment*> of = SegmentOfFrames(answer.segments, frames);
  ScoreLabels(truth, of, score);

  // A truly still frame that weaves two pictures weaves two that look
  // alike (the black frames of a fade): no verdict on it can be wrong.
  std::int64_t woven_right = 0, idet_right = 0;
  for (std::int64_t f = 0; f < frames; ++f) {
    const bool woven = truth[f].woven();
    const bool either = truth[f].still;
    // The answer's per-frame CSV verdict is used when present; otherwise the verdict comes from
    // the frame's segment.
    const bool said = answer.woven ? (*answer.woven)[f] : SegmentWeaves(of[f], f);
    woven_right += either || said == woven;
    idet_right += either || idet_woven[f] == woven;
    score.has_blended = score.has_blended || truth[f].kind == TruthKind::kBlended;
  }
  score.woven_accuracy = Fraction(woven_right, frames);
  score.idet_woven_accuracy = Fraction(idet_right, frames);
  score.idet_label_accuracy = IdetLabelAccuracy(truth, idet_woven);

  ScoreFieldOrders(truth, answer.segments, score);
  score.soft_telecine_told = SoftTelecineTold(truth, answer);
  return score;
}

std::vector<std::string> MissedTargets(const CaseScore& score, std::optional<double> woven_target) {
  std::vector<std::string> missed;
  if (score.label_accuracy < kLabelTarget) {
    missed.push_back("label accuracy " + Format("%.3f", score.label_accuracy) + " < " +
                     Format("%.2f", kLabelTarget));
  }
  // A field order miss takes precedence; the message that no woven segment exists is given only
  // when every counted segment is right, which includes there being none.
  if (score.field_order_right < score.field_order_segments) {
    missed.push_back("field order wrong or missing on " +
                     std::to_string(score.field_order_segments - score.field_order_right) + " of " +
                     std::to_string(score.field_order_segments) + " segments of woven kinds");
  } else if (score.truth_has_field_order && score.field_order_segments == 0) {
    missed.push_back("no segment of a woven kind where the case has some");
  }
  // Falling below idet is reported first. The absolute woven target is checked only otherwise,
  // when a target is given and the case has no blended frames.
  if (score.woven_accuracy < score.idet_woven_accuracy) {
    missed.push_back("woven accuracy " + Format("%.3f", score.woven_accuracy) + " < idet's " +
                     Format("%.3f", score.idet_woven_accuracy));
  } else if (woven_target && !score.has_blended && score.woven_accuracy < *woven_target) {
    missed.push_back("woven accuracy " + Format("%.3f", score.woven_accuracy) + " < " +
                     Format("%.2f", *woven_target));
  }
  // Comparing with false skips nullopt, so a case without soft telecine never reports this.
  if (score.soft_telecine_told == false) missed.push_back("soft telecine not told");
  return missed;
}

}  // namespace vorlith::footage
