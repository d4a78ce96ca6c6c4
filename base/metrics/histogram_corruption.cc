// The self-check of a bucketed histogram's boundaries and sample counts.

#include <atomic>
#include <memory>

#include "base/metrics/histogram.h"

namespace base {
namespace {

// Where the size of a redundant-count mismatch is recorded: created on first use and cached.
// A race creates the same registered histogram twice and stores the same pointer.
Histogram* CountCheckHistogram(std::atomic<Histogram*>* cache, const char* name) {
  Histogram* histogram = cache->load(std::memory_order_acquire);
  if (histogram == nullptr) {
    histogram = Histogram::GetOrCreate(name, 1, 1000000, 50, kReportingFlag);
    cache->store(histogram, std::memory_order_release);
  }
  return histogram;
}

std::atomic<Histogram*> g_count_high{nullptr};
std::atomic<Histogram*> g_count_low{nullptr};

// A mismatch of a few samples happens when samples are recorded while the snapshot is taken.
constexpr int64_t kCountSlack = 5;

}  // namespace

int32_t Histogram::DetectCorruption(const SampleStore& snapshot) const {
  int32_t flags = 0;
  int64_t previous = -1;
  for (size_t i = 0; i < BucketCount(); ++i) {
    int32_t boundary = Boundary(i);
    if (boundary <= previous) flags |= kBoundaryOrderError;
    previous = boundary;
  }
  if (bucket_ranges()->Checksum() != bucket_ranges()->checksum()) {
    flags |= kBoundaryChecksumMismatch;
  }

  int64_t delta = static_cast<int64_t>(snapshot.redundant_count()) - snapshot.TotalCount();
  if (delta > 0) {
    Histogram* high = CountCheckHistogram(&g_count_high, "Histogram.RedundantCountAboveTotal");
    if (high) high->Add(static_cast<int32_t>(delta));
    if (delta > kCountSlack) flags |= kCountHighError;
  } else if (delta < 0) {
    Histogram* low = CountCheckHistogram(&g_count_low, "Histogram.RedundantCountBelowTotal");
    if (low) low->Add(static_cast<int32_t>(-delta));
    if (-delta > kCountSlack) flags |= kCountLowError;
  }
  return flags;
}

}  // namespace base
