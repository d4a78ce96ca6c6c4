/*
 * Creates histograms, records samples into them and hands out snapshots for reporting. The static
 * factories clamp or check their arguments, wrap them in a request object and pass it to one
 * shared procedure, which looks the name up, otherwise builds and registers boundaries and
 * histogram, and finally checks kind and layout. Recording goes through AddCount into the store of
 * all samples. A second store remembers what was already handed out, and reports are the
 * difference between the two. Boundaries are shared between histograms, so they must be complete
 * before registration.
 */
#include "base/metrics/histogram.h"

#include <algorithm>
#include <cmath>

#include "base/check/check.h"
#include "base/metrics/histogram_activity.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/persistent_histogram_allocator.h"
#include "base/time/time_values.h"

namespace base {
namespace {

constexpr uint32_t kBucketCountLimit = 16384;

// What the factory needs to know about one kind: how to build its ranges and its object, and what
// to do once the object exists.
class HistogramRequest {
 public:
  HistogramRequest(std::string_view name, HistogramKind kind, int32_t minimum, int32_t maximum,
                   uint32_t bucket_count, int32_t flags)
      : name(name),
        kind(kind),
        minimum(minimum),
        maximum(maximum),
        bucket_count(bucket_count),
        flags(flags) {}
  virtual ~HistogramRequest() = default;

  virtual std::unique_ptr<BucketRanges> MakeBounds() const = 0;
  virtual std::unique_ptr<Histogram> Construct(const BucketRanges* ranges) const = 0;
  virtual void Complete(Histogram*) const {}

  // A view into the caller's string, good only for the length of the factory call; the histogram
  // keeps its own copy of the name.
  std::string_view name;
  HistogramKind kind;
  int32_t minimum;
  int32_t maximum;
  uint32_t bucket_count;
  int32_t flags;
};

// Argument clamping of the exponential and linear factories.
void ClampArguments(int32_t* minimum, int32_t* maximum, uint32_t* bucket_count) {
  // The exponential spacing takes the logarithm of the minimum, so it has to be at least 1.
  // Samples below the minimum still have a place in bucket 0, which starts at 0.
  if (*minimum <= 0) *minimum = 1;
  // kMaxSample is reserved for the closing boundary, so the declared maximum has to stay below it.
  if (*maximum >= kMaxSample) *maximum = kMaxSample - 1;
  if (*bucket_count >= kBucketCountLimit) *bucket_count = kBucketCountLimit - 1;
}

class ExponentialRequest : public HistogramRequest {
 public:
  using HistogramRequest::HistogramRequest;
  std::unique_ptr<BucketRanges> MakeBounds() const override {
    auto ranges = std::make_unique<BucketRanges>(bucket_count + 1);
    Histogram::InitializeBucketRanges(minimum, maximum, ranges.get());
    return ranges;
  }
  std::unique_ptr<Histogram> Construct(const BucketRanges* ranges) const override {
    return std::make_unique<Histogram>(name, minimum, maximum, ranges);
  }
};

class LinearRequest : public HistogramRequest {
 public:
  LinearRequest(std::string_view name, int32_t minimum, int32_t maximum, uint32_t bucket_count,
                int32_t flags, const LinearBucketHistogram::Description* table)
      : HistogramRequest(name, kLinearHistogram, minimum, maximum, bucket_count, flags),
        table_(table) {}
  std::unique_ptr<BucketRanges> MakeBounds() const override {
    auto ranges = std::make_unique<BucketRanges>(bucket_count + 1);
    LinearBucketHistogram::InitializeBucketRanges(minimum, maximum, ranges.get());
    return ranges;
  }
  std::unique_ptr<Histogram> Construct(const BucketRanges* ranges) const override {
    return std::make_unique<LinearBucketHistogram>(name, minimum, maximum, ranges);
  }
  // Runs only for a newly made histogram and before it is registered, so no other thread can find
  // the object while its plain map is being filled. When the name already exists the table is
  // ignored.
  void Complete(Histogram* histogram) const override {
    if (!table_) return;
    auto* linear = static_cast<LinearBucketHistogram*>(histogram);
    for (const auto* entry = table_; entry->text; ++entry) {
      linear->SetDescription(entry->sample, entry->text);
    }
  }

