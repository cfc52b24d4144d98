// The segments a split's states make: each stretch of one state a segment of
// its kind, with its phase, its field order and whether its flags repeat
// fields; neighbours that end in one answer joined; then what each joined
// segment's flags say against its content.
#pragma once

#include <cstdint>
#include <vector>

#include "cadence_kinds.h"
#include "frame_judgement.h"
#include "run_records.h"

namespace vorlith::insight {

std::vector<CadenceSegment> SegmentsOfStates(const std::vector<std::uint8_t>& states,
                                             const std::vector<FrameJudgement>& judgements,
                                             const RunRecords& records);

}  // namespace vorlith::insight
