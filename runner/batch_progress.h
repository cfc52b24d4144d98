// A batch's progress on a terminal: one line, redrawn, that says files
// done of the total, failures, the current rate and the time left; nothing
// when standard error is not a terminal. Lines said meanwhile (a file that
// failed) go above it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vorlith::runner {

class BatchProgress {
 public:
  // `total` files, of which `done` before this run began (skipped).
  BatchProgress(std::int64_t total, std::int64_t done, bool shown);

  // Files this run has done so far (succeeded or failed), and of them
  // failed.
  void Update(std::int64_t done, std::int64_t failed);
  // Says `line` (with its line feed) on standard error, above the progress.
  void Say(const std::string& line);
  // Takes the line away.
  void Finish();

  // "12/200 files, 1 failed, 95.2 files an hour, 1:58:40 left": the rate
  // of the files this run did, where it has done any.
  static std::string Describe(std::int64_t done, std::int64_t total, std::int64_t failed,
                              double files_an_hour);

 private:
  void Draw();

  using Clock = std::chrono::steady_clock;
  std::int64_t total_;
  std::int64_t done_;
  std::int64_t failed_ = 0;
  std::int64_t done_at_start_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point drawn_{};
  bool shown_;
  bool drawn_once_ = false;
};

}  // namespace vorlith::runner
