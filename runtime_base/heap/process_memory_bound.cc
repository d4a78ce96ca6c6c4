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
  const uint64_t resident = ProcessResidentBytes();
  if (resident > bound) EndOverBound(what, resident, bound);
}

}  // namespace runtime_base
