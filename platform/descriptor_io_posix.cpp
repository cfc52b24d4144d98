#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "descriptor_io.h"
#include "file_view.h"
#include "stop_request.h"
#include "stop_wake.h"

namespace vorlith::platform {

namespace {

#if defined(RWF_NOWAIT)
// Whether the system refused a read that does not wait, so that it is
// not asked again.
std::atomic<bool> no_wait_refused{false};
#endif

// One read of what the descriptor holds now, without waiting: -1 (errno)
// when that would wait, or when the system cannot read so.
ssize_t ReadWhatIsThere(int fd, const IoRange* ranges, int count) {
#if defined(RWF_NOWAIT)
  if (!no_wait_refused.load(std::memory_order_relaxed)) {
    const ssize_t got = preadv2(fd, ranges, count, -1, RWF_NOWAIT);
    if (got < 0 && (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)) {
      no_wait_refused.store(true, std::memory_order_relaxed);
    }
    return got;
  }
#endif
  errno = EOPNOTSUPP;
  return -1;
}

}  // namespace

ReadResult ReadRanges(int fd, const IoRange* ranges, int count, const ReadCancel* cancel) {
  ReadResult result;
  const int cancel_wake = cancel != nullptr ? static_cast<int>(cancel->wake()) : -1;
  for (;;) {
    if (StopRequested() != 0 || (cancel != nullptr && cancel->cancelled())) {
      result.stopped = true;
      return result;
    }
    // Most reads find input there already, and take it in one call. The
    // others wait until there is some, and only then read: a signal that
    // comes just before a read that would wait, or to another thread,
    // could not cut it short. Whatever fault the first call met, the
    // second meets too and tells.
    ssize_t got = ReadWhatIsThere(fd, ranges, count);
    if (got < 0) {
      if (!WaitForInput(fd, cancel_wake)) continue;
      got = readv(fd, ranges, count);
    }
    if (got >= 0) {
      result.bytes = static_cast<std::size_t>(got);
      return result;
    }
    // EAGAIN: a descriptor that another program made non-blocking, whose
    // input was taken by someone else first. It is waited for again.
    if (errno != EINTR && errno != EAGAIN) {
      result.error = LastSystemError();
      return result;
    }
  }
}

ssize_t WriteRanges(int fd, const IoRange* ranges, int count) {
  for (;;) {
    const ssize_t written = writev(fd, ranges, count);
    if (written >= 0 || errno != EINTR) {
      // A frame over a view of a file cut short cannot be written out.
      if (written < 0) EndIfViewWasCutShort(errno);
      return written;
    }
  }
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, next, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace vorlith::platform
