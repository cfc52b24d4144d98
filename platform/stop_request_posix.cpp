#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

#include "stop_request.h"
#include "stop_signal.h"
#include "stop_wake.h"

namespace vorlith::platform {
namespace {

// A pipe that the first request writes a byte into and nobody reads: from
// then on its read end stays readable, and every poll that watches it
// returns at once.
std::atomic<int> wake_read{-1};
std::atomic<int> wake_write{-1};

extern "C" void OnStopSignal(int signal) {
  TakeStopSignal(signal, [](const char* path) { unlink(path); });
}

}  // namespace

void MakeStopWake() {
  int ends[2];
  if (wake_read.load() >= 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wake_read.store(ends[0]);
  wake_write.store(ends[1]);
}

void WakeWaits() {
  const int fd = wake_write.load();
  // One byte is all it takes; a full pipe is woken already.
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t ignored = write(fd, "", 1);
  }
}

int StopWakeDescriptor() { return wake_read.load(); }

std::intptr_t StopWakeHandle() { return StopWakeDescriptor(); }

void FollowStopWake(std::intptr_t handle) { wake_read.store(static_cast<int>(handle)); }

bool WaitForInput(int fd, int cancel) {
  // Before MakeStopWake the second descriptor is -1, which poll passes over,
  // as it does the third without a cancel.
  pollfd watched[3] = {{fd, POLLIN, 0}, {StopWakeDescriptor(), POLLIN, 0}, {cancel, POLLIN, 0}};
  const int ready = poll(watched, 3, -1);
  // A poll that cannot watch leaves the waiting to the read, which says
  // what is wrong.
  if (ready < 0) return errno != EINTR;
  return watched[1].revents == 0 && watched[2].revents == 0;
}

void InstallStopHandlers() {
  MakeStopWake();
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  // No SA_RESTART: a call that the signal cuts short returns to a caller
  // that looks at the request (writes carry on; see WriteAll).
  stop.sa_flags = 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}

}  // namespace vorlith::platform
