#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "stop_request.h"
#include "stop_signal.h"

namespace vorlith::platform {
namespace {

extern "C" void OnStopSignal(int signal) {
  TakeStopSignal(signal, [](const char* path) { unlink(path); });
}

}  // namespace

void InstallStopHandlers() {
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  // No SA_RESTART: a read that waits for input returns, so that the run
  // stops even when its input has stalled (writes carry on; see WriteAll).
  stop.sa_flags = 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}

}  // namespace vorlith::platform
