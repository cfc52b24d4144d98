// A batch's files run on a Slurm cluster: one job array, submitted with
// sbatch, each task running framehost as a batch of its own on a chunk of
// the files, into the same folder on the shared file system. framehost,
// the inputs and DIR must be reachable at the same paths on every node.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch_inputs.h"
#include "batch_local.h"
#include "batch_progress.h"
#include "command_line.h"

namespace vorlith::runner {

// Submits the array, waits for it to end (telling `progress` from the
// results that appear), and gives each file's outcome; a file that a task
// did not finish fails with the task's job and task ids. A stop cancels the
// array; the entries then stay empty. Throws RunError when sbatch refuses
// the array or squeue cannot follow it.
std::vector<std::optional<FileOutcome>> RunFilesOnSlurm(const std::vector<BatchFile>& files,
                                                        const CommandLine& line,
                                                        const std::string& root,
                                                        BatchProgress& progress);

// The script of the array: task T runs framehost on the T-th chunk of
// `inputs` (`per_task` files each), with `words` before them, and its
// script arguments after. In `words`, "$ROWS" stands for the task's rows
// file in `rows_folder`, "$JOBS" for the processors Slurm gave the task.
std::string ArrayScript(const std::vector<std::string>& inputs, std::size_t per_task,
                        const std::string& rows_folder, const std::vector<std::string>& words,
                        const std::vector<std::string>& arguments);

}  // namespace vorlith::runner
