// Inputs of the fuzz targets as files: readers take file descriptors.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlith::fuzzing {

// An in-memory file holding `bytes`, positioned after its first `offset`
// bytes. Aborts where the system cannot make one.
int MemoryFile(const std::uint8_t* bytes, std::size_t size, std::size_t offset = 0);

}  // namespace vorlith::fuzzing
