// The stats of a run as text: the CSV table with a row for every frame, the
// JSON document with the reports, the flags and the segments, and the
// summary line of each segment.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cadence_segments.h"
#include "ivtc_recipe.h"
#include "report_tally.h"

namespace vorlith::insight {

struct RunStats {
  std::string input;                  // the input's name as framehost names it
  std::int64_t frames = 0;            // processed
  std::int64_t blocks_per_frame = 0;  // the blocks the scan judges in one frame
  std::int64_t evidence_blocks = 0;   // the blocks the field evidence looks at in one frame
  std::optional<int> threshold;       // th, when the user gave it
  std::optional<double> duration;     // seconds the frames last, where known
  // Filled as the report lines come, with each frame's evidence and flags
  // beside its count.
  ReportTally tally;
  std::vector<FrameJudgement> judgements;  // one a frame processed
  std::vector<CadenceSegment> segments;
  // The stream's rate and what woven video becomes: the rate of each
  // segment's result, and the script that gives it.
  IvtcSettings ivtc;
};

// Fills in the judgements and the segments from the records.
void FindSegments(RunStats& stats);

// `blocks` as a percentage of `blocks_per_frame`, rounded to two decimals
// ("6.27"); "0.00" when a frame has no block to judge. The count is taken
// as BoundedBlocks gives it.
std::string FormatPercent(std::int64_t blocks, std::int64_t blocks_per_frame);

// The header, then a row for every frame, in frame order (see README.md):
// frame,cycle_position,blocks,percent,top_moved,bottom_moved,moving_combed,
// field_order,judgement,repeated_field,woven
void WriteStatsCsv(std::ostream& out, const RunStats& stats);

// One JSON object: input, frames, duration (seconds, three decimals; null
// where unknown), blocks_per_frame, threshold (null when not
// given), reported, by_position, reports (one a reported frame, in frame
// order), flags and segments (each with the rate of its result,
// ivtc_rate). Written as it is made, whatever the run's
// length: each value through nlohmann-json, no document of the whole run.
void WriteStatsJson(std::ostream& out, const RunStats& stats);

// "frames 0-299: telecine, woven at cycle positions 2 and 3, top field
// first", "frames 300-449: interlaced, bottom field first",
// "frames 450-599: progressive", "frames 0-269: progressive, 3:2 pulldown
// by flags (soft telecine)", "frames 600-610: mixed", "frames 240-280:
// still".
std::string DescribeSegment(const CadenceSegment& segment);

}  // namespace vorlith::insight
