// The system calls that move bytes through file descriptors: the one read
// of the program's input, a list of memory ranges in one write for the
// video file layer, and all of one block of bytes. On POSIX the ranges move
// with readv and writev. Windows' C runtime has neither, so there each
// range is one _read or _write straight into or out of its memory, and a
// call stops at the first range that moves short, as readv and writev do.
#pragma once

#include <sys/types.h>

#include <climits>
#include <cstddef>

#if !defined(_WIN32)
#include <sys/uio.h>
#endif

#include "read_cancel.h"
#include "system_error_text.h"

namespace vorlith::platform {

// The descriptors of the standard streams.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

#if defined(_WIN32)
// The fields of POSIX's iovec, so that the range code is the same on both.
struct IoRange {
  void* iov_base;
  std::size_t iov_len;
};
// Nothing limits the ranges of one call there.
inline constexpr int kMaxRangesPerCall = INT_MAX;

// Windows' C runtime turns line ends into "\r\n" and stops reading at a
// Ctrl-Z on descriptors in text mode, the mode of the standard streams.
void UseBinaryMode(int fd);
#else
using IoRange = iovec;
inline constexpr int kMaxRangesPerCall = IOV_MAX;

// Descriptors have no text mode here.
inline void UseBinaryMode(int) {}
#endif

// How one read ended: with `bytes` (0 at the end of the input), given up
// for a stop, or failed with `error`.
struct ReadResult {
  std::size_t bytes = 0;
  bool stopped = false;
  SystemError error;  // its number 0 unless the read failed
};

// The one way the program reads its input, whatever the layer: into the
// first `count` of `ranges`, in order, as much as the descriptor has and
// they hold, waiting until some comes or the input ends. A stop requested
// on any thread (stop_request.h) ends the wait at once, and once one has
// been requested no read starts: each gives up, stopped, with no bytes, so
// that whatever stage the program is at, a pipe that stalls cannot hold
// it. Any other signal that cuts the wait short is ridden out. A read
// given a `cancel` gives up in the same way once that is set, on its own.
ReadResult ReadRanges(int fd, const IoRange* ranges, int count, const ReadCancel* cancel = nullptr);
// The same into one block of memory.
ReadResult ReadBytes(int fd, void* data, std::size_t size, const ReadCancel* cancel = nullptr);

// One write of the ranges, as writev: the bytes written (perhaps fewer
// than all), or -1 (errno, see system_error_text.h). A signal that cuts it
// short is ridden out: a write goes on, even after a stop is requested, so
// that what it began is whole.
ssize_t WriteRanges(int fd, const IoRange* ranges, int count);

// Writes the `size` bytes at `data`, going on after a short write or a
// signal; false (errno, see system_error_text.h) when the descriptor takes
// no more.
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace vorlith::platform
