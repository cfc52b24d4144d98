// The summary of a batch: a row per input, in the order of the inputs,
// told from each file's stats (its JSON) as far as it has them. Written as
// DIR/summary.csv and DIR/summary.jsonl, each whole or not at all.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace vorlith::runner {

enum class FileStatus { kOk, kFailed, kSkipped };

struct SummaryRow {
  std::string input;
  FileStatus status = FileStatus::kFailed;
  std::string error;             // the line that tells why it failed
  nlohmann::ordered_json stats;  // the file's stats JSON; null when it has none
};

const char* StatusName(FileStatus status);

// The row as one JSON object: input, status, error (null unless it
// failed), frames, duration (seconds), segments (each kind, pattern, first
// and last frame, frames, field order and flags disagreements), field_order
// (the clip's, "mixed" where its segments differ), flags (the disagreements
// of every segment) and fix_needed; what the stats do not hold is null.
nlohmann::ordered_json RowJson(const SummaryRow& row);
// The row back from RowJson's object; its stats are not kept.
SummaryRow RowFromJson(const nlohmann::ordered_json& json);

// A line a row: the JSON objects of RowJson.
void WriteSummaryJsonl(std::ostream& out, const std::vector<SummaryRow>& rows);
// The header, then a row each: input,status,error,frames,duration,
// segments,field_order,flags,fix_needed, the segments in brief
// ("telecine 3:2 0-239, progressive 240-479").
void WriteSummaryCsv(std::ostream& out, const std::vector<SummaryRow>& rows);

}  // namespace vorlith::runner
