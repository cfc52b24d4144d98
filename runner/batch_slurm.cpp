/*
 * Runs a batch's files as one Slurm job array and turns what its tasks hand back into each file's
 * outcome. RunFilesOnSlurm makes a work folder under DIR and splits the inputs into chunks.
 * ArrayScript writes a shell script whose case statement picks each task's chunk, and Submit hands
 * that script to sbatch. The process then polls squeue once a second through ArrayRunning,
 * counting fresh result files for progress, until the array leaves the queue or a stop is
 * requested, in which case scancel is run. TakeTaskOutcomes then reads each task's JSON-lines rows
 * file, or the task's log where the rows do not match its files, and RemovedAtEnd deletes the work
 * folder on every way out.
 */
#include "batch_slurm.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "batch_results.h"
#include "batch_run.h"
#include "batch_summary.h"
#include "child_process.h"
#include "executable_path.h"
#include "run_error.h"
#include "stop_request.h"

namespace vorlith::runner {
namespace fs = std::filesystem;
namespace {

// Tasks in one array at most: Slurm's default MaxArraySize allows 1001.
constexpr std::size_t kMaxTasks = 1000;
// Files a task at least: starting a task costs the scheduler about a
// second, which a short file's run would not repay.
constexpr std::size_t kFilesPerTask = 10;

// The folder of the array's script, its tasks' logs and the rows they hand
// back; removed once the summary is written.
constexpr const char* kWorkFolder = ".framehost-slurm";

// The array's folder, gone however the batch ends.
struct RemovedAtEnd {
  fs::path folder;
  // Uses the error_code overload, so a failed removal neither throws from the destructor nor
  // replaces an exception that is already unwinding the batch.
  ~RemovedAtEnd() {
    std::error_code error;
    fs::remove_all(folder, error);
  }
};

// Wraps the word in single quotes for sh, turning each embedded quote into '\'' (close, escaped
// quote, reopen): it's becomes 'it'\''s'. Inside single quotes sh expands nothing, so spaces and $
// in paths reach framehost as they are.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What a finished command left behind: how it ended, and its standard output and error as read
// back afterwards.
struct Finished {
  platform::ProcessEnd end;
  std::string out;
  std::string err;
};

// Runs a Slurm command to its end.
Finished RunToEnd(const std::vector<std::string>& argv) {
  // Output goes to scratch files and is read only once the command has ended.
  platform::ScratchFile out;
  platform::ScratchFile err;
  platform::ChildProcess process(argv, err.fd(), out.fd());
  std::optional<platform::ProcessEnd> end;
  while (!(end = process.Poll())) platform::WaitForChildren({&process}, -1);
  // Reads at most 1 << 20 bytes of output (sbatch's id, squeue's list) but only 4096 of error, of
  // which the messages use just the first line.
  return {*end, out.ReadTail(1 << 20), err.ReadTail(4096)};
}

// With no newline, find gives npos and substr takes the whole text; an empty first line becomes
// "no message", so an error never ends in a bare colon.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "no message" : line;
}

// Splits on whitespace only, with no shell quoting: "--partition=video --time=1:00" gives two
// words, and a quoted value holding spaces is split as well.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The array's job id, from sbatch --parsable ("1234" or "1234;cluster").
std::string Submit(const CommandLine& line, const std::string& script, std::size_t tasks,
                   const fs::path& work) {
  // The script lives in the work folder, where sbatch reads it at submission.
  const std::string script_path = (work / "array.sh").string();
  {
    std::ofstream out(script_path, std::ios::binary);
    out << script;
    // The inner block closes the file before sbatch runs; a failed flush, such as on a full disk,
    // stops the batch before anything is submitted.
    if (!out.flush()) throw RunError(script_path + ": cannot write the array's script");
  }
  // Task ids run from 0 to tasks-1, matching ArrayScript's case labels; with -j 8 and 12 tasks
  // this gives --array=0-11%8, at most eight tasks at once.
  std::string array = "--array=0-" + std::to_string(tasks - 1);
  if (line.batch.jobs) array.append("%").append(std::to_string(*line.batch.jobs));
  std::vector<std::string> argv{"sbatch", "--parsable", "--job-name=framehost-batch", array,
                                "--output=" + (work / "task-%A_%a.log").string()};
  // The user's --slurm-args words come after framehost's own options and before the script path.
  for (const std::string& word : Words(line.batch.slurm_args)) argv.push_back(word);
  argv.push_back(script_path);
  Finished submitted;
  try {
    submitted = RunToEnd(argv);
  } catch (const std::runtime_error& error) {
    throw RunError(std::string("--slurm: ") + error.what());
  }
  if (submitted.end.signal != 0 || submitted.end.status != 0) {
    throw RunError("sbatch refused the array: " + FirstLine(submitted.err));
  }
  // Cutting at the first ; or newline gives 1234 from both "1234\n" and "1234;cluster\n".
  const std::string id = submitted.out.substr(0, submitted.out.find_first_of(";\n"));
  if (id.empty()) throw RunError("sbatch gave no job id");
  return id;
}

// Whether the array still has tasks queued or running.
bool ArrayRunning(const std::string& job, int& failed_polls) {
  // -h drops the header and -o %i prints job ids alone, so any non-blank output means some task is
  // still queued or running.
  const Finished queue = RunToEnd({"squeue", "-h", "-j", job, "-o", "%i"});
  if (queue.end.signal == 0 && queue.end.status == 0) {
    failed_polls = 0;
    return queue.out.find_first_not_of(" \n") != std::string::npos;
  }
  // A job that ended long ago is forgotten: that is an end too.
  if (queue.err.find("Invalid job id") != std::string::npos) return false;
  // Other squeue failures are retried: the wait is abandoned only after 30 in a row, about 30
  // seconds at one poll a second, and any success resets the count.
  if (++failed_polls >= 30)
    throw RunError("squeue cannot follow job " + job + ": " + FirstLine(queue.err));
  // While squeue fails, the array is taken to be still running.
  return true;
}

// The rows a task wrote of its files, in their order; empty when it wrote
// none.
std::vector<SummaryRow> TaskRows(const fs::path& rows_file) {
  // A missing file gives no lines and so no rows.
  std::vector<SummaryRow> rows;
  std::ifstream in(rows_file, std::ios::binary);
  for (std::string text; std::getline(in, text);) {
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    // parse with exceptions off gives a discarded value for a line that is not JSON, such as one
    // cut short, and that line is skipped.
    if (!json.is_discarded()) rows.push_back(RowFromJson(json));
  }
  return rows;
}

// The last non-empty line of a task's log, added to each unfinished file's error; empty when the
// log is missing or blank.
std::string LastLine(const fs::path& log) {
  std::ifstream in(log, std::ios::binary);
  std::string last;
  for (std::string text; std::getline(in, text);) {
    if (!text.empty()) last = text;
  }
  return last;
}

// The outcome of each file of task `task`.
void TakeTaskOutcomes(const fs::path& work, const std::string& job, std::size_t task,
                      const std::vector<std::string>& inputs, std::size_t first, std::size_t count,
                      std::vector<std::optional<FileOutcome>>& outcomes) {
  const std::string ids = "Slurm job " + job + ", task " + std::to_string(task);
  // job_task, the form used in both the rows file name from the script's ROWS and the log name
  // from sbatch's --output.
  const std::string name = job + "_" + std::to_string(task);
  const std::vector<SummaryRow> rows = TaskRows(work / ("rows-" + name + ".jsonl"));
  for (std::size_t i = 0; i < count; ++i) {
    // Rows are matched to files by position, and only when there is exactly one per file; with 7
    // rows for a 10-file chunk, all 10 files fail with the log's last line.
    if (rows.size() == count) {
      const SummaryRow& row = rows[i];
      // Skipped files, whose results were already complete, count as successes.
      outcomes[first + i] = FileOutcome{row.status != FileStatus::kFailed, row.error};
      continue;
    }
    const std::string said = LastLine(work / ("task-" + name + ".log"));
    outcomes[first + i] =
        FileOutcome{false, inputs[first + i] + ": " + ids + " ended without its result" +
                               (said.empty() ? "" : ": " + said)};
  }
}

// The files whose stats were written since `since`: how far the array got.
std::int64_t ResultsSince(const std::vector<BatchFile>& files, fs::file_time_type since) {
  // Counts the files whose result + ".json" was written at or after `since`; a missing file sets
  // the error and is not counted.
  std::int64_t written = 0;
  for (const BatchFile& file : files) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(file.result + ".json", error);
    written += !error && time >= since;
  }
  return written;
}

}  // namespace

