/*
 * Sends log lines to the sink, or, between Hold and Release, keeps them under the mutex until
 * TakeKept collects them.
 */
#include "log_relay.h"

#include <utility>

namespace vorlith::media {

void LogRelay::Write(std::string_view line) {
  std::unique_lock lock(mutex_);
  if (holding_) {
    kept_.emplace_back(line);
    return;
  }
  // The sink runs outside the lock, so a slow sink does not hold up other threads in Write, Hold
  // or TakeKept.
  lock.unlock();
  if (sink_) sink_(line);
}

void LogRelay::Hold() {
  const std::lock_guard lock(mutex_);
  holding_ = true;
}

std::vector<std::string> LogRelay::TakeKept() {
  const std::lock_guard lock(mutex_);
  return std::exchange(kept_, {});
}

void LogRelay::PassOn(const std::vector<std::string>& lines) const {
  if (!sink_) return;
  for (const std::string& line : lines) sink_(line);
}

void LogRelay::Release() {
  const std::lock_guard lock(mutex_);
  holding_ = false;
  kept_.clear();
}

}  // namespace vorlith::media
