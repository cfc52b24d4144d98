// What a batch leaves of each file: its stats as CSV and JSON, and when
// asked its plot and its ffmpeg script, named after the file's place under
// the batch's folder; and whether those are complete.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch_inputs.h"
#include "batch_options.h"

namespace vorlith::runner {

// The options of a file's run that name its results: --stats, and
// --plot and --ivtc when the batch asks for them.
std::vector<std::string> ResultOptions(const BatchFile& file, const BatchOptions& batch);

// Records in DIR/batch-options.txt the words that shape every file's
// results (the options of each run and the script's arguments), rewriting
// it when they differ from those recorded. Results written before the
// record are of other options: the time it gives is the earliest a result
// may be written and count.
std::filesystem::file_time_type RecordRunWords(const std::string& dir,
                                               const std::vector<std::string>& words);

// Whether every result exists and is newer than the input and written
// since `since`, so that the file need not run again.
bool ResultsComplete(const BatchFile& file, const BatchOptions& batch,
                     std::filesystem::file_time_type since);

// Removes the temporary files of results that a run left unfinished, as a
// run that crashed leaves them ("<result>.<extension>.<six>.part").
void RemoveUnfinishedResults(const BatchFile& file);

// The file's stats JSON; null where it cannot be read.
nlohmann::ordered_json ReadStats(const BatchFile& file);

}  // namespace vorlith::runner
