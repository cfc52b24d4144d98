/*
 * Reads into one block of memory as a single range through ReadRanges.
 */
#include "descriptor_io.h"

namespace vorlith::platform {

ReadResult ReadBytes(int fd, void* data, std::size_t size, const ReadCancel* cancel) {
  const IoRange range{data, size};
  return ReadRanges(fd, &range, 1, cancel);
}

}  // namespace vorlith::platform
