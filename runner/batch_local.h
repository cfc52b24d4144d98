// A batch's files run on this machine: each a run of framehost in a
// process of its own, so that a file that crashes its decoder takes no
// other down, with `jobs` of them at once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch_inputs.h"
#include "batch_progress.h"

namespace vorlith::runner {

// How one file's run ended.
struct FileOutcome {
  bool ok = false;
  std::string error;  // why it failed, "INPUT: ...": the run's own line, or how it ended
};

// The words that run framehost on `file`.
using FileCommand = std::function<std::vector<std::string>(const BatchFile& file)>;

// Runs each file (its result folder made first) and tells `progress` and
// `said` (the lines of failures) as they end. A stop (stop_request.h)
// interrupts the runs under way and starts none: their entries stay empty,
// and their results as they were.
std::vector<std::optional<FileOutcome>> RunFilesHere(const std::vector<BatchFile>& files,
                                                     const FileCommand& command, int jobs,
                                                     BatchProgress& progress);

// What the run of `input` says of itself (`messages`, its standard error)
// and how it ended: nothing for a success, else the error (its last
// "framehost: " line, or how the process ended).
FileOutcome OutcomeOf(const std::string& input, int status, int signal,
                      const std::string& messages);

}  // namespace vorlith::runner
