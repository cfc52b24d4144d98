#include "cadence_segments.h"

#include <algorithm>
#include <array>
#include <limits>

#include "report_tally.h"

namespace vorlith::insight {
namespace {

// The judgement from counts, as fractions of the blocks in a frame.
constexpr std::int64_t kFloorPerMille = 1;
constexpr std::int64_t kCombedLevelPerMille = 25;
// A frame this many times another's count dominates it ...
constexpr std::int64_t kDominatingRatio = 3;
// ... and one this many times the weakest beside it stands out from it.
constexpr std::int64_t kStandingOutRatio = 2;
// How far either side a frame's neighbours reach: two frames cover every
// clean frame's nearest woven one in a 3:2 cycle.
constexpr std::int64_t kReach = 2;

// The judgement from evidence.
constexpr std::int64_t kCutRatio = 2;
constexpr std::int64_t kCutShare = 4;  // a quarter of the blocks
constexpr std::int64_t kLeastMotion = 3;
constexpr std::int64_t kMotionPerMille = 1;
constexpr std::int64_t kRepeatRatio = 8;  // the moving field moved this many times the other
// Below this many thousandths of the blocks moved, a woven frame's combing
// may not show.
constexpr std::int64_t kFaintPerMille = 20;
// Codec noise in a still picture: at most this many frames that moved
// faintly, between at least this many still frames on either side.
constexpr std::size_t kLongestNoise = 2;
constexpr std::size_t kQuietAround = 3;
// Shares of 255 moved blocks.
constexpr int kSurelyCombedShare = 64;
constexpr int kCombedShare = 28;
constexpr int kReportedCombedShare = 8;
constexpr int kTogetherShare = 40;
// Of 127 moved blocks: a frame's weaves lean one way when the blocks that
// tell that field first outnumber the others by this many, and tell a field
// order (as a woven frame's do) by this many more.
constexpr int kLeanShare = 16;
constexpr int kOrderedShare = 32;

// The costs of the split.
constexpr std::int64_t kMismatchCost = 10;
constexpr std::int64_t kMixedCost = 3;
// An interlaced frame whose combing is too faint to count, but whose weaves
// lean to the segment's field order, and a combed one whose weaves lean the
// other way.
constexpr std::int64_t kLeaningCleanCost = 1;
// A clean frame in interlaced video that moved too little for its combing
// to show.
constexpr std::int64_t kFaintCleanCost = 2;
constexpr std::int64_t kOpposedLeanCost = 2;
constexpr std::int64_t kChangeCost = 20;
constexpr std::int64_t kLeastStillSegment = 5;

// The states of the split. Where several explain the frames equally well the
// first wins, so the plainer kinds go first: a short clip without combing is
// progressive rather than a telecine that has not yet woven.
// Interlaced video is split by its field order, which its frames' weaves
// tell even where they comb too faintly to count.
constexpr int kProgressive = 0;
constexpr int kInterlacedTop = 1;
constexpr int kInterlacedBottom = 2;
constexpr int kFirstPhase = 3;  // telecine woven at positions p and p+1: state kFirstPhase + p
constexpr int kMixed = kFirstPhase + 5;
constexpr int kStates = kMixed + 1;
constexpr int kStill = kStates;  // given after the split, never by it

// The records of frames 0 to size() - 1 of a run; a frame the table does not
// reach has an empty record (not reported, not measured).
class RunRecords {
 public:
  RunRecords(const FrameRecords& records, std::int64_t frames)
      : records_(records), frames_(std::max<std::int64_t>(frames, 0)) {}
  std::size_t size() const { return static_cast<std::size_t>(frames_); }
  const FrameRecord& operator[](std::size_t f) const {
    static const FrameRecord kEmpty;
    const auto frame = static_cast<std::int64_t>(f);
    return frame < records_.size() ? records_[frame] : kEmpty;
  }

