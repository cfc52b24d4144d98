// The bytes of one frame as a list of memory ranges in file order, moved
// through a descriptor with readv or writev (see descriptor_io.h): one
// system call takes up to IOV_MAX rows, or whole planes where rows follow
// each other without padding, and the kernel copies straight between the
// file and the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "descriptor_io.h"
#include "plane_buffer.h"
#include "stream_format.h"
#include "system_error_text.h"

namespace vorlith::media {

// What a Read or a Write moved before it ended; `stopped` when a read gave
// up for a stop, `error` the failed call's error, its number 0 when
// everything moved or the input ended first.
struct TransferResult {
  std::size_t bytes = 0;
  bool stopped = false;
  platform::SystemError error;
};

class FrameRows {
 public:
  void Clear();
  // Adds a range after the others, merged with the last one when it follows
  // straight on from it: planes without row padding become one range each.
  void Append(void* data, std::size_t size);
  // Adds every row of the three planes, after checking that they have the
  // sizes that `format` gives (std::invalid_argument otherwise): planes to
  // read into, or planes to write out, which are only read.
  void AppendPlanes(const StreamFormat& format, const host::PlaneBuffer planes[host::kPlaneCount]);
  void AppendPlanes(const StreamFormat& format, const host::PlaneView planes[host::kPlaneCount]);

  std::size_t PendingBytes() const { return pending_bytes_; }

  // Fills the pending ranges from `source` (at most `size` bytes); returns
  // how many bytes it took.
  std::size_t CopyFrom(const std::uint8_t* source, std::size_t size);
  // Reads into the pending ranges until every one is filled, the input
  // ends, a stop is requested or a read fails (platform::ReadRanges). A
  // short read, as pipes give, only moves the start of the next.
  TransferResult Read(int fd);
  // Writes the pending ranges until every one has moved or a write fails.
  // Writes go on through signals and stops, so that a frame begun is
  // written whole (platform::WriteRanges).
  TransferResult Write(int fd);

 private:
  // Drops the first `size` pending bytes.
  void Consume(std::size_t size);
  // How many of the pending ranges one system call takes.
  int PendingRangesPerCall() const;

  std::vector<platform::IoRange> ranges_;
  std::size_t first_pending_ = 0;
  std::size_t pending_bytes_ = 0;
};

}  // namespace vorlith::media
