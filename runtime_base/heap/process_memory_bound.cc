#include "runtime_base/heap/process_memory_bound.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>

namespace runtime_base {

namespace {

constinit std::atomic<uint64_t> g_bound{0};
// The growth noted since the last reading.
constinit std::atomic<uint64_t> g_unchecked{0};
// Room asked for by large allocations whose memory is not written yet.
constinit std::atomic<uint64_t> g_reserved{0};

[[noreturn]] void EndOverBound(const char* what, uint64_t resident, uint64_t bound) {
  fprintf(stderr,
          "FATAL ERROR: %s ran out of memory: the process holds %.1f MiB, over its bound of "
          "%.1f MiB\n",
          what, static_cast<double>(resident) / (1 << 20), static_cast<double>(bound) / (1 << 20));
  fflush(stderr);
  abort();
}

}  // namespace

void SetProcessMemoryBound(uint64_t bytes) { g_bound.store(bytes, std::memory_order_relaxed); }

uint64_t ProcessMemoryBound() { return g_bound.load(std::memory_order_relaxed); }

uint64_t ProcessResidentBytes() {
  // The second field of the process's memory summary is its resident size in system pages.
  int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  ssize_t length = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (length <= 0) return 0;
  text[length] = '\0';
  unsigned long long total = 0;
  unsigned long long resident = 0;
  if (sscanf(text, "%llu %llu", &total, &resident) != 2) return 0;
  return static_cast<uint64_t>(resident) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

void NoteProcessMemoryGrowth(const char* what, uint64_t bytes) {
  const uint64_t bound = g_bound.load(std::memory_order_relaxed);
  if (bound == 0) return;
  if (bytes < kMemoryBoundCheckStep &&
      g_unchecked.fetch_add(bytes, std::memory_order_relaxed) + bytes < kMemoryBoundCheckStep) {
    return;
  }
  g_unchecked.store(0, std::memory_order_relaxed);
  // Reserved memory that is not written yet counts as held.
  const uint64_t held = ProcessResidentBytes() + g_reserved.load(std::memory_order_relaxed);
  if (held > bound) EndOverBound(what, held, bound);
}

namespace {

// Reserves `bytes` when there is room; otherwise reserves nothing and gives what the process
// would hold.
bool Reserve(uint64_t bound, uint64_t bytes, uint64_t* would_hold) {
  // Note: the reservation is added before the resident size is read, so of two threads reserving
  // at once each sees the other's bytes, the one that comes second at least.
  const uint64_t reserved = g_reserved.fetch_add(bytes, std::memory_order_acq_rel) + bytes;
  *would_hold = ProcessResidentBytes() + reserved;
  g_unchecked.store(0, std::memory_order_relaxed);
  if (*would_hold <= bound) return true;
  g_reserved.fetch_sub(bytes, std::memory_order_acq_rel);
  return false;
}

}  // namespace

bool TryReserveProcessMemory(uint64_t bytes) {
  const uint64_t bound = g_bound.load(std::memory_order_relaxed);
  uint64_t would_hold = 0;
  if (bound != 0) return Reserve(bound, bytes, &would_hold);
  // Counted without a bound too, so that every true answer's release is balanced.
  g_reserved.fetch_add(bytes, std::memory_order_relaxed);
  return true;
}

void ReserveProcessMemory(const char* what, uint64_t bytes) {
  const uint64_t bound = g_bound.load(std::memory_order_relaxed);
  uint64_t would_hold = 0;
  if (bound == 0) {
    g_reserved.fetch_add(bytes, std::memory_order_relaxed);
  } else if (!Reserve(bound, bytes, &would_hold)) {
    EndOverBound(what, would_hold, bound);
  }
}

void ReleaseProcessMemory(uint64_t bytes) {
  if (bytes != 0) g_reserved.fetch_sub(bytes, std::memory_order_acq_rel);
}

uint64_t ReservedProcessMemory() { return g_reserved.load(std::memory_order_relaxed); }

ScopedProcessMemoryReservation::ScopedProcessMemoryReservation(const char* what, uint64_t bytes) {
  if (bytes < kLargeAllocationSize || g_bound.load(std::memory_order_relaxed) == 0) return;
  ReserveProcessMemory(what, bytes);
  bytes_ = bytes;
}

}  // namespace runtime_base