 private:
  const FrameRecords& records_;
  std::int64_t frames_;
};

// What is known of each frame's count: the count itself where the frame was
// reported, otherwise the most it can have been.
class KnownCounts {
 public:
  KnownCounts(const RunRecords& records, std::optional<int> threshold) : records_(records) {
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t f = 0; f < records.size(); ++f) {
      if (records[f].reported()) smallest = std::min<std::int64_t>(smallest, records[f].blocks);
    }
    // Without reports the bound does not matter: no frame is combed.
    bound_ = BoundedBlocks(threshold ? *threshold : smallest - 1);
  }
  std::int64_t operator[](std::int64_t f) const {
    const FrameRecord& record = records_[static_cast<std::size_t>(f)];
    return record.reported() ? std::int64_t{record.blocks} : bound_;
  }

 private:
  const RunRecords& records_;
  std::int64_t bound_ = 0;
};

// Which frames the report lines call combed (see JudgeFrames).
std::vector<bool> CombedByReports(const RunRecords& records, std::optional<int> threshold,
                                  std::int64_t blocks_per_frame) {
  const auto frames = static_cast<std::int64_t>(records.size());
  const KnownCounts counts(records, threshold);
  const std::int64_t floor = std::max<std::int64_t>(1, blocks_per_frame * kFloorPerMille / 1000);
  const std::int64_t level =
      std::max<std::int64_t>(1, (blocks_per_frame * kCombedLevelPerMille + 500) / 1000);
  std::vector<bool> combed(records.size(), false);
  for (std::int64_t f = 0; f < frames; ++f) {
    const std::int64_t count = counts[f];
    if (!records[static_cast<std::size_t>(f)].reported() || count < floor) continue;
    bool dominated = false;
    std::int64_t weakest = count;
    for (std::int64_t g = std::max<std::int64_t>(0, f - kReach);
         g <= std::min(frames - 1, f + kReach); ++g) {
      if (g == f) continue;
      const std::int64_t other = counts[g];
      dominated = dominated || other >= kDominatingRatio * count;
      weakest = std::min(weakest, other);
    }
    combed[static_cast<std::size_t>(f)] =
        !dominated && (count >= level || count >= kStandingOutRatio * weakest);
  }
  return combed;
}

// Moving fine detail combs by the block test in progressive pictures too,
// though far less than a woven frame does: below a quarter of the moved
// blocks, a frame needs its report to be combed, or fields that do not
// belong together, or weaves that tell a field order (neither of which
// tells anything in a frame that repeats a field). The evidence alone
// counts only where enough blocks comb (`enough`): one combing block of
// four that moved is chance.
bool CombedByEvidence(const FrameRecord& record, bool repeated_field, bool reported_combed,
                      bool enough) {
  if (reported_combed && record.combed >= kReportedCombedShare) return true;
  if (!enough) return false;
  if (record.combed >= kSurelyCombedShare) return true;
  const bool ordered = record.field_order >= kOrderedShare || record.field_order <= -kOrderedShare;
  return !repeated_field && record.combed >= kCombedShare &&
         (record.together < kTogetherShare || ordered);
}

std::int64_t MostMoved(const FrameRecord& record) {
  return std::max(record.top_moved, record.bottom_moved);
}

// A frame in which at least a quarter of the blocks moved, and at least
// twice as many as in either neighbour, such as the first frame after a
// cut, was measured against another picture: of the blocks that moved, few
// comb, whatever the frame is.
bool IsCut(const RunRecords& records, std::size_t f) {
  const std::int64_t most = MostMoved(records[f]);
  const std::int64_t before = MostMoved(records[f - 1]);
  const std::int64_t after = f + 1 < records.size() ? MostMoved(records[f + 1]) : 0;
  return most * kCutShare >= FrameRecord::kMovedWhole &&
         most >= kCutRatio * std::max(before, after);
}

// The fewest blocks that tell anything of a frame, as a share of the
// evidence blocks in 65535ths (rounded as the records' shares are): a
// thousandth of the blocks, and 3 (or all of a smaller frame's). Fewer are
// a stray block of codec noise, or a small object between the rows the
// evidence samples.
std::int64_t LeastTellingShare(FrameGeometry geometry) {
  const std::int64_t blocks = std::max<std::int64_t>(geometry.evidence_blocks, 1);
  const std::int64_t least = std::min(kLeastMotion, blocks);
  return std::max((least * FrameRecord::kMovedWhole + blocks / 2) / blocks,
                  FrameRecord::kMovedWhole * kMotionPerMille / 1000);
}

FrameJudgement JudgeMeasured(const RunRecords& records, std::size_t f, bool reported_combed,
                             FrameGeometry geometry) {
  const FrameRecord& record = records[f];
  FrameJudgement judgement;
  judgement.measured = true;
  const std::int64_t most = MostMoved(record);
  const std::int64_t least = std::min(record.top_moved, record.bottom_moved);
  const std::int64_t least_telling = LeastTellingShare(geometry);
  if (most < least_telling) {
    judgement.look = FrameLook::kStill;
    return judgement;
  }
  if (IsCut(records, f)) {
    judgement.cut = true;
    judgement.look = reported_combed ? FrameLook::kCombed : FrameLook::kClean;
    return judgement;
  }
  judgement.repeated_field = least * kRepeatRatio <= most;
  judgement.faint = most * 1000 < kFaintPerMille * FrameRecord::kMovedWhole;
  // The moved blocks are at least those of the field that moved most.
  const bool enough_combed = record.combed * most >= 255 * least_telling;
  judgement.look =
      CombedByEvidence(record, judgement.repeated_field, reported_combed, enough_combed)
          ? FrameLook::kCombed
          : FrameLook::kClean;
  if (record.field_order >= kLeanShare) judgement.lean = FieldLean::kTopFirst;
  if (record.field_order <= -kLeanShare) judgement.lean = FieldLean::kBottomFirst;
  return judgement;
}

// Where a coder starts a new group of pictures it requantises a still
// picture, and the detailed blocks of the frame or two that follow change a
// little; so do the first frames after a cut to a still picture. Those
// frames moved faintly between still stretches of at least kQuietAround
// frames (or the clip's ends, or a cut before them), and are still.
void QuietCodecNoise(const RunRecords& records, std::vector<FrameJudgement>& judgements) {
  const std::size_t frames = judgements.size();
  const auto is_still = [&](std::size_t f) { return judgements[f].look == FrameLook::kStill; };
  std::size_t still_before = 0;
  bool from_start = true;
  for (std::size_t f = 0; f < frames;) {
    if (is_still(f)) {
      ++still_before;
      ++f;
      continue;
    }
    std::size_t end = f;
    while (end < frames && !is_still(end) && judgements[end].measured && judgements[end].faint &&
           end - f < kLongestNoise) {
      ++end;
    }
    std::size_t still_after = 0;
    while (end + still_after < frames && is_still(end + still_after)) ++still_after;
    const bool after_cut = f >= 2 && judgements[f - 1].measured && IsCut(records, f - 1);
    const bool quiet_before = from_start || still_before >= kQuietAround || after_cut;
    const bool quiet_after = end + still_after == frames || still_after >= kQuietAround;
    const bool noise = end > f && (end == frames || is_still(end)) && quiet_before && quiet_after;
    for (std::size_t g = f; noise && g < end; ++g) judgements[g] = {FrameLook::kStill, false, true};
    from_start = false;
    still_before = 0;
    f = noise ? end : f + 1;
  }
}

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

// Where each state of a frame goes at the next frame: it stays, or it
// changes to the one cheapest state, the same for all that change. Two bytes
// a frame, whatever the clip's length: a bit a state that stays, and above
// them the cheapest state.
class NextStates {
 public:
  void Set(int state, bool stay, int best) {
    bits_ =
        static_cast<std::uint16_t>((bits_ & kStays) | (stay ? 1 << state : 0) | best << kStates);
  }
  int After(int state) const { return (bits_ >> state & 1) != 0 ? state : bits_ >> kStates; }