 private:
  const LinearBucketHistogram::Description* table_;
};

class BooleanRequest : public HistogramRequest {
 public:
  // The fixed 1, 2 and 3 are also what MatchesLayout later compares. The linear formula turns them
  // into boundaries 0, 1, 2 and kMaxSample: false falls in [0, 1), true in [1, 2), larger samples
  // in the last bucket.
  BooleanRequest(std::string_view name, int32_t flags)
      : HistogramRequest(name, kBooleanHistogram, 1, 2, 3, flags) {}
  std::unique_ptr<BucketRanges> MakeBounds() const override {
    auto ranges = std::make_unique<BucketRanges>(4);
    LinearBucketHistogram::InitializeBucketRanges(1, 2, ranges.get());
    return ranges;
  }
  std::unique_ptr<Histogram> Construct(const BucketRanges* ranges) const override {
    return std::make_unique<FlagHistogram>(name, 1, 2, ranges);
  }
};

class CustomRequest : public HistogramRequest {
 public:
  // A bucket count of 0 marks the layout as not yet known. GetOrCreateHistogram fills it in from
  // the finished ranges, and skips the layout comparison if it is still 0 because the name already
  // existed.
  CustomRequest(std::string_view name, const std::vector<int32_t>& boundaries, int32_t flags)
      : HistogramRequest(name, kCustomHistogram, 0, 0, 0, flags), boundaries_(boundaries) {}
  std::unique_ptr<BucketRanges> MakeBounds() const override {
    return ExplicitBucketHistogram::MakeBucketRanges(boundaries_);
  }
  std::unique_ptr<Histogram> Construct(const BucketRanges* ranges) const override {
    return std::make_unique<ExplicitBucketHistogram>(
        name, ranges->range(1), ranges->range(ranges->bucket_count() - 1), ranges);
  }

