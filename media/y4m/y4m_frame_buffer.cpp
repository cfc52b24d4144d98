/*
 * Lays out the three planes of one frame in a single zeroed, aligned block. Each plane's size is
 * rounded up to a multiple of 64 bytes, so the next plane starts aligned too.
 */
#include "y4m_frame_buffer.h"

#include <cstddef>

namespace vorlith::media {
namespace {

// A plane's bytes, rounded up so that the next plane starts aligned too.
std::size_t AlignedPlaneBytes(const StreamFormat& format, int plane, std::int32_t row_padding) {
  const std::size_t bytes = (static_cast<std::size_t>(format.PlaneWidth(plane)) + row_padding) *
                            static_cast<std::size_t>(format.PlaneHeight(plane));
  // Rounds up to the next multiple of 64: a chroma plane of 5x3 bytes with no padding takes 64
  // bytes.
  return (bytes + AlignedBytes::kAlignment - 1) / AlignedBytes::kAlignment *
         AlignedBytes::kAlignment;
}

}  // namespace

Y4mFrameBuffer::Y4mFrameBuffer(const StreamFormat& format, std::int32_t row_padding)
    : storage_(AlignedPlaneBytes(format, 0, row_padding) +
               AlignedPlaneBytes(format, 1, row_padding) +
               AlignedPlaneBytes(format, 2, row_padding)) {
  std::uint8_t* next = storage_.data();
  for (int p = 0; p < host::kPlaneCount; ++p) {
    planes_[p] = {next, format.PlaneWidth(p) + row_padding, format.PlaneWidth(p),
                  format.PlaneHeight(p)};
    views_[p] = host::ViewOf(planes_[p]);
    next += AlignedPlaneBytes(format, p, row_padding);
  }
}

}  // namespace vorlith::media
