#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

#include "descriptor_io.h"
#include "stop_request.h"
#include "stop_wake.h"

namespace vorlith::platform {
namespace {

// Every _read and _write is a system call of its own, so each call of the
// functions below makes exactly one, and makes it large: a range of at
// least this size moves straight into or out of its memory; a run of
// smaller ones (the rows of a frame with padding between them) moves
// through a buffer of this size, one copy in memory being far cheaper than
// a system call per row.
constexpr std::size_t kStagingBytes = 64 * 1024;

// How many bytes of the leading whole ranges fit into the staging buffer;
// at least the first range's, which is smaller than the buffer.
std::size_t StagedBytes(const IoRange* ranges, int count) {
  std::size_t bytes = 0;
  for (int i = 0; i < count && bytes + ranges[i].iov_len <= kStagingBytes; ++i) {
    bytes += ranges[i].iov_len;
  }
  return bytes;
}

unsigned CallSize(std::size_t bytes) {
  return static_cast<unsigned>(std::min<std::size_t>(bytes, INT_MAX));
}

// Fills the ranges in order with the `size` bytes at `source`, which may
// be fewer than they hold.
void Scatter(const char* source, std::size_t size, const IoRange* ranges) {
  for (std::size_t copied = 0; copied < size; ++ranges) {
    const std::size_t part = std::min(ranges->iov_len, size - copied);
    std::memcpy(ranges->iov_base, source + copied, part);
    copied += part;
  }
}

// One _read into the ranges, for a file on a disk, which never waits long.
int ReadFromDisk(int fd, const IoRange* ranges, int count) {
  if (ranges[0].iov_len >= kStagingBytes) {
    return _read(fd, ranges[0].iov_base, CallSize(ranges[0].iov_len));
  }
  alignas(64) char staging[kStagingBytes];
  const int got = _read(fd, staging, static_cast<unsigned>(StagedBytes(ranges, count)));
  if (got > 0) Scatter(staging, static_cast<std::size_t>(got), ranges);
  return got;
}

// A read from a pipe or a console waits for input that may never come,
// and Windows cannot be relied on to cut a synchronous read short from
// another thread (CancelSynchronousIo finds nothing to cancel on some
// systems). So such reads are made by a thread of their own, while the
// caller waits for it or for the stop event, whichever comes first. The
// thread reads into its own buffer, which the caller then copies from: a
// read given up for a stop keeps the thread and its buffer until the
// process ends, and no read follows it, since none starts once a stop has
// been requested. A read given up for a reader's cancel (read_cancel.h)
// leaves the thread waiting too: the next read waits for that one to end
// first, and what it brought belongs to the reader that gave up. The
// thread calls ReadFile, not _read, so that it holds none of the C
// runtime's locks while it waits.
class WaitingReads {
 public:
  // The one of the process, made at its first use and never destroyed: its
  // thread may still be waiting when the process ends. Null when Windows
  // gives no thread.
  static WaitingReads* Get() {
    static WaitingReads* const reads = Make();
    return reads;
  }

  // Reads at most kBytes from `file` into buffer(); the end of a pipe whose
  // writer has gone is the end of the input.
  ReadResult Read(HANDLE file, std::size_t size, const ReadCancel* cancel) {
    const std::lock_guard lock(calling_);
    ReadResult result;
    if (abandoned_ && !WaitForThread(cancel)) {
      result.stopped = true;
      return result;
    }
    file_ = file;
    size_ = static_cast<DWORD>(std::min(size, kBytes));
    SetEvent(request_);
    if (!WaitForThread(cancel)) {
      abandoned_ = true;
      result.stopped = true;
      return result;
    }
    if (error_ == 0 || error_ == ERROR_BROKEN_PIPE || error_ == ERROR_HANDLE_EOF) {
      result.bytes = got_;
    } else if (StopRequested() != 0) {
      result.stopped = true;
    } else {
      // The C runtime's errno for what it cannot name; the text comes from
      // the Windows error (system_error_text.h).
      result.error = SystemError{EINVAL, error_};
    }
    return result;
  }

