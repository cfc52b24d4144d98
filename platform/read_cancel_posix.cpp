#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "read_cancel.h"

namespace vorlith::platform {

// A pipe that Cancel writes a byte into and nobody reads: from then on its
// read end stays readable, and every poll that watches it returns at once.
ReadCancel::ReadCancel() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "a read's cancel");
  }
  wake_ = ends[0];
  set_ = ends[1];
}

ReadCancel::~ReadCancel() {
  close(static_cast<int>(wake_));
  close(set_);
}

void ReadCancel::Cancel() {
  cancelled_.store(true, std::memory_order_release);
  // One byte is all it takes; a full pipe is woken already.
  [[maybe_unused]] const ssize_t ignored = write(set_, "", 1);
}

}  // namespace vorlith::platform