 private:
  static constexpr unsigned kStays = (1u << kStates) - 1;
  std::uint16_t bits_ = 0;
};
static_assert(kStates + 4 <= 16 && kStates <= 16, "a bit a state and four for the cheapest");

// The state of every frame in the cheapest split.
std::vector<std::uint8_t> CheapestStates(const std::vector<FrameJudgement>& judgements) {
  const auto frames = static_cast<std::int64_t>(judgements.size());
  // Run from the last frame back: cost[s] is the cheapest explanation of the
  // frames from f on that starts in state s, and next[f] says the state that
  // frame f + 1 then takes. Preferring to stay on a tie puts every change as
  // late as it can go.
  std::vector<NextStates> next(static_cast<std::size_t>(frames));
  std::array<std::int64_t, kStates> cost{};
  for (int s = 0; s < kStates; ++s) cost[s] = FrameCost(s, frames - 1, judgements.back());
  for (std::int64_t f = frames - 2; f >= 0; --f) {
    const int best = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    std::array<std::int64_t, kStates> here{};
    for (int s = 0; s < kStates; ++s) {
      const bool stay = cost[s] <= cost[best] + kChangeCost;
      next[static_cast<std::size_t>(f)].Set(s, stay, best);
      here[s] = FrameCost(s, f, judgements[static_cast<std::size_t>(f)]) +
                (stay ? cost[s] : cost[best] + kChangeCost);
    }
    cost = here;
  }
  std::vector<std::uint8_t> states(static_cast<std::size_t>(frames));
  int state = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
  for (std::int64_t f = 0; f < frames; ++f) {
    states[static_cast<std::size_t>(f)] = static_cast<std::uint8_t>(state);
    if (f + 1 < frames) state = next[static_cast<std::size_t>(f)].After(state);
  }
  return states;
}

// The still frames from `first` on.
std::size_t StillStretchEnd(const std::vector<FrameJudgement>& judgements, std::size_t first) {
  std::size_t end = first;
  while (end < judgements.size() && judgements[end].look == FrameLook::kStill) ++end;
  return end;
}

// Gives the still state to every long stretch of still frames that the
// frames on its two sides do not both place in one state, and to a stretch
// of any length that is the whole clip.
void MarkStillStretches(const std::vector<FrameJudgement>& judgements,
                        std::vector<std::uint8_t>& states) {
  const std::size_t frames = judgements.size();
  for (std::size_t first = 0; first < frames;) {
    const std::size_t end = StillStretchEnd(judgements, first);
    if (end == first) {
      ++first;
      continue;
    }
    // The clip's first and last frames have one side only, which then
    // agrees with itself.
    const int before = first > 0 ? states[first - 1] : end < frames ? states[end] : kStill;
    const int after = end < frames ? states[end] : before;
    const bool enclosed = before == after && before != kStill;
    const bool long_enough = static_cast<std::int64_t>(end - first) >= kLeastStillSegment ||
                             (first == 0 && end == frames);
    if (long_enough && !enclosed) {
      std::fill(states.begin() + static_cast<std::ptrdiff_t>(first),
                states.begin() + static_cast<std::ptrdiff_t>(end), kStill);
    }
    first = end;
  }
}

CadenceSegment SegmentOf(int state, std::int64_t first, std::int64_t last) {
  if (state == kProgressive) return {first, last, CadenceKind::kProgressive, 0};
  if (state == kInterlacedTop || state == kInterlacedBottom) {
    return {first, last, CadenceKind::kInterlaced, 0};
  }
  if (state == kMixed) return {first, last, CadenceKind::kMixed, 0};
  if (state == kStill) return {first, last, CadenceKind::kStill, 0};
  return {first, last, CadenceKind::kTelecine, state - kFirstPhase};
}

// The field order of a woven segment: the evidence of its combed frames
// where it leans either way, else that of its clean frames that repeat no
// field (interlaced video whose combing is too faint to count), else what
// the flags of its frames say most.
FieldOrder FieldOrderOf(const CadenceSegment& segment,
                        const std::vector<FrameJudgement>& judgements, const RunRecords& records) {
  std::int64_t combed_lean = 0;
  std::int64_t clean_lean = 0;
  std::int64_t flagged_top = 0;
  std::int64_t flagged_bottom = 0;
  for (std::int64_t f = segment.first; f <= segment.last; ++f) {
    const FrameRecord& record = records[static_cast<std::size_t>(f)];
    const FrameJudgement& judgement = judgements[static_cast<std::size_t>(f)];
    if (judgement.measured && judgement.look == FrameLook::kCombed) {
      combed_lean += record.field_order;
    }
    if (judgement.measured && judgement.look == FrameLook::kClean && !judgement.repeated_field) {
      clean_lean += record.field_order;
    }
    if ((record.flags & StreamFlags::kKnown) != 0 && (record.flags & StreamFlags::kInterlaced)) {
      ++((record.flags & StreamFlags::kTopFieldFirst) ? flagged_top : flagged_bottom);
    }
  }
  const std::int64_t lean = combed_lean != 0 ? combed_lean : clean_lean;
  if (lean != 0) return lean > 0 ? FieldOrder::kTopFirst : FieldOrder::kBottomFirst;
  if (flagged_top != flagged_bottom) {
    return flagged_top > flagged_bottom ? FieldOrder::kTopFirst : FieldOrder::kBottomFirst;
  }
  return FieldOrder::kUnknown;
}

bool PulldownByFlags(const CadenceSegment& segment, const RunRecords& records) {
  std::int64_t repeating = 0;
  for (std::int64_t f = segment.first; f <= segment.last; ++f) {
    const std::uint8_t flags = records[static_cast<std::size_t>(f)].flags;
    repeating +=
        (flags & StreamFlags::kRepeatKnown) != 0 && (flags & StreamFlags::kRepeatField) != 0;
  }
  return repeating * 4 >= segment.last - segment.first + 1;
}

}  // namespace

