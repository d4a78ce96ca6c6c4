/*
 * Measures one process's memory and processor use through a handle that the reader opens or
 * duplicates once, at construction. Byte totals come from the memory counters. The private,
 * shareable and shared split and the share-adjusted size need a walk over the working-set entries,
 * which QueryWorkingSetEntries fetches into a growing block. ProcessorPercent alone carries state
 * between calls: it compares busy time and clock with those stored by an earlier reading.
 */
#include "base/process/process_usage_reader.h"

#include <unistd.h>

#include <algorithm>
#include <new>

#include "base/os/os_description.h"
#include "base/process/process.h"
#include "base/time/time_values.h"
#include "win/kernel/pidfd.h"
#include "win/kernel/process_memory.h"

namespace base {

namespace {

constexpr uint64_t kSharedBit = 0x100;
// Bits 5 to 7 of an entry. Three bits hold at most 7, so a higher number of sharers cannot show.
// Entry 0x140 has the shared bit set and a count of 2.
constexpr uint64_t kShareCountMask = 0xE0;
constexpr int kShareCountShift = 5;
constexpr uint64_t kPageKib = 4;
constexpr uint64_t kInitialEntries = 4096;
constexpr int kMaxQueries = 5;
// How far beyond the reported count the buffer grows, so a growing working set still fits.
constexpr double kGrowthFactor = 1.25;

int QueryWithSystem(intptr_t process, void* buffer, uint32_t size) {
  return win::QueryWorkingSet(static_cast<win::HANDLE>(process), buffer, size);
}

// The widening cast comes before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t FileTimeUnits(const win::FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

namespace internal {

bool QueryWorkingSetEntries(WorkingSetQuery query, intptr_t process, WorkingSetEntries* out) {
  uint64_t capacity = kInitialEntries;
  // Slot 0 receives the entry count, hence one more slot than entries.
  out->block.assign(capacity + 1, 0);
  for (int attempt = 1;; ++attempt) {
    const uint32_t bytes = static_cast<uint32_t>(out->block.size() * sizeof(uint64_t));
    if (query(process, out->block.data(), bytes)) {
      // Should the reported count exceed what the block holds, the smaller number keeps readers
      // inside it.
      out->usable = std::min(capacity, out->block[0]);
      return true;
    }
    if (win::GetLastError() != win::kErrorBadLength || attempt == kMaxQueries) return false;
    // After a bad-length failure slot 0 holds the reported count: 10000 gives room for 12500
    // entries.
    capacity = static_cast<uint64_t>(static_cast<double>(out->block[0]) * kGrowthFactor);
    std::vector<uint64_t> larger;
    try {
      larger.assign(capacity + 1, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    out->block.swap(larger);
  }
}

}  // namespace internal

// ProcessorPercent divides by the processor count, so it is kept at 1 or more.
ProcessUsageReader::ProcessUsageReader(intptr_t process_handle)
    : cpu_count_(std::max(1, GetOsDescription().processor_count)) {
  if (process_handle == kCurrentProcessHandle) {
    // A real handle of this process, not the pseudo-handle.
    const int own = internal::PidfdOpen(static_cast<int32_t>(getpid()));
    if (own >= 0) process_.Set(own);
    return;
  }
  win::HANDLE copy = win::kNullHandle;
  if (process_handle != 0 &&
      win::DuplicateHandle(win::GetCurrentProcess(), static_cast<win::HANDLE>(process_handle),
                           win::GetCurrentProcess(), &copy, /*query information=*/0x400, 0, 0)) {
    process_.Set(copy);
  }
}

std::unique_ptr<ProcessUsageReader> ProcessUsageReader::Create(intptr_t process_handle) {
  return std::make_unique<ProcessUsageReader>(process_handle);
}

std::unique_ptr<ProcessUsageReader> ProcessUsageReader::CreateForCurrentProcess() {
  return Create(kCurrentProcessHandle);
}

uint64_t ProcessUsageReader::PageFileBytes() const {
  win::PROCESS_MEMORY_COUNTERS counters;
  if (!win::GetProcessMemoryInfo(process_.Get(), &counters, sizeof(counters))) return 0;
  return counters.PagefileUsage;
}

uint64_t ProcessUsageReader::ResidentBytes() const {
  win::PROCESS_MEMORY_COUNTERS counters;
  if (!win::GetProcessMemoryInfo(process_.Get(), &counters, sizeof(counters))) return 0;
  return counters.WorkingSetSize;
}

uint64_t ProcessUsageReader::PeakResidentBytes() const {
  win::PROCESS_MEMORY_COUNTERS counters;
  if (!win::GetProcessMemoryInfo(process_.Get(), &counters, sizeof(counters))) return 0;
  return counters.PeakWorkingSetSize;
}

bool ProcessUsageReader::PrivateAndSharedBytes(uint64_t* private_bytes,
                                               uint64_t* shared_bytes) const {
  if (private_bytes != nullptr) {
    win::PROCESS_MEMORY_COUNTERS_EX counters;
    if (win::GetProcessMemoryInfo(process_.Get(), &counters, sizeof(counters))) {
      *private_bytes = counters.PrivateUsage;
    }
  }
  if (shared_bytes == nullptr) return true;
  ResidentKib counts;
  // The private figure may already be written when this returns false.
  if (!ResidentPageCounts(&counts)) return false;
  *shared_bytes = counts.shared_kb * 1024;
  return true;
}

bool ProcessUsageReader::ResidentPageCounts(ResidentKib* counts) const {
  *counts = ResidentKib();
  internal::WorkingSetEntries entries;
  if (!internal::QueryWorkingSetEntries(&QueryWithSystem, process_.Get(), &entries)) return false;
  uint64_t private_pages = 0, shareable_pages = 0, shared_pages = 0;
  for (uint64_t i = 0; i < entries.usable; ++i) {
    const uint64_t entry = entries.entries()[i];
    if (!(entry & kSharedBit)) {
      ++private_pages;
      continue;
    }
    ++shareable_pages;
    // Shared pages are a subset of the shareable ones: three private pages and two shareable, one
    // of them with a count of 2, give 12, 8 and 4 KiB.
    if (((entry & kShareCountMask) >> kShareCountShift) >= 2) ++shared_pages;
  }
  counts->private_kb = private_pages * kPageKib;
  counts->shareable_kb = shareable_pages * kPageKib;
  counts->shared_kb = shared_pages * kPageKib;
  return true;
}

bool ProcessUsageReader::SharedAdjustedBytes(uint64_t* bytes) const {
  internal::WorkingSetEntries entries;
  if (!internal::QueryWorkingSetEntries(&QueryWithSystem, process_.Get(), &entries)) return false;
  double pages = 0;
  for (uint64_t i = 0; i < entries.usable; ++i) {
    const uint64_t entry = entries.entries()[i];
    const uint64_t share_count = (entry & kShareCountMask) >> kShareCountShift;
    // A shared page with a count of 0 counts whole, which also avoids a division by zero. One
    // private page and two with a count of 4 make 1.5 pages, or 6144 bytes.
    pages += (entry & kSharedBit) && share_count != 0 ? 1.0 / static_cast<double>(share_count) : 1;
  }
  *bytes = static_cast<uint64_t>(pages * 4096);
  return true;
}

double ProcessUsageReader::ProcessorPercent() {
  win::FILETIME creation, exit, kernel, user;
  if (!win::GetProcessTimes(process_.Get(), &creation, &exit, &kernel, &user)) return 0;
  const uint64_t cpu =
      (FileTimeUnits(kernel) + FileTimeUnits(user)) / static_cast<uint64_t>(cpu_count_);
  const int64_t now = MonotonicTime::Now().ToMicroseconds();
  // Note: the first reading is known by its time, not by a busy time of 0, so that a process that
  // has not used the processor yet still gets a figure at the next call.
  if (previous_time_ == 0) {
    previous_busy_time_ = cpu;
    previous_time_ = now;
    return 0;
  }
  const int64_t time_delta = (now - previous_time_) * 10;  // 100-ns units
  // Returning before the stores keeps the older reading, so the next call measures from it, and
  // avoids dividing by zero.
  if (time_delta == 0) return 0;
  const uint64_t previous_busy = previous_busy_time_;
  previous_time_ = now;
  previous_busy_time_ = cpu;
  // With 4 processors, 2 s of processor time within 1 s is 20000000 / 4 = 5000000 units against
  // 10000000, or 50 percent.
  return static_cast<double>(cpu - previous_busy) * 100 / static_cast<double>(time_delta);
}

}  // namespace base
