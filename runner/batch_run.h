// framehost --batch DIR: every input run on its own into DIR, on this
// machine or on a Slurm cluster, and the summary of them all.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"

namespace vorlith::runner {

// The script's arguments as words, NAME=VALUE.
std::vector<std::string> ScriptArgumentWords(const CommandLine& line);

// Runs the batch; the exit status: 0 when every file succeeded (or had its
// results already), 1 when any failed, 128 + the signal's number when
// stopped. Throws RunError when the batch cannot begin (an input list or
// folder that cannot be read, no video file found, DIR unusable).
int RunBatch(const CommandLine& line);

}  // namespace vorlith::runner
