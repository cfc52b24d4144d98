/*
 * Replaces global new and delete for the test binary, so every C++ allocation goes through malloc
 * or aligned_alloc and is counted. The counters are the live block count, the live bytes as
 * malloc_usable_size reports them, and the highest live byte total seen. Every delete form funnels
 * into Free, which subtracts the same usable size that was added at allocation. ResetPeakBytes
 * lowers the peak to the current live bytes, so a later PeakBytes measures growth from that point.
 */
#include "allocation_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_live_bytes{0};
std::atomic<std::int64_t> g_peak_bytes{0};

// A size of 0 is raised to 1 so that each new still gets its own block. aligned_alloc needs a size
// that is a multiple of the alignment, so 10 bytes at alignment 64 become 64.
void* Allocate(std::size_t size, std::size_t alignment) {
  if (size == 0) size = 1;
  void* memory =
      alignment <= alignof(std::max_align_t)
          ? std::malloc(size)
          : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (memory == nullptr) throw std::bad_alloc();
  ++g_live;
  // The usable size is counted rather than the requested size, so the add here and the subtract in
  // Free always match.
  const std::int64_t bytes = g_live_bytes += static_cast<std::int64_t>(malloc_usable_size(memory));
  // The peak is raised only while bytes exceed it. On a lost race, compare_exchange_weak reloads
  // peak and the loop checks again.
  for (std::int64_t peak = g_peak_bytes.load();
       bytes > peak && !g_peak_bytes.compare_exchange_weak(peak, bytes);) {
  }
  return memory;
}

void Free(void* memory) {
  if (memory == nullptr) return;
  --g_live;
  g_live_bytes -= static_cast<std::int64_t>(malloc_usable_size(memory));
  std::free(memory);
}

}  // namespace

namespace vorlith::testing {

std::int64_t LiveAllocations() { return g_live.load(); }
std::int64_t LiveBytes() { return g_live_bytes.load(); }
std::int64_t PeakBytes() { return g_peak_bytes.load(); }
void ResetPeakBytes() { g_peak_bytes = g_live_bytes.load(); }

}  // namespace vorlith::testing

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
  return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return Allocate(size, static_cast<std::size_t>(a));
}
// The nothrow form turns an allocation failure into a null return instead of an exception.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
