// Which frames the report lines alone call combed: the judgement of a frame
// without field evidence (see JudgeFrames).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "run_records.h"

namespace vorlith::insight {

std::vector<bool> CombedByReports(const RunRecords& records, std::optional<int> threshold,
                                  std::int64_t blocks_per_frame);

}  // namespace vorlith::insight
