/*
 * Copies the bytes into an anonymous memfd file, then seeks to offset; any failing system call
 * aborts.
 */
#include "memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace vorlith::fuzzing {

int MemoryFile(const std::uint8_t* bytes, std::size_t size, std::size_t offset) {
  const int fd = memfd_create("input", 0);
  if (fd < 0) std::abort();
  // A write may take fewer bytes than asked, so the loop resumes from done until all size bytes
  // are in.
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) std::abort();
  return fd;
}

}  // namespace vorlith::fuzzing
