/*
 * Runs a batch's files as child processes on this machine, at most `jobs` at once. Start makes
 * each result folder and gives the child a scratch file for its standard error. RunFilesHere waits
 * on the running children, polls each, and turns each end into a FileOutcome through OutcomeOf,
 * which reads the tail of that scratch file. Outcomes are stored at the file's index, so the
 * returned vector lines up with `files` whatever order runs end in, and progress hears of each
 * end.
 */
#include "batch_local.h"

#include <filesystem>
#include <list>
#include <memory>
#include <system_error>

#include "batch_results.h"
#include "child_process.h"
#include "stop_request.h"

namespace vorlith::runner {
namespace {

// A file's run under way.
struct Running {
  // Position in `files`, so the outcome lands in its own slot.
  std::size_t index;
  // Holds the child's standard error until the run's outcome is recorded.
  std::unique_ptr<platform::ScratchFile> messages;
  std::unique_ptr<platform::ChildProcess> process;
};

// How far back in a run's messages its last line is looked for.
constexpr std::size_t kMessageTail = 64 * 1024;

// Walks lines backwards from the end and returns the text after the prefix of the last line that
// starts with it: "a\nframehost: x\n" gives "x"; with no such line it gives "".
std::string LastFramehostLine(const std::string& messages) {
  const std::string prefix = "framehost: ";
  std::size_t end = messages.size();
  while (end > 0) {
    std::size_t start = messages.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    const std::string line = messages.substr(start, end - start);
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    // Without this break, end = start - 1 would wrap around below zero.
    if (start == 0) break;
    end = start - 1;
  }
  return "";
}

// Starts the run of files[index]; its outcome when it cannot start.
std::optional<FileOutcome> Start(const std::vector<BatchFile>& files, std::size_t index,
                                 const FileCommand& command, std::list<Running>& running) {
  const BatchFile& file = files[index];
  std::error_code error;
  // A folder that cannot be made gives a failed outcome and no process.
  std::filesystem::create_directories(std::filesystem::path(file.result).parent_path(), error);
  if (error) {
    return FileOutcome{false, file.input + ": " +
                                  std::filesystem::path(file.result).parent_path().string() +
                                  ": cannot make the folder: " + error.message()};
  }
  // Either constructor may throw; the message becomes the outcome and `running` is left unchanged.
  try {
    auto messages = std::make_unique<platform::ScratchFile>();
    auto process = std::make_unique<platform::ChildProcess>(command(file), messages->fd());
    running.push_back({index, std::move(messages), std::move(process)});
  } catch (const std::runtime_error& failure) {
    return FileOutcome{false, file.input + ": " + failure.what()};
  }
  return std::nullopt;
}

}  // namespace

FileOutcome OutcomeOf(const std::string& input, int status, int signal,
                      const std::string& messages) {
  // Success needs both no signal and status 0; the messages are then ignored.
  if (signal == 0 && status == 0) return {true, ""};
  const std::string line = LastFramehostLine(messages);
  // A signal is always named, with the run's last line added when there is one.
  if (signal != 0)
    return {false, input + ": ended by " + platform::SignalText(signal) +
                       (line.empty() ? "" : " after: " + line)};
  if (line.empty()) return {false, input + ": ended with status " + std::to_string(status)};
  // A nonzero status with its own line returns that line as is, without the input added.
  return {false, line};
}

std::vector<std::optional<FileOutcome>> RunFilesHere(const std::vector<BatchFile>& files,
                                                     const FileCommand& command, int jobs,
                                                     BatchProgress& progress) {
  // One empty entry per file, filled when its run ends or fails to start.
  std::vector<std::optional<FileOutcome>> outcomes(files.size());
  std::list<Running> running;
  std::size_t next = 0;
  std::int64_t done = 0;
  std::int64_t failed = 0;
  const auto record = [&](std::size_t index, FileOutcome outcome) {
    ++done;
    if (!outcome.ok) {
      RemoveUnfinishedResults(files[index]);
      ++failed;
      progress.Say("framehost: " + outcome.error + "\n");
    }
    outcomes[index] = std::move(outcome);
    progress.Update(done, failed);
  };
  progress.Update(0, 0);
  while (!platform::StopRequested() && (next < files.size() || !running.empty())) {
    // Fills free slots in file order; a file that cannot start is recorded at once and its slot
    // goes to the next.
    while (next < files.size() && static_cast<int>(running.size()) < jobs &&
           !platform::StopRequested()) {
      const std::size_t index = next++;
      if (std::optional<FileOutcome> refused = Start(files, index, command, running)) {
        record(index, std::move(*refused));
      }
    }
    // Reached when every remaining file was refused; the outer test then ends the loop or starts
    // more.
    if (running.empty()) continue;
    std::vector<platform::ChildProcess*> processes;
    for (Running& run : running) processes.push_back(run.process.get());
    platform::WaitForChildren(processes, -1);
    // Every running child is polled after the wait, as more than one may have ended.
    for (auto run = running.begin(); run != running.end();) {
      const std::optional<platform::ProcessEnd> end = run->process->Poll();
      // An end seen after a stop is not recorded: the run stays in the list and is cleaned up
      // below, with no outcome.
      if (!end || platform::StopRequested()) {
        ++run;
        continue;
      }
      record(run->index, OutcomeOf(files[run->index].input, end->status, end->signal,
                                   run->messages->ReadTail(kMessageTail)));
      // erase returns the next element, so no run is skipped.
      run = running.erase(run);
    }
  }
  // On a stop every run under way is interrupted, once, and waited for:
  // each removes its unfinished files, and none has an outcome.
  for (Running& run : running) run.process->Interrupt();
  // Each child is destroyed only after all were interrupted, then its partial results are removed.
  for (Running& run : running) {
    run.process.reset();
    RemoveUnfinishedResults(files[run.index]);
  }
  return outcomes;
}

}  // namespace vorlith::runner
