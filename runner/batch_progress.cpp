/*
 * Counts files done and failed and draws them as one status line on standard error, redrawn in
 * place with a carriage return and an erase-line escape. done_at_start_ holds the files skipped
 * before the run: Update adds the run's own count to it, and the rate comes from the run's files
 * only.
 */
#include "batch_progress.h"

#include <cmath>
#include <cstdio>

namespace vorlith::runner {
namespace {

std::string ClockText(double seconds) {
  // Rounded to whole seconds, hours unbounded: 7120.4 s gives "1:58:40".
  const auto whole = static_cast<long long>(std::llround(seconds));
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

}  // namespace

BatchProgress::BatchProgress(std::int64_t total, std::int64_t done, bool shown)
    : total_(total), done_(done), done_at_start_(done), shown_(shown) {}

std::string BatchProgress::Describe(std::int64_t done, std::int64_t total, std::int64_t failed,
                                    double files_an_hour) {
  std::string text = std::to_string(done) + "/" + std::to_string(total) + " files, " +
                     std::to_string(failed) + " failed";
  if (files_an_hour > 0) {
    char rate[64];
    std::snprintf(rate, sizeof rate, ", %.1f files an hour", files_an_hour);
    text += rate;
    // Files left over the hourly rate: 188 left at 95.2 an hour is about 7109 s, "1:58:29".
    text += ", " + ClockText(static_cast<double>(total - done) * 3600.0 / files_an_hour) + " left";
  }
  return text;
}

void BatchProgress::Update(std::int64_t done, std::int64_t failed) {
  done_ = done_at_start_ + done;
  failed_ = failed;
  // Redrawn at most four times a second, and at the last file.
  if (Clock::now() - drawn_ >= std::chrono::milliseconds(250) || done_ == total_) Draw();
}

void BatchProgress::Say(const std::string& line) {
  // The status line is cleared before the said line and redrawn after it, so it stays at the
  // bottom.
  if (shown_ && drawn_once_) std::fputs("\r\033[K", stderr);
  std::fputs(line.c_str(), stderr);
  if (shown_ && drawn_once_) Draw();
}

void BatchProgress::Finish() {
  if (shown_ && drawn_once_) std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  // After Finish, Say prints without clearing or redrawing.
  drawn_once_ = false;
}

void BatchProgress::Draw() {
  if (!shown_) return;
  drawn_ = Clock::now();
  const double seconds = std::chrono::duration<double>(drawn_ - start_).count();
  const std::int64_t run = done_ - done_at_start_;
  // Skipped files in done_ are left out: 3 files in 1800 s give 6.0 files an hour; no time or no
  // files give 0, and Describe then omits rate and time left.
  const double rate = seconds > 0 && run > 0 ? static_cast<double>(run) * 3600.0 / seconds : 0;
  std::fprintf(stderr, "\r\033[Kframehost: %s", Describe(done_, total_, failed_, rate).c_str());
  std::fflush(stderr);
  drawn_once_ = true;
}

}  // namespace vorlith::runner