  const char* buffer() const { return buffer_.get(); }

 private:
  static constexpr std::size_t kBytes = 256 * 1024;

  // Waits until the thread's read is done, or a stop or `cancel` comes
  // first (then false).
  bool WaitForThread(const ReadCancel* cancel) {
    HANDLE events[3] = {done_};
    DWORD count = 1;
    if (const HANDLE stop = static_cast<HANDLE>(StopEvent()); stop != nullptr) {
      events[count++] = stop;
    }
    if (cancel != nullptr) events[count++] = reinterpret_cast<HANDLE>(cancel->wake());
    const DWORD woken = WaitForMultipleObjects(count, events, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0) {
      abandoned_ = false;
      return true;
    }
    if (woken > WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + count) return false;
    WaitForSingleObject(done_, INFINITE);
    abandoned_ = false;
    return true;
  }

  static WaitingReads* Make() {
    auto reads = std::make_unique<WaitingReads>();
    if (reads->request_ == nullptr || reads->done_ == nullptr ||
        CreateThread(nullptr, 0, Serve, reads.get(), 0, nullptr) == nullptr) {
      return nullptr;
    }
    return reads.release();
  }

  static DWORD WINAPI Serve(void* self) {
    WaitingReads& reads = *static_cast<WaitingReads*>(self);
    for (;;) {
      WaitForSingleObject(reads.request_, INFINITE);
      DWORD got = 0;
      const bool read = ReadFile(reads.file_, reads.buffer_.get(), reads.size_, &got, nullptr);
      reads.error_ = read ? 0 : GetLastError();
      reads.got_ = got;
      SetEvent(reads.done_);
    }
  }

  std::mutex calling_;
  const HANDLE request_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const HANDLE done_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // Set by the caller before `request_`, and by the thread before `done_`.
  HANDLE file_ = nullptr;
  DWORD size_ = 0;
  DWORD got_ = 0;
  DWORD error_ = 0;
  // Whether the thread may still be in a read that its caller gave up.
  bool abandoned_ = false;
  const std::unique_ptr<char[]> buffer_{new char[kBytes]};
};

std::size_t TotalBytes(const IoRange* ranges, int count) {
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) total += ranges[i].iov_len;
  return total;
}

}  // namespace

ReadResult ReadRanges(int fd, const IoRange* ranges, int count, const ReadCancel* cancel) {
  ReadResult result;
  if (StopRequested() != 0 || (cancel != nullptr && cancel->cancelled())) {
    result.stopped = true;
    return result;
  }
  if (count == 0) return result;
  const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  WaitingReads* const waiting = WaitingReads::Get();
  if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK && waiting != nullptr) {
    result = waiting->Read(file, TotalBytes(ranges, count), cancel);
    if (result.bytes > 0) Scatter(waiting->buffer(), result.bytes, ranges);
    return result;
  }
  const int got = ReadFromDisk(fd, ranges, count);
  if (got >= 0) {
    result.bytes = static_cast<std::size_t>(got);
  } else {
    result.error = LastSystemError();
  }
  return result;
}

ssize_t WriteRanges(int fd, const IoRange* ranges, int count) {
  if (count == 0) return 0;
  if (ranges[0].iov_len >= kStagingBytes) {
    return _write(fd, ranges[0].iov_base, CallSize(ranges[0].iov_len));
  }
  alignas(64) char staging[kStagingBytes];
  const std::size_t bytes = StagedBytes(ranges, count);
  std::size_t copied = 0;
  for (int i = 0; copied < bytes; ++i) {
    std::memcpy(staging + copied, ranges[i].iov_base, ranges[i].iov_len);
    copied += ranges[i].iov_len;
  }
  return _write(fd, staging, static_cast<unsigned>(bytes));
}

void UseBinaryMode(int fd) { _setmode(fd, _O_BINARY); }

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const int written = _write(fd, next, CallSize(size));
    if (written <= 0) return false;
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace vorlith::platform
