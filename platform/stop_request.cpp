#include "stop_request.h"

#include <atomic>
#include <cstdlib>

#include "stop_signal.h"
#include "stop_wake.h"
#include "unfinished_files.h"

namespace vorlith::platform {
namespace {

// What `requested` holds once past the point of no return: no signal's
// number, and never replaced.
constexpr int kPastNoReturn = -1;

// Read by every thread, set by a handler on whichever thread it runs: the
// signal of the first request, 0, or kPastNoReturn.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets the request");
// Where the requests are made, in a library that a program loads.
std::atomic<int (*)()> followed{nullptr};

}  // namespace

void RequestStop(int signal) {
  int none = 0;
  // Set before the waits are woken, so that every woken wait sees it.
  if (requested.compare_exchange_strong(none, signal)) WakeWaits();
}

int StopRequested() {
  int (*const program)() = followed.load(std::memory_order_relaxed);
  if (program != nullptr) return program();
  const int signal = requested.load();
  return signal == kPastNoReturn ? 0 : signal;
}

bool PassPointOfNoReturn() {
  int none = 0;
  return requested.compare_exchange_strong(none, kPastNoReturn) || none == kPastNoReturn;
}

void FollowStopRequests(int (*program)(), std::intptr_t wake) {
  followed.store(program, std::memory_order_relaxed);
  FollowStopWake(wake);
}

int StatusForSignal(int signal) { return 128 + signal; }

void TakeStopSignal(int signal, void (*remove)(const char* path)) {
  const int earlier = requested.load();
  if (earlier == kPastNoReturn) return;
  if (earlier != 0) {
    ForEachUnfinishedFile(remove);
    std::_Exit(StatusForSignal(signal));
  }
  RequestStop(signal);
}

}  // namespace vorlith::platform
