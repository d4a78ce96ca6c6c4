// Histograms as generic values and JSON text, for tools.

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

#include "base/metrics/histogram.h"
#include "base/metrics/sample_store.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {
namespace {

constexpr char kKindKey[] = "type";
constexpr char kMinimumKey[] = "min";
constexpr char kMaximumKey[] = "max";
constexpr char kBucketCountKey[] = "bucket_count";
constexpr char kLowKey[] = "low";
constexpr char kHighKey[] = "high";
// Used at two levels of the result: the histogram's total, and the count of a single bucket inside
// the bucket list.
constexpr char kCountKey[] = "count";
constexpr char kNameKey[] = "name";
constexpr char kSumKey[] = "sum";
constexpr char kFlagsKey[] = "flags";
constexpr char kLayoutKey[] = "params";
constexpr char kBucketsKey[] = "buckets";
constexpr char kProcessKey[] = "pid";

// Added to the process id so that identifiers written by tools never collide with plain ids.
constexpr int32_t kProcessIdBase = 1000000000;

// The flag says whether the value beside it counts, so every int32, zero included, can serve as an
// override.
std::atomic<bool> g_process_id_overridden{false};
std::atomic<int32_t> g_process_id_override{0};

const char* KindName(HistogramKind kind) {
  switch (kind) {
    case kExponentialHistogram:
      return "exponential";
    case kLinearHistogram:
      return "linear";
    case kBooleanHistogram:
      return "boolean";
    case kCustomHistogram:
      return "custom";
    case kSparseHistogram:
      return "sparse";
  }
  return "unknown";
}

// An override is returned exactly as it was set, without the base. Otherwise process 4321 reports
// 1000004321.
int32_t ProcessIdentifier() {
  if (g_process_id_overridden.load(std::memory_order_acquire)) {
    return g_process_id_override.load(std::memory_order_relaxed);
  }
  return static_cast<int32_t>(getpid()) + kProcessIdBase;
}

}  // namespace

void HistogramRoot::SetProcessIdOverride(int32_t process_id) {
  // The value goes in before the flag. The release store pairs with the acquire load in
  // ProcessIdentifier, so a reader that sees the flag set also sees the value; swapping the two
  // stores could expose the initial 0.
  g_process_id_override.store(process_id, std::memory_order_relaxed);
  g_process_id_overridden.store(true, std::memory_order_release);
}

// The base layout holds the kind alone. The Histogram override calls this first and then adds its
// range and bucket count.
void HistogramRoot::DescribeLayout(ValueDictionary* out) const {
  out->StoreStringForKey(kKindKey, KindName(Kind()));
}

void Histogram::DescribeLayout(ValueDictionary* out) const {
  HistogramRoot::DescribeLayout(out);
  out->StoreIntegerForKey(kMinimumKey, declared_min());
  out->StoreIntegerForKey(kMaximumKey, declared_max());
  out->StoreIntegerForKey(kBucketCountKey, static_cast<int32_t>(BucketCount()));
}

void HistogramRoot::DescribeBuckets(int32_t* total_count, int64_t* sum, ValueList* out) const {
  // The total, the sum and the buckets are all read from this one snapshot, not from the live
  // histogram.
  std::unique_ptr<SampleStore> samples = CopySamples();
  *total_count = samples->TotalCount();
  *sum = samples->sum();
  // The cast rests on Kind() alone, so a new kind that does not derive from Histogram must be
  // excluded here too. A null pointer means there is no last bucket to look for.
  const Histogram* bucketed =
      Kind() == kSparseHistogram ? nullptr : static_cast<const Histogram*>(this);
  for (auto it = samples->Iterator(); !it->Done(); it->Next()) {
    int32_t low = 0;
    int64_t high = 0;
    int32_t count = 0;
    it->Get(&low, &high, &count);
    if (count <= 0) continue;
    size_t index = 0;
    bool last_bucket =
        bucketed != nullptr && it->GetBucketIndex(&index) && index + 1 == bucketed->BucketCount();
    auto bucket = std::make_unique<ValueDictionary>();
    bucket->StoreIntegerForKey(kLowKey, low);
    // The last bucket is written without an upper bound: with 10 buckets, index 9 gets only its
    // low end and count. For other entries, a 64-bit bound above INT32_MAX is also left out,
    // because the cast below could not hold it.
    if (!last_bucket && high <= INT32_MAX) {
      bucket->StoreIntegerForKey(kHighKey, static_cast<int32_t>(high));
    }
    bucket->StoreIntegerForKey(kCountKey, count);
    out->AddLast(std::move(bucket));
  }
}

std::unique_ptr<ValueDictionary> HistogramRoot::WriteJson(std::string* out) const {
  auto layout = std::make_unique<ValueDictionary>();
  DescribeLayout(layout.get());
  int32_t total_count = 0;
  int64_t sum = 0;
  auto buckets = std::make_unique<ValueList>();
  DescribeBuckets(&total_count, &sum, buckets.get());

  auto result = std::make_unique<ValueDictionary>();
  result->StoreStringForKey(kNameKey, name());
  result->StoreIntegerForKey(kCountKey, total_count);
  double sum_value = static_cast<double>(sum);
  result->StoreDoubleForKey(kSumKey, std::isfinite(sum_value) ? sum_value : 0.0);
  result->StoreIntegerForKey(kFlagsKey, flags());
  result->StoreForKey(kLayoutKey, std::move(layout));
  result->StoreForKey(kBucketsKey, std::move(buckets));
  result->StoreIntegerForKey(kProcessKey, ProcessIdentifier());
  // The tree is built and returned in either case; a null `out` only skips the text.
  if (out != nullptr) JsonWriter::WriteDefault(*result, out);
  return result;
}

}  // namespace base
