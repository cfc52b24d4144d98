/*
 * Segments a clip by cadence: frames are judged, then given their cheapest states, then still
 * stretches are marked, and finally the states are grouped into segments.
 */
#include "cadence_segments.h"

#include "cheapest_split.h"
#include "run_records.h"
#include "segment_kinds.h"

namespace vorlith::insight {

std::vector<CadenceSegment> SegmentCadence(const std::vector<FrameJudgement>& judgements,
                                           const FrameRecords& table, FieldRate rate) {
  // An empty clip has no segments, so no run records are built.
  if (judgements.empty()) return {};
  const RunRecords records(table, static_cast<std::int64_t>(judgements.size()));
  std::vector<std::uint8_t> states = CheapestStates(judgements, rate);
  MarkStillStretches(judgements, states);
  return SegmentsOfStates(states, judgements, records);
}

std::vector<CadenceSegment> FindCadenceSegments(const FrameRecords& records, std::int64_t frames,
                                                std::optional<int> threshold,
                                                FrameGeometry geometry) {
  // No field rate is passed, so the declared default kUnknown applies and no rate prior shapes the
  // choice of pattern.
  return SegmentCadence(JudgeFrames(records, frames, threshold, geometry), records);
}

}  // namespace vorlith::insight