std::string_view CadenceKindName(CadenceKind kind) {
  switch (kind) {
    case CadenceKind::kTelecine:
      return "telecine";
    case CadenceKind::kInterlaced:
      return "interlaced";
    case CadenceKind::kProgressive:
      return "progressive";
    case CadenceKind::kStill:
      return "still";
    case CadenceKind::kMixed:
      break;
  }
  return "mixed";
}

std::string_view FrameLookName(FrameLook look) {
  switch (look) {
    case FrameLook::kStill:
      return "still";
    case FrameLook::kCombed:
      return "combed";
    case FrameLook::kClean:
      break;
  }
  return "clean";
}

std::vector<FrameJudgement> JudgeFrames(const FrameRecords& table, std::int64_t frames,
                                        std::optional<int> threshold, FrameGeometry geometry) {
  const RunRecords records(table, frames);
  const std::vector<bool> reported_combed =
      CombedByReports(records, threshold, geometry.blocks_per_frame);
  std::vector<FrameJudgement> judgements(records.size());
  for (std::size_t f = 0; f < records.size(); ++f) {
    if (records[f].measured()) {
      // The first frame is never measured, so a measured one has one before it.
      judgements[f] = JudgeMeasured(records, f, reported_combed[f], geometry);
    } else {
      judgements[f].look = reported_combed[f] ? FrameLook::kCombed : FrameLook::kClean;
    }
  }
  // Nothing moved before the first frame: unless it combs, it is still
  // where the evidence was gathered, or where it is the whole clip.
  const bool evidence = records.size() > 1 && records[1].measured();
  if (!judgements.empty() && judgements[0].look == FrameLook::kClean &&
      (evidence || records.size() == 1)) {
    judgements[0].look = FrameLook::kStill;
  }
  QuietCodecNoise(records, judgements);
  return judgements;
}

