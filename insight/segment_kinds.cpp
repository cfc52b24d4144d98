#include "segment_kinds.h"

#include "cadence_states.h"

namespace vorlith::insight {

using namespace cadence_state;
namespace {

CadenceSegment SegmentOf(int state, std::int64_t first, std::int64_t last) {
  if (state == kProgressive) return {first, last, CadenceKind::kProgressive};
  if (state == kInterlacedTop || state == kInterlacedBottom) {
    return {first, last, CadenceKind::kInterlaced};
  }
  if (state == MixedState()) return {first, last, CadenceKind::kMixed};
  if (state == StillState()) return {first, last, CadenceKind::kStill};
  return {first, last, CadenceKind::kTelecine, LayoutOf(state).placement};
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

// What most of a segment's frames' flags say against its content:
// progressive frames (not soft telecine's, which are progressive) flagged
// interlaced, or woven frames flagged interlaced with the field order the
// content does not show. Nothing where most frames' flags say nothing of
// their fields.
std::uint8_t FlagsAgainstContentOf(const CadenceSegment& segment, const RunRecords& records) {
  std::int64_t known = 0;
  std::int64_t interlaced = 0;
  std::int64_t top_first = 0;
  for (std::int64_t f = segment.first; f <= segment.last; ++f) {
    const std::uint8_t flags = records[static_cast<std::size_t>(f)].flags;
    if ((flags & StreamFlags::kKnown) == 0) continue;
    ++known;
    if ((flags & StreamFlags::kInterlaced) == 0) continue;
    ++interlaced;
    top_first += (flags & StreamFlags::kTopFieldFirst) != 0;
  }
  if (known * 2 <= segment.last - segment.first + 1) return 0;
  const bool woven =
      segment.kind == CadenceKind::kTelecine || segment.kind == CadenceKind::kInterlaced;
  if (segment.kind == CadenceKind::kProgressive && !segment.pulldown_by_flags &&
      interlaced * 2 > known) {
    return FlagsAgainstContent::kInterlaced;
  }
  if (!woven || segment.field_order == FieldOrder::kUnknown || interlaced * 2 <= known ||
      top_first * 2 == interlaced) {
    return 0;
  }
  const FieldOrder flagged =
      top_first * 2 > interlaced ? FieldOrder::kTopFirst : FieldOrder::kBottomFirst;
  return flagged != segment.field_order ? FlagsAgainstContent::kOtherOrder : 0;
}

}  // namespace

std::vector<CadenceSegment> SegmentsOfStates(const std::vector<std::uint8_t>& states,
                                             const std::vector<FrameJudgement>& judgements,
                                             const RunRecords& records) {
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
    if (before != nullptr && before->kind == segment.kind && before->film == segment.film &&
        before->field_order == segment.field_order &&
        before->pulldown_by_flags == segment.pulldown_by_flags) {
      before->last = segment.last;
    } else {
      segments.push_back(segment);
    }
    first = f + 1;
  }
  for (CadenceSegment& segment : segments) {
    segment.flags_disagree = FlagsAgainstContentOf(segment, records);
  }
  return segments;
}

}  // namespace vorlith::insight
