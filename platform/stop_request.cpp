#include "stop_request.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "stop_signal.h"
#include "unfinished_files.h"

namespace vorlith::platform {
namespace {

volatile std::sig_atomic_t requested = 0;
// Where the requests are made, in a library that a program loads.
std::atomic<int (*)()> followed{nullptr};

}  // namespace

void RequestStop(int signal) {
  if (requested == 0) requested = signal;
}

int StopRequested() {
  int (*const program)() = followed.load(std::memory_order_relaxed);
  return program != nullptr ? program() : requested;
}

void FollowStopRequests(int (*program)()) { followed.store(program, std::memory_order_relaxed); }

int StatusForSignal(int signal) { return 128 + signal; }

void TakeStopSignal(int signal, void (*remove)(const char* path)) {
  if (StopRequested() != 0) {
    ForEachUnfinishedFile(remove);
    std::_Exit(StatusForSignal(signal));
  }
  RequestStop(signal);
}

}  // namespace vorlith::platform
