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

// Frames first to last, both included.
struct FrameSpan {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// What the decoder told of a damaged input, which the run analysed as far
// as it decoded: frames lost to decoding errors, frames decoded with errors
// that the decoder concealed, errors of the file that no frame shows, and
// the frames where they fell, in order.
struct DecodeErrors {
  std::int64_t frames_lost = 0;
  std::int64_t frames_damaged = 0;
  std::int64_t file_errors = 0;
  std::vector<FrameSpan> frames;

  bool any() const { return frames_lost > 0 || frames_damaged > 0 || file_errors > 0; }
  // Whether frame f is among `frames`.
  bool Marks(std::int64_t f) const;
};

struct RunStats {
  std::string input;                  // the input's name as framehost names it
  std::int64_t frames = 0;            // processed
  std::int64_t blocks_per_frame = 0;  // the blocks the scan judges in one frame
  std::int64_t evidence_blocks = 0;   // the blocks the field evidence looks at in one frame
  std::optional<int> threshold;       // the th reported against, where known
  std::optional<double> duration;     // seconds the frames last, where known
  // Filled as the report lines come, with each frame's evidence and flags
  // beside its count.
  ReportTally tally;
  std::vector<FrameJudgement> judgements;  // one a frame processed
  std::vector<CadenceSegment> segments;
  // The stream's rate and what woven video becomes: the rate of each
  // segment's result, and the script that gives it.
  IvtcSettings ivtc;
  DecodeErrors decode_errors;
};

// Fills in the judgements and the segments from the records.
void FindSegments(RunStats& stats);

// `blocks` as a percentage of `blocks_per_frame`, rounded to two decimals
// ("6.27"); "0.00" when a frame has no block to judge. The count is taken
// as BoundedBlocks gives it.
std::string FormatPercent(std::int64_t blocks, std::int64_t blocks_per_frame);

// The header, then a row for every frame, in frame order (see README.md):
// frame,cycle_position,blocks,percent,top_moved,bottom_moved,moving_combed,
// field_order,judgement,repeated_field,woven,decode_error
void WriteStatsCsv(std::ostream& out, const RunStats& stats);

// One JSON object: input, frames, duration (seconds, three decimals; null
// where unknown), blocks_per_frame, threshold (null where unknown),
// reported, by_position, reports (one a reported frame, in frame order),
// flags, decode_errors (the counts and the frames where they fell) and
// segments (each with the rate of its result, ivtc_rate). Written as it is
// made, whatever the run's length: each value through nlohmann-json, no
// document of the whole run.
void WriteStatsJson(std::ostream& out, const RunStats& stats);

// "3 frames decoded with errors, 1 error in the file, at frames 120, 245-246":
// the counts of `errors`, and the first of the places where they fell.
std::string DescribeDecodeErrors(const DecodeErrors& errors);

// "frames 0-299: telecine 3:2, woven at cycle positions 2 and 3, top field
// first", "frames 300-449: interlaced, bottom field first", "frames 0-0:
// interlaced, field order unknown" (neither the content nor the flags told
// it),
// "frames 450-599: progressive", "frames 0-269: progressive, 3:2 pulldown
// by flags (soft telecine)", "frames 600-610: mixed", "frames 240-280:
// still".
std::string DescribeSegment(const CadenceSegment& segment);

}  // namespace vorlith::insight