// The script sets ROWS to the task's rows file from Slurm's job and task ids, and JOBS to the CPUs
// Slurm gave the task, 1 when that is unset. A case on the task id then sets the positional
// parameters to its chunk: 25 inputs at 10 per task give case 0 (inputs 0-9), 1 (10-19) and 2
// (20-24).
std::string ArrayScript(const std::vector<std::string>& inputs, std::size_t per_task,
                        const std::string& rows_folder, const std::vector<std::string>& words,
                        const std::vector<std::string>& arguments) {
  std::string script = "#!/bin/sh\n# framehost's batch: a chunk of its files a task.\n";
  // The folder is single-quoted, while the Slurm variables stay inside double quotes so that sh
  // expands them.
  script += "ROWS=" + Quoted(rows_folder) +
            "\"/rows-${SLURM_ARRAY_JOB_ID}_${SLURM_ARRAY_TASK_ID}.jsonl\"\n";
  script += "JOBS=\"${SLURM_CPUS_PER_TASK:-1}\"\n";
  script += "case \"$SLURM_ARRAY_TASK_ID\" in\n";
  for (std::size_t first = 0, task = 0; first < inputs.size(); first += per_task, ++task) {
    script += std::to_string(task) + ") set --";
    for (std::size_t i = first; i < inputs.size() && i < first + per_task; ++i) {
      script.append(" ").append(Quoted(inputs[i]));
    }
    script += " ;;\n";
  }
  // A task id outside the chunks writes to its log and exits 1, so the files of that task end
  // without results.
  script +=
      "*) echo \"framehost: no task $SLURM_ARRAY_TASK_ID in this array\" >&2; exit 1 ;;\nesac\n";
  // exec replaces the shell with framehost, so the task's exit status is framehost's own.
  script += "exec";
  for (const std::string& word : words) {
    // Only these two exact words are left for sh to expand, in double quotes; every other word is
    // passed literally.
    const bool placeholder = word == "$ROWS" || word == "$JOBS";
    script.append(" ").append(placeholder ? "\"" + word + "\"" : Quoted(word));
  }
  // The -- ends the options, so a chunk file whose name begins with - is still taken as an input;
  // the script's NAME=VALUE arguments follow the files.
  script += " -- \"$@\"";
  for (const std::string& argument : arguments) script.append(" ").append(Quoted(argument));
  return script + "\n";
}