std::vector<CadenceSegment> SegmentCadence(const std::vector<FrameJudgement>& judgements,
                                           const FrameRecords& table) {
  if (judgements.empty()) return {};
  const RunRecords records(table, static_cast<std::int64_t>(judgements.size()));
  std::vector<std::uint8_t> states = CheapestStates(judgements);
  MarkStillStretches(judgements, states);
  std::vector<CadenceSegment> segments;
  std::int64_t first = 0;
  const auto frames = static_cast<std::int64_t>(states.size());
  for (std::int64_t f = 0; f < frames; ++f) {
    if (f + 1 < frames &&
        states[static_cast<std::size_t>(f + 1)] == states[static_cast<std::size_t>(f)]) {
      continue;
    }
    CadenceSegment segment = SegmentOf(states[static_cast<std::size_t>(f)], first, f);
    if (segment.kind == CadenceKind::kTelecine || segment.kind == CadenceKind::kInterlaced) {
      segment.field_order = FieldOrderOf(segment, judgements, records);
    }
    if (segment.kind == CadenceKind::kProgressive) {
      segment.pulldown_by_flags = PulldownByFlags(segment, records);
    }
    // Two states that end in one answer (interlaced, split by the field
    // order its frames lean to, then told the same order) are one segment.
    CadenceSegment* before = segments.empty() ? nullptr : &segments.back();
    if (before != nullptr && before->kind == segment.kind &&
        before->woven_position == segment.woven_position &&
        before->field_order == segment.field_order &&
        before->pulldown_by_flags == segment.pulldown_by_flags) {
      before->last = segment.last;
    } else {
      segments.push_back(segment);
    }
    first = f + 1;
  }
  return segments;
}

