/*
 * Holds one frame's bytes as an ordered list of I/O ranges and moves them with vectored reads or
 * writes, or by copying from a buffer. Append merges adjacent ranges, and AppendPlanes checks each
 * plane's size before appending its rows. first_pending_ and pending_bytes_ mark what is left to
 * move. Consume advances them after every transfer and trims a partly moved range in place. Clear
 * therefore has to run before the list is built again for another frame.
 */
#include "frame_rows.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vorlith::media {

void FrameRows::Clear() {
  ranges_.clear();
  first_pending_ = 0;
  pending_bytes_ = 0;
}

void FrameRows::Append(void* data, std::size_t size) {
  if (size == 0) return;
  pending_bytes_ += size;
  if (!ranges_.empty()) {
    platform::IoRange& last = ranges_.back();
    // Merging needs the new range to start exactly where the last one ends: the unpadded rows of a
    // plane, such as 720 rows of pitch 1280, collapse into one range of 921600 bytes.
    if (static_cast<std::uint8_t*>(last.iov_base) + last.iov_len == data) {
      last.iov_len += size;
      return;
    }
  }
  ranges_.push_back({data, size});
}

void FrameRows::AppendPlanes(const StreamFormat& format,
                             const host::PlaneBuffer planes[host::kPlaneCount]) {
  const host::PlaneView views[host::kPlaneCount] = {
      host::ViewOf(planes[0]), host::ViewOf(planes[1]), host::ViewOf(planes[2])};
  AppendPlanes(format, views);
}

void FrameRows::AppendPlanes(const StreamFormat& format,
                             const host::PlaneView planes[host::kPlaneCount]) {
  for (int p = 0; p < host::kPlaneCount; ++p) {
    const host::PlaneView& plane = planes[p];
    // A negative pitch steps from row to row backward in memory, so only its size has to cover the
    // row width; the rows are still added in order by stepping with the signed pitch.
    const std::ptrdiff_t stride = plane.pitch < 0 ? -plane.pitch : plane.pitch;
    if (plane.data == nullptr || plane.row_size != format.PlaneWidth(p) ||
        plane.height != format.PlaneHeight(p) || stride < plane.row_size) {
      throw std::invalid_argument(
          "plane " + std::to_string(p) + " is " + std::to_string(plane.row_size) + "x" +
          std::to_string(plane.height) + " with pitch " + std::to_string(plane.pitch) +
          ", but the stream needs " + std::to_string(format.PlaneWidth(p)) + "x" +
          std::to_string(format.PlaneHeight(p)) + " with a pitch of at least its width");
    }
    // The ranges are the system's, which has one type for reading and
    // writing; rows to be written out are only ever read through them.
    auto* const data = const_cast<std::uint8_t*>(plane.data);
    for (std::int32_t r = 0; r < plane.height; ++r) {
      Append(data + r * plane.pitch, static_cast<std::size_t>(plane.row_size));
    }
  }
}

std::size_t FrameRows::CopyFrom(const std::uint8_t* source, std::size_t size) {
  const std::size_t taken = std::min(size, pending_bytes_);
  for (std::size_t left = taken; left > 0;) {
    const platform::IoRange& range = ranges_[first_pending_];
    const std::size_t part = std::min(left, range.iov_len);
    std::memcpy(range.iov_base, source, part);
    source += part;
    left -= part;
    Consume(part);
  }
  return taken;
}

TransferResult FrameRows::Read(int fd) {
  TransferResult result;
  while (pending_bytes_ > 0) {
    const platform::ReadResult read =
        platform::ReadRanges(fd, &ranges_[first_pending_], PendingRangesPerCall());
    result.stopped = read.stopped;
    result.error = read.error;
    // A read that moves nothing ends the loop, whether the input ended, a stop came or the read
    // failed; the result keeps the last call's stop flag and error.
    if (read.bytes == 0) break;
    result.bytes += read.bytes;
    Consume(read.bytes);
  }
  return result;
}

TransferResult FrameRows::Write(int fd) {
  TransferResult result;
  while (pending_bytes_ > 0) {
    const ssize_t written =
        platform::WriteRanges(fd, &ranges_[first_pending_], PendingRangesPerCall());
    if (written < 0) result.error = platform::LastSystemError();
    if (written <= 0) break;
    result.bytes += static_cast<std::size_t>(written);
    Consume(static_cast<std::size_t>(written));
  }
  return result;
}

int FrameRows::PendingRangesPerCall() const {
  // One call takes at most kMaxRangesPerCall ranges; the rest go on the next pass of the loop.
  return static_cast<int>(
      std::min<std::size_t>(platform::kMaxRangesPerCall, ranges_.size() - first_pending_));
}

void FrameRows::Consume(std::size_t size) {
  pending_bytes_ -= size;
  while (size > 0) {
    platform::IoRange& range = ranges_[first_pending_];
    if (size < range.iov_len) {
      range.iov_base = static_cast<std::uint8_t*>(range.iov_base) + size;
      range.iov_len -= size;
      return;
    }
    size -= range.iov_len;
    ++first_pending_;
  }
}

}  // namespace vorlith::media
