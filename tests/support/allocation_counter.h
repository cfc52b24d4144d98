// Counts the live allocations of the whole process, the plugin's included:
// linking allocation_counter.cpp replaces the global operator new and
// delete, and a loaded library's calls bind to the executable's definitions.
#pragma once

#include <cstdint>

namespace vorlith::testing {

std::int64_t LiveAllocations();
// The bytes of the live allocations (as the allocator gives them, so
// perhaps a little more than asked for), and the most there were since the
// last ResetPeakBytes.
std::int64_t LiveBytes();
std::int64_t PeakBytes();
void ResetPeakBytes();

}  // namespace vorlith::testing
