/*
 * Measures the luma field evidence of each frame it passes on and keeps it for the latest frame
 * only. EvidenceOf answers for that frame alone, and only when it was requested straight after the
 * frame before it.
 */
#include "evidence_filter.h"

namespace vorlith::runner {

EvidenceFilter::EvidenceFilter(PClip source, insight::ProcessorLevels levels)
    : GenericVideoFilter(source), meter_(levels) {}

PVideoFrame EvidenceFilter::GetFrame(int n, IScriptEnvironment* env) {
  PVideoFrame frame = child->GetFrame(n, env);
  const bool follows = n == last_frame_ + 1;
  std::optional<insight::EvidenceCounts> evidence;
  if (frame) {
    evidence = meter_.Measure({frame->GetReadPtr(PLANAR_Y), frame->GetPitch(PLANAR_Y),
                               frame->GetRowSize(PLANAR_Y), frame->GetHeight(PLANAR_Y)});
  }
  // Against any frame but the one before, the measure says nothing of the
  // cadence.
  last_evidence_ = follows ? evidence : std::nullopt;
  // A missing frame resets the record, so the frame asked for next cannot count as following it.
  last_frame_ = frame ? n : -1;
  return frame;
}

std::optional<insight::EvidenceCounts> EvidenceFilter::EvidenceOf(int n) const {
  return n == last_frame_ ? last_evidence_ : std::nullopt;
}

}  // namespace vorlith::runner
