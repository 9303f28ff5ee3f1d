#pragma once
// Heap accounting for the benchmarks: every operator new/delete of the
// program goes through here, so a benchmark can read how many bytes were
// live at most since it reset the mark. Include in exactly one source file
// of a benchmark program.
// Counting runs from HeapResetPeak to HeapStopCounting only: outside it the
// hooks are a plain malloc and free, so that in a timed comparison of two
// workloads the counting itself (a block size query and two atomic
// operations per call) does not slow most the one that allocates most for
// its work.
// Within the window every allocation and every free is counted, so the
// peak above the mark is exact; a block freed there that was allocated
// before only lowers the live size, as it lowers the real heap.
#include <malloc.h>
#ifdef _WIN32
#define HW_BLOCK_SIZE(p) _msize(p)
#else
#define HW_BLOCK_SIZE(p) malloc_usable_size(p)
#endif

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace hw::bench {

inline std::atomic<std::int64_t> gHeapLive{0};
inline std::atomic<std::int64_t> gHeapPeak{0};
inline std::atomic<bool> gHeapCounting{false};

inline void HeapAdd(std::int64_t n) {
  const std::int64_t now = gHeapLive.fetch_add(n, std::memory_order_relaxed) + n;
  std::int64_t peak = gHeapPeak.load(std::memory_order_relaxed);
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

// Starts a new high-water mark at the current live size; returns that size.
// Counting is on from here.
inline std::int64_t HeapResetPeak() {
  const std::int64_t now = gHeapLive.load(std::memory_order_relaxed);
  gHeapPeak.store(now, std::memory_order_relaxed);
  gHeapCounting.store(true, std::memory_order_relaxed);
  return now;
}
inline std::int64_t HeapPeak() { return gHeapPeak.load(std::memory_order_relaxed); }
inline void HeapStopCounting() { gHeapCounting.store(false, std::memory_order_relaxed); }
inline bool HeapCounting() { return gHeapCounting.load(std::memory_order_relaxed); }

}  // namespace hw::bench

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  if (hw::bench::HeapCounting()) hw::bench::HeapAdd(static_cast<std::int64_t>(HW_BLOCK_SIZE(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  if (hw::bench::HeapCounting()) hw::bench::HeapAdd(-static_cast<std::int64_t>(HW_BLOCK_SIZE(p)));
  std::free(p);
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

// The over-aligned forms too: an arena (std::pmr) takes its blocks through
// them, and they would otherwise go uncounted. The block is over-allocated
// and the start of what was allocated kept just before the aligned part.
inline void* HwAlignedNew(std::size_t n, std::align_val_t a) {
  const std::size_t align = std::max(static_cast<std::size_t>(a), sizeof(void*));
  void* raw = std::malloc(n + align + sizeof(void*));
  if (!raw) throw std::bad_alloc();
  if (hw::bench::HeapCounting()) hw::bench::HeapAdd(static_cast<std::int64_t>(HW_BLOCK_SIZE(raw)));
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  void* p = reinterpret_cast<void*>((first + align - 1) / align * align);
  static_cast<void**>(p)[-1] = raw;
  return p;
}
inline void HwAlignedDelete(void* p) noexcept {
  if (!p) return;
  void* raw = static_cast<void**>(p)[-1];
  if (hw::bench::HeapCounting()) hw::bench::HeapAdd(-static_cast<std::int64_t>(HW_BLOCK_SIZE(raw)));
  std::free(raw);
}
void* operator new(std::size_t n, std::align_val_t a) { return HwAlignedNew(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return HwAlignedNew(n, a); }
void operator delete(void* p, std::align_val_t) noexcept { HwAlignedDelete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { HwAlignedDelete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { HwAlignedDelete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { HwAlignedDelete(p); }
