// What a batch run is asked for: framehost --batch DIR [-j N] INPUT...,
// each input analysed by a run of framehost of its own, with the options
// given for single runs, into results under DIR, and a summary of them all.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorlith::runner {

struct BatchOptions {
  std::string dir;                  // --batch DIR; empty for a single run
  std::vector<std::string> inputs;  // files and folders, in the order given
  std::string list;                 // --batch-list FILE: more inputs, a line each; "-": stdin
  std::optional<int> jobs;          // -j N: files at once (default: the processors)
  bool redo = false;                // --batch-redo: ignore earlier results
  bool plot = false;                // --batch-plot: each file's plot
  bool ivtc = false;                // --batch-ivtc: each file's ffmpeg script
  bool slurm = false;               // --slurm: one Slurm job array
  std::string slurm_args;           // --slurm-args: more words for sbatch
  // Set by a batch for the runs it starts on a cluster's nodes: the folder
  // the results' paths are relative to, and where the rows of the files it
  // ran go (in place of the summary).
  std::string root;  // --batch-root
  std::string rows;  // --batch-rows
  // The options that each file's run is given, as they were given.
  std::vector<std::string> run_options;
};

}  // namespace vorlith::runner