std::vector<std::optional<FileOutcome>> RunFilesOnSlurm(const std::vector<BatchFile>& files,
                                                        const CommandLine& line,
                                                        const std::string& root,
                                                        BatchProgress& progress) {
  std::vector<std::optional<FileOutcome>> outcomes(files.size());
  // With no files, nothing is submitted and the empty list is returned.
  if (files.empty()) return outcomes;
  // Made absolute, since each task starts wherever sbatch starts it.
  const fs::path work = fs::absolute(fs::path(line.batch.dir) / kWorkFolder);
  std::error_code error;
  fs::create_directories(work, error);
  if (error) throw RunError(work.string() + ": cannot make the folder: " + error.message());
  // Declared once the folder exists, so any throw from here on, Submit's included, still removes
  // it.
  const RemovedAtEnd removed{work};

  // Enough files per task to stay within kMaxTasks tasks, and never fewer than kFilesPerTask: 50
  // files give max(1, 10) = 10 per task and 5 tasks, while 25000 files give max(25, 10) = 25 per
  // task and 1000 tasks.
  const std::size_t per_task = std::max((files.size() + kMaxTasks - 1) / kMaxTasks, kFilesPerTask);
  // As given: a task works in this folder, as sbatch starts it.
  std::vector<std::string> inputs;
  for (const BatchFile& file : files) inputs.push_back(file.input);
  // Each task is a batch of its own on its files, all of them run (the
  // ones with results were left out here), its rows handed back.
  std::vector<std::string> words{platform::ExecutablePath(),
                                 "--batch",
                                 fs::absolute(line.batch.dir).string(),
                                 "--batch-root",
                                 fs::absolute(root).string(),
                                 "--batch-rows",
                                 "$ROWS",
                                 "--batch-redo",
                                 "--quiet",
                                 "-j",
                                 "$JOBS"};
  if (line.batch.plot) words.push_back("--batch-plot");
  if (line.batch.ivtc) words.push_back("--batch-ivtc");
  // The single-run options as written on the command line are passed on to every task.
  words.insert(words.end(), line.batch.run_options.begin(), line.batch.run_options.end());
  // Taken before submission, so any result a task writes is at or after it, while results left by
  // earlier runs are older and not counted.
  const fs::file_time_type since = fs::file_time_type::clock::now();
  const std::string job =
      Submit(line, ArrayScript(inputs, per_task, work.string(), words, ScriptArgumentWords(line)),
             (files.size() + per_task - 1) / per_task, work);

  // Shows the progress at 0 before the first squeue poll.
  progress.Update(0, 0);
  int failed_polls = 0;
  while (!platform::StopRequested() && ArrayRunning(job, failed_polls)) {
    progress.Update(ResultsSince(files, since), 0);
    // Waits one second between polls, with no child processes to watch.
    platform::WaitForChildren({}, 1000);
  }
  if (platform::StopRequested()) {
    // On a stop, the array is cancelled and every outcome stays empty, which tells the caller that
    // no file's result is known.
    RunToEnd({"scancel", job});
    return outcomes;
  }
  for (std::size_t first = 0, task = 0; first < files.size(); first += per_task, ++task) {
    // The last chunk may be shorter: 25 files at 10 per task give counts of 10, 10 and 5.
    TakeTaskOutcomes(work, job, task, inputs, first, std::min(per_task, files.size() - first),
                     outcomes);
  }
  for (const std::optional<FileOutcome>& outcome : outcomes) {
    // Each failure is printed here, because the tasks' own messages went to their logs in the work
    // folder.
    if (!outcome->ok) progress.Say("framehost: " + outcome->error + "\n");
  }
  return outcomes;
}

}  // namespace vorlith::runner