std::vector<CadenceSegment> FindCadenceSegments(const FrameRecords& records, std::int64_t frames,
                                                std::optional<int> threshold,
                                                FrameGeometry geometry) {
  return SegmentCadence(JudgeFrames(records, frames, threshold, geometry), records);
}

bool PredictsWoven(const CadenceSegment& segment, std::int64_t frame) {
  if (segment.kind == CadenceKind::kInterlaced) return true;
  if (segment.kind != CadenceKind::kTelecine) return false;
  const std::int64_t position = frame % 5;
  return position == segment.woven_position || position == (segment.woven_position + 1) % 5;
}

std::vector<bool> WovenFrames(const std::vector<CadenceSegment>& segments,
                              const std::vector<FrameJudgement>& judgements) {
  const auto frames = static_cast<std::int64_t>(judgements.size());
  // Where the evidence saw nothing move (not the first frame).
  const auto still = [&](std::int64_t f) {
    return f >= 0 && f < frames && judgements[static_cast<std::size_t>(f)].measured &&
           judgements[static_cast<std::size_t>(f)].look == FrameLook::kStill;
  };
  // A picture is held where a frame did not move, nor the frame at its
  // place in the cycle before or after it: pictures held for two film
  // frames, or a freeze, do that cycle after cycle, while slow motion that
  // moves too little to see leaves still frames anywhere.
  const auto held_at = [&](std::int64_t f) { return still(f) && (still(f - 5) || still(f + 5)); };
  std::vector<bool> woven(judgements.size(), false);
  // A long still stretch in interlaced video holds the picture of the frame
  // before it (a title card, a freeze). Where that frame cut to a new
  // picture without combing, both its fields show one picture, and so does
  // the stretch; any other frame before it (a woven freeze, the last steps
  // of a fade) weaves, and the stretch repeats its two fields.
  const auto hold_pictures = [&](const CadenceSegment& segment) {
    for (std::int64_t f = std::max<std::int64_t>(segment.first, 0); f <= segment.last;) {
      std::int64_t end = f;
      while (end <= segment.last && still(end)) ++end;
      const std::int64_t before = f - 1;
      const bool clean_cut_before =
          before < 0 || (judgements[static_cast<std::size_t>(before)].cut &&
                         judgements[static_cast<std::size_t>(before)].look != FrameLook::kCombed);
      if (end - f >= kLeastStillSegment && clean_cut_before) {
        for (std::int64_t g = std::max(before, segment.first); g < end; ++g) {
          woven[static_cast<std::size_t>(g)] = false;
        }
      }
      f = std::max(end, f + 1);
    }
  };
  for (const CadenceSegment& segment : segments) {
    for (std::int64_t f = std::max<std::int64_t>(segment.first, 0); f <= segment.last && f < frames;
         ++f) {
      if (!PredictsWoven(segment, f)) continue;
      const bool first_of_pair = f % 5 == segment.woven_position;
      const bool held =
          segment.kind == CadenceKind::kTelecine && held_at(first_of_pair ? f : f + 1);
      woven[static_cast<std::size_t>(f)] = !held;
    }
    if (segment.kind == CadenceKind::kInterlaced) hold_pictures(segment);
  }
  return woven;
}

}  // namespace vorlith::insight
