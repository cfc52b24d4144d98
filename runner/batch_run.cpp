/*
 * Runs a whole batch. ListInputs and PlaceResults give the files and their result paths,
 * MarkSkipped sets aside those with complete results, and RunFiles runs the rest here or through
 * Slurm. The outcomes then fold into one SummaryRow per file before WriteSummary writes them. Rows
 * are indexed by `files`, outcomes by the files run, and to_run maps one to the other. A stop
 * returns early, with no summary written.
 */
#include "batch_run.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <list>
#include <system_error>
#include <utility>

#include "batch_inputs.h"
#include "batch_local.h"
#include "batch_progress.h"
#include "batch_results.h"
#include "batch_slurm.h"
#include "batch_summary.h"
#include "child_process.h"
#include "executable_path.h"
#include "run_error.h"
#include "run_outputs.h"
#include "stop_request.h"
#include "terminal.h"
#include "text_escapes.h"

namespace vorlith::runner {
namespace fs = std::filesystem;
namespace {

// The words that run framehost on one file: the options given for single
// runs, its results, the input and the script's arguments.
std::vector<std::string> FileRunWords(const CommandLine& line, const std::string& program,
                                      const BatchFile& file) {
  std::vector<std::string> words{program};
  words.insert(words.end(), line.batch.run_options.begin(), line.batch.run_options.end());
  // Each child gets --quiet after the options given.
  words.push_back("--quiet");
  const std::vector<std::string> results = ResultOptions(file, line.batch);
  words.insert(words.end(), results.begin(), results.end());
  words.insert(words.end(), {"--", file.input});
  const std::vector<std::string> arguments = ScriptArgumentWords(line);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

// What shapes each file's results: the options of its run and the
// script's arguments.
std::vector<std::string> RunWords(const CommandLine& line) {
  // Without program, results and input, the words are the same for every file and can be compared
  // with the record.
  std::vector<std::string> words = line.batch.run_options;
  const std::vector<std::string> arguments = ScriptArgumentWords(line);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

// The summary files, each whole or not at all, all written before any is
// put in place: the rows a cluster's task hands back (--batch-rows), or the
// batch's summary.
void WriteSummary(const BatchOptions& batch, const std::vector<SummaryRow>& rows) {
  using Writer = void (*)(std::ostream&, const std::vector<SummaryRow>&);
  std::vector<std::pair<std::string, Writer>> files;
  if (!batch.rows.empty()) {
    // A cluster's task writes only its rows, to the path given; the batch itself writes
    // summary.jsonl and summary.csv.
    files.emplace_back(batch.rows, WriteSummaryJsonl);
  } else {
    const std::string base = (fs::path(batch.dir) / "summary").string();
    files.emplace_back(base + ".jsonl", WriteSummaryJsonl);
    files.emplace_back(base + ".csv", WriteSummaryCsv);
  }
  std::list<Output> outputs;
  for (const auto& file : files) {
    const Writer write = file.second;
    outputs.emplace_back(file.first);
    outputs.back().WriteText(file.first, [&](std::ostream& out) { write(out, rows); });
  }
  // Commit runs only after every writer has finished, so a writer that throws leaves every file
  // uncommitted.
  for (Output& output : outputs) output.Commit();
}

std::string CountsText(const std::vector<SummaryRow>& rows) {
  std::int64_t counts[3] = {0, 0, 0};
  // Counts by each status's integer value, one slot per status named below.
  for (const SummaryRow& row : rows) ++counts[static_cast<int>(row.status)];
  return std::to_string(rows.size()) +
         " files: " + std::to_string(counts[static_cast<int>(FileStatus::kOk)]) + " ok, " +
         std::to_string(counts[static_cast<int>(FileStatus::kSkipped)]) + " skipped, " +
         std::to_string(counts[static_cast<int>(FileStatus::kFailed)]) + " failed";
}

// Names each file's row, and marks skipped those whose results are
// complete and made with these options; the indexes of the others, which
// are to run. A task on a cluster runs what it is given.
std::vector<std::size_t> MarkSkipped(const CommandLine& line, const std::vector<BatchFile>& files,
                                     std::vector<SummaryRow>& rows) {
  const BatchOptions& batch = line.batch;
  const fs::file_time_type since =
      batch.rows.empty() ? RecordRunWords(batch.dir, RunWords(line)) : fs::file_time_type::min();
  std::vector<std::size_t> to_run;
  for (std::size_t i = 0; i < files.size(); ++i) {
    rows[i].input = insight::ValidUtf8(files[i].input);
    // --batch-redo runs every file whatever its results.
    if (!batch.redo && ResultsComplete(files[i], batch, since)) {
      rows[i].status = FileStatus::kSkipped;
    } else {
      to_run.push_back(i);
    }
  }
  return to_run;
}

std::vector<std::optional<FileOutcome>> RunFiles(const CommandLine& line,
                                                 const std::vector<BatchFile>& files,
                                                 const std::string& root, BatchProgress& progress) {
  if (line.batch.slurm) return RunFilesOnSlurm(files, line, root, progress);
  const std::string program = platform::ExecutablePath();
  const FileCommand command = [&](const BatchFile& file) {
    return FileRunWords(line, program, file);
  };
  // Without -j, as many at once as there are processors.
  return RunFilesHere(files, command, line.batch.jobs.value_or(platform::AvailableProcessors()),
                      progress);
}

// Says how far a stopped batch got; the exit status for `signal`.
int Interrupted(int signal, const BatchOptions& batch,
                const std::vector<std::optional<FileOutcome>>& outcomes) {
  // Files with an outcome, ok or failed; interrupted and unstarted ones are not counted.
  const auto finished = std::count_if(outcomes.begin(), outcomes.end(),
                                      [](const auto& outcome) { return outcome.has_value(); });
  std::fprintf(stderr,
               "framehost: %s: interrupted after %lld of %zu files; the same command resumes it\n",
               batch.dir.c_str(), static_cast<long long>(finished), outcomes.size());
  return platform::StatusForSignal(signal);
}

}  // namespace

std::vector<std::string> ScriptArgumentWords(const CommandLine& line) {
  std::vector<std::string> words;
  for (const ScriptArgument& argument : line.arguments) {
    words.push_back(argument.name + "=" + argument.value);
  }
  return words;
}

int RunBatch(const CommandLine& line) {
  const BatchOptions& batch = line.batch;
  const std::vector<std::string> inputs = ListInputs(batch, std::cin);
  // Also thrown when every input was a folder with no video in it.
  if (inputs.empty()) throw RunError(batch.dir + ": no video file among the inputs");
  std::error_code error;
  fs::create_directories(batch.dir, error);
  if (error) throw RunError(batch.dir + ": cannot make the folder: " + error.message());
  // A given --batch-root keeps a task's result paths the same as the batch that started it.
  const std::string root = batch.root.empty() ? CommonFolder(inputs) : batch.root;
  const std::vector<BatchFile> files = PlaceResults(inputs, batch.dir, root);

  std::vector<SummaryRow> rows(files.size());
  const std::vector<std::size_t> to_run = MarkSkipped(line, files, rows);
  std::vector<BatchFile> run;
  for (const std::size_t i : to_run) run.push_back(files[i]);
  BatchProgress progress(static_cast<std::int64_t>(files.size()),
                         static_cast<std::int64_t>(files.size() - run.size()),
                         !line.quiet && platform::TerminalTakesControlSequences(2));
  const std::vector<std::optional<FileOutcome>> outcomes = RunFiles(line, run, root, progress);
  progress.Finish();
  // StopRequested gives the signal number, nonzero once a stop was asked for.
  if (const int signal = platform::StopRequested()) return Interrupted(signal, batch, outcomes);

  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    // to_run[i] is the row of the i-th file run; an empty outcome is marked failed with no error
    // text.
    SummaryRow& row = rows[to_run[i]];
    row.status = outcomes[i] && outcomes[i]->ok ? FileStatus::kOk : FileStatus::kFailed;
    if (outcomes[i] && !outcomes[i]->ok) row.error = insight::ValidUtf8(outcomes[i]->error);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Skipped files read the stats left by their earlier run; failed ones keep none.
    if (rows[i].status != FileStatus::kFailed) rows[i].stats = ReadStats(files[i]);
  }
  WriteSummary(batch, rows);
  if (!line.quiet) {
    std::fprintf(stderr, "framehost: %s: %s\n", batch.dir.c_str(), CountsText(rows).c_str());
  }
  const bool any_failed = std::any_of(rows.begin(), rows.end(), [](const SummaryRow& row) {
    return row.status == FileStatus::kFailed;
  });
  // Exit status 1 when any file failed, 0 otherwise.
  return any_failed ? 1 : 0;
}

}  // namespace vorlith::runner