 private:
  // Refers to the caller's vector without copying it, so the request must not outlive the factory
  // call.
  const std::vector<int32_t>& boundaries_;
};

// The common procedure of every bucketed factory.
Histogram* GetOrCreateHistogram(HistogramRequest& request) {
  HistogramRoot* found = HistogramRegistry::FindHistogram(request.name);
  if (found) {
    ReportHistogramActivity(found, kHistogramLookup);
  } else {
    std::unique_ptr<BucketRanges> made = request.MakeBounds();
    // Equals compares the stored checksums, and ranges are read-only once registered, so the
    // checksum has to be current before they are handed over.
    made->ResetChecksum();
    // Use only the returned pointer from here on: when an equal layout is already registered, that
    // instance takes the place of the one just made.
    const BucketRanges* ranges =
        HistogramRegistry::RegisterOrDeleteDuplicateRanges(std::move(made));
    // The custom kind takes its layout from its ranges.
    if (request.bucket_count == 0) {
      // Boundaries {5, 10} become 0, 5, 10, kMaxSample: 3 buckets, minimum range(1) = 5 and
      // maximum range(2) = 10.
      request.bucket_count = static_cast<uint32_t>(ranges->bucket_count());
      request.minimum = ranges->range(1);
      request.maximum = ranges->range(request.bucket_count - 1);
    }
    std::unique_ptr<HistogramRoot> created;
    uint32_t record_ref = 0;
    if (GlobalHistogramAllocator* allocator = GetGlobalHistogramAllocator()) {
      created = allocator->AllocatePersistentHistogram(request.kind, request.name, request.minimum,
                                                       request.maximum, ranges, request.flags,
                                                       &record_ref);
    }
    // Reached with no allocator installed and also when the allocator returned nothing. The
    // histogram then lives on the heap, so it must not carry the persistent flag.
    if (!created) {
      request.flags &= ~kPersistentFlag;
      std::unique_ptr<Histogram> heap = request.Construct(ranges);
      heap->SetFlags(request.flags);
      created = std::move(heap);
    }
    request.Complete(static_cast<Histogram*>(created.get()));
    // The move below empties created, so the address is kept to tell afterwards whether this
    // object or another thread's was registered. Two threads can both miss the lookup above and
    // each build one. After registration candidate may only be compared, not dereferenced.
    HistogramRoot* candidate = created.get();
    found = HistogramRegistry::RegisterOrDeleteDuplicate(std::move(created));
    // The reference stays 0 when no allocator was installed, and then there is no record to
    // finalize.
    if (record_ref != 0) {
      GetGlobalHistogramAllocator()->FinalizePersistentHistogram(record_ref, found == candidate);
    }
    ReportHistogramActivity(found, kHistogramCreated);
  }
  // One name with two kinds is a programming error.
  KILN_CHECK(found->Kind() == request.kind, "histogram requested with two kinds");
  // Compares the clamped arguments, also for an object that another thread registered first. The
  // cast below relies on the kind check just made.
  if (request.bucket_count != 0 &&
      !found->MatchesLayout(request.minimum, request.maximum, request.bucket_count)) {
    return nullptr;
  }
  return static_cast<Histogram*>(found);
}

}  // namespace

// --- HistogramRoot ---

HistogramRoot::HistogramRoot(std::string_view name) : name_(name) {}

HistogramRoot::~HistogramRoot() = default;

void HistogramRoot::Add(int32_t sample) { AddCount(sample, 1); }

void HistogramRoot::AddDuration(Duration duration) {
  // Cut to 32 bits: the largest duration records as -1, which becomes 0.
  Add(static_cast<int32_t>(duration.ToMilliseconds()));
}

void HistogramRoot::RunSampleCallback(int32_t sample) const {
  // Testing the flag first spares ordinary recordings the registry lookup.
  if ((flags() & kHasSampleCallbackFlag) == 0) return;
  HistogramRegistry::SampleCallback callback = HistogramRegistry::FindCallback(name_);
  if (callback) callback.Run(sample);
}

// --- Histogram ---

Histogram* Histogram::GetOrCreate(std::string_view name, int32_t minimum, int32_t maximum,
                                  uint32_t bucket_count, int32_t flags) {
  // Clamping comes before the request is built, so repeating a call with minimum 0 compares 1 with
  // the stored 1 and finds the same histogram.
  ClampArguments(&minimum, &maximum, &bucket_count);
  ExponentialRequest request(name, kExponentialHistogram, minimum, maximum, bucket_count, flags);
  return GetOrCreateHistogram(request);
}

Histogram* Histogram::GetOrCreateForDurations(std::string_view name, Duration minimum,
                                              Duration maximum, uint32_t bucket_count,
                                              int32_t flags) {
  // Saturates where AddDuration cuts: 30 days are 2,592,000,000 ms, which becomes kMaxSample here
  // and kMaxSample - 1 after clamping.
  auto to_sample = [](Duration d) {
    int64_t ms = d.ToMilliseconds();
    return static_cast<int32_t>(ms > kMaxSample ? kMaxSample : ms < INT32_MIN ? INT32_MIN : ms);
  };
  return GetOrCreate(name, to_sample(minimum), to_sample(maximum), bucket_count, flags);
}

// Each step spreads the remaining logarithmic distance evenly over the boundaries still to be set.
// Minimum 1, maximum 64 and 8 buckets give 0, 1, 2, 4, 8, 16, 32, 64, kMaxSample. Recomputing the
// ratio every time lets later steps absorb rounding, and with n - i = 1 the step aims at the
// maximum itself.
void Histogram::InitializeBucketRanges(int32_t minimum, int32_t maximum, BucketRanges* ranges) {
  const size_t n = ranges->bucket_count();
  ranges->set_range(0, 0);
  if (n >= 2) ranges->set_range(1, minimum);
  int32_t current = minimum;
  const double log_max = std::log(static_cast<double>(maximum));
  for (size_t i = 2; i < n; ++i) {
    double log_current = std::log(static_cast<double>(current));
    double next = std::floor(
        std::exp(log_current + (log_max - log_current) / static_cast<double>(n - i)) + 0.5);
    // The next boundary grows by at least one.
    if (next > current) {
      // With minimum 1, maximum 10 and 10 buckets the first ratio is about 1.33, which rounds back
      // to 1; the other branch then forces 2, so no bucket is empty of values.
      current = static_cast<int32_t>(next);
    } else {
      ++current;
    }
    KILN_CHECK(current >= 0, "histogram boundary overflow");
    ranges->set_range(i, current);
  }
  ranges->set_range(n, kMaxSample);
  ranges->ResetChecksum();
}

Histogram::Histogram(std::string_view name, int32_t minimum, int32_t maximum,
                     const BucketRanges* ranges)
    : HistogramRoot(name), ranges_(ranges), minimum_(minimum), maximum_(maximum) {
  if (ranges) all_samples_ = std::make_unique<SampleVector>(HistogramNameHash(name), ranges);
}

// Both stores work on memory the caller supplies, which must outlive the histogram. Because the
// reported store exists from the start, TakeUnreportedSamples subtracts from the first call on.
Histogram::Histogram(std::string_view name, int32_t minimum, int32_t maximum,
                     const BucketRanges* ranges, int32_t* counts, int32_t* reported_counts,
                     SamplesMetadata* meta, SamplesMetadata* reported_meta)
    : HistogramRoot(name), ranges_(ranges), minimum_(minimum), maximum_(maximum) {
  uint64_t hash = HistogramNameHash(name);
  all_samples_ = std::make_unique<PersistentSampleVector>(hash, counts, meta, ranges);
  reported_samples_ =
      std::make_unique<PersistentSampleVector>(hash, reported_counts, reported_meta, ranges);
}

Histogram::~Histogram() = default;

HistogramKind Histogram::Kind() const { return kExponentialHistogram; }

// Looks at the declared numbers only, not at the inner boundaries.
bool Histogram::MatchesLayout(int32_t minimum, int32_t maximum, uint32_t bucket_count) const {
  return minimum == minimum_ && maximum == maximum_ && bucket_count == BucketCount();
}

// The last bucket ends before kMaxSample, so that value is recorded one lower, and negative
// samples count as 0. The sample callback sees the adjusted value and runs once per call, whatever
// the count.
void Histogram::AddCount(int32_t sample, int32_t count) {
  if (count <= 0) return;
  if (sample < 0) sample = 0;
  if (sample == kMaxSample) sample = kMaxSample - 1;
  all_samples_->Accumulate(sample, count);
  RunSampleCallback(sample);
}

uint64_t Histogram::NameHash() const { return all_samples_->id(); }

std::unique_ptr<SampleVector> Histogram::NewSnapshot() const {
  auto snapshot = std::make_unique<SampleVector>(NameHash(), ranges_);
  snapshot->Add(*all_samples_);
  return snapshot;
}

std::unique_ptr<SampleStore> Histogram::CopySamples() const { return NewSnapshot(); }

std::unique_ptr<SampleStore> Histogram::TakeUnreportedSamples() {
  std::unique_ptr<SampleVector> snapshot = NewSnapshot();
  // A heap histogram has no reported store until its first report; the snapshot becomes that
  // store.
  if (!reported_samples_) {
    reported_samples_ = std::move(snapshot);
    return NewSnapshot();
  }
  // With 5 samples handed out and 8 in the snapshot, 3 are returned and the reported store grows
  // to 8. Adding the difference, not a new snapshot, leaves samples recorded meanwhile for the
  // next call.
  snapshot->Subtract(*reported_samples_);
  reported_samples_->Add(*snapshot);
  return snapshot;
}

std::unique_ptr<SampleStore> Histogram::TakeFinalUnreportedSamples() {
  // The reported store is left as it was, so calling this again returns the same samples once
  // more.
  final_taken_ = true;
  std::unique_ptr<SampleVector> snapshot = NewSnapshot();
  if (reported_samples_) snapshot->Subtract(*reported_samples_);
  return snapshot;
}

// Goes straight to the store: no clamping takes place and the sample callback does not run.
void Histogram::MergeSamples(const SampleStore& samples) { all_samples_->Add(samples); }

bool Histogram::MergeSerializedSamples(MessageReader* reader) {
  return all_samples_->AddFromMessage(reader);
}

int32_t Histogram::Boundary(size_t index) const { return ranges_->range(index); }

size_t Histogram::BucketCount() const { return ranges_->bucket_count(); }

// --- LinearBucketHistogram ---

LinearBucketHistogram* LinearBucketHistogram::GetOrCreate(std::string_view name, int32_t minimum,
                                                          int32_t maximum, uint32_t bucket_count,
                                                          int32_t flags) {
  return GetOrCreateWithDescriptions(name, minimum, maximum, bucket_count, flags, nullptr);
}

LinearBucketHistogram* LinearBucketHistogram::GetOrCreateWithDescriptions(
    std::string_view name, int32_t minimum, int32_t maximum, uint32_t bucket_count, int32_t flags,
    const Description* table) {
  ClampArguments(&minimum, &maximum, &bucket_count);
  LinearRequest request(name, minimum, maximum, bucket_count, flags, table);
  // The cast is backed by the kind check in GetOrCreateHistogram, and a null result stays null. A
  // boolean histogram's name fails that check, although its class derives from this one.
  return static_cast<LinearBucketHistogram*>(GetOrCreateHistogram(request));
}

// Note: the spacing formula divides by n - 2. With fewer than 3 buckets there is nothing to
// space: two buckets are [0, min) and [min, INT32_MAX), one bucket holds everything.
void LinearBucketHistogram::InitializeBucketRanges(int32_t minimum, int32_t maximum,
                                                   BucketRanges* ranges) {
  const size_t n = ranges->bucket_count();
  ranges->set_range(0, 0);
  if (n == 2) ranges->set_range(1, minimum);
  for (size_t i = 1; n >= 3 && i < n; ++i) {
    // Weights minimum and maximum by position: 1 to 10 in 5 buckets gives (3*1 + 0*10)/3 = 1, then
    // 4, 7 and 10. Working in double keeps the products from overflowing 32 bits.
    double value =
        (static_cast<double>(n - i - 1) * minimum + static_cast<double>(i - 1) * maximum) /
        static_cast<double>(n - 2);
    int64_t boundary = static_cast<int64_t>(value + 0.5);
    KILN_CHECK(boundary >= 0, "histogram boundary overflow");
    ranges->set_range(i, static_cast<int32_t>(boundary));
  }
  ranges->set_range(n, kMaxSample);
  ranges->ResetChecksum();
}

LinearBucketHistogram::~LinearBucketHistogram() = default;

HistogramKind LinearBucketHistogram::Kind() const { return kLinearHistogram; }

// --- FlagHistogram ---

FlagHistogram* FlagHistogram::GetOrCreate(std::string_view name, int32_t flags) {
  BooleanRequest request(name, flags);
  return static_cast<FlagHistogram*>(GetOrCreateHistogram(request));
}

FlagHistogram::~FlagHistogram() = default;

HistogramKind FlagHistogram::Kind() const { return kBooleanHistogram; }

// --- ExplicitBucketHistogram ---

ExplicitBucketHistogram* ExplicitBucketHistogram::GetOrCreate(
    std::string_view name, const std::vector<int32_t>& boundaries, int32_t flags) {
  KILN_CHECK(!boundaries.empty(), "custom histogram without boundaries");
  bool any_non_zero = false;
  for (int32_t value : boundaries) {
    KILN_CHECK(value >= 0 && value < kMaxSample, "custom histogram boundary out of range");
    any_non_zero |= value != 0;
  }
  // Zeros alone would leave just the boundaries 0 and kMaxSample, a single bucket. One other value
  // guarantees that range(1) is a boundary the caller chose.
  KILN_CHECK(any_non_zero, "custom histogram needs a non-zero boundary");
  CustomRequest request(name, boundaries, flags);
  return static_cast<ExplicitBucketHistogram*>(GetOrCreateHistogram(request));
}

// Values 1, 2 and 5 give 1, 2, 2, 3, 5, 6. The repeated 2 is harmless because MakeBucketRanges
// drops duplicates; values in between, such as 3 and 4, share a bucket.
std::vector<int32_t> ExplicitBucketHistogram::BoundariesForValues(const int32_t* values,
                                                                  size_t count) {
  std::vector<int32_t> boundaries;
  boundaries.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    boundaries.push_back(values[i]);
    boundaries.push_back(values[i] + 1);
  }
  return boundaries;
}

std::unique_ptr<BucketRanges> ExplicitBucketHistogram::MakeBucketRanges(
    const std::vector<int32_t>& boundaries) {
  std::vector<int32_t> sorted = boundaries;
  sorted.push_back(0);
  sorted.push_back(kMaxSample);
  std::sort(sorted.begin(), sorted.end());
  // std::unique removes only adjacent duplicates, hence the sort first. It also drops a 0 that the
  // caller listed as well.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  auto ranges = std::make_unique<BucketRanges>(sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) {
    // GetOrCreate has checked its list already, but this public function can be called with other
    // lists.
    KILN_CHECK(sorted[i] >= 0, "negative custom histogram boundary");
    ranges->set_range(i, sorted[i]);
  }
  ranges->ResetChecksum();
  return ranges;
}

ExplicitBucketHistogram::~ExplicitBucketHistogram() = default;

HistogramKind ExplicitBucketHistogram::Kind() const { return kCustomHistogram; }

}  // namespace base
