#include "stop_request.h"

#include <csignal>
#include <cstdlib>

#include "stop_signal.h"
#include "unfinished_files.h"

namespace vorlith::platform {
namespace {

volatile std::sig_atomic_t requested = 0;

}  // namespace

void RequestStop(int signal) {
  if (requested == 0) requested = signal;
}

int StopRequested() { return requested; }

int StatusForSignal(int signal) { return 128 + signal; }

void TakeStopSignal(int signal, void (*remove)(const char* path)) {
  if (StopRequested() != 0) {
    ForEachUnfinishedFile(remove);
    std::_Exit(StatusForSignal(signal));
  }
  RequestStop(signal);
}

}  // namespace vorlith::platform
