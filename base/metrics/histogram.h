// Histograms: named metrics that count samples in buckets.
//
//   static base::Histogram* delays =
//       base::Histogram::GetOrCreate("Timer.Delay", 1, 10000, 50, base::kReportingFlag);
//   delays->Add(delay_ms);
//
//   base::FlagHistogram::GetOrCreate("File.Opened", base::kReportingFlag)->AddBoolean(ok);
//
// A histogram is created once per name and kept for the life of the process in the histogram
// registry; every later request for the name returns the registered object (the caller never
// owns it). Four bucket layouts exist: exponential (`Histogram`), linear
// (`LinearBucketHistogram`), boolean (`FlagHistogram`) and custom (`ExplicitBucketHistogram`);
// the sparse kind is `SparseHistogram`. While a global histogram allocator is installed new
// histograms live in its shared segment so that other processes see their samples.
//
// Threads: creation and recording are safe from any thread (recording is lock-free, the sample
// stores count atomically); snapshot operations are meant for one reporting thread at a time.

#ifndef BASE_METRICS_HISTOGRAM_H_
#define BASE_METRICS_HISTOGRAM_H_

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/metrics/bucket_ranges.h"
#include "base/metrics/sample_store.h"
#include "base/metrics/sample_vector.h"

namespace base {

class Duration;
class MessageBuffer;
class MessageReader;
class ValueDictionary;
class ValueList;

// Histogram kinds (type codes shared with other processes).
enum HistogramKind : int32_t {
  kExponentialHistogram = 0,
  kLinearHistogram = 1,
  kBooleanHistogram = 2,
  kCustomHistogram = 3,
  kSparseHistogram = 4,
};

// Histogram flag bits.
inline constexpr int32_t kNoFlags = 0;
inline constexpr int32_t kReportingFlag = 0x1;
inline constexpr int32_t kStabilityReportingFlags = 0x3;  // includes kReportingFlag
inline constexpr int32_t kReceivedFromProcessFlag = 0x10;
inline constexpr int32_t kHasSampleCallbackFlag = 0x20;
inline constexpr int32_t kPersistentFlag = 0x40;

inline constexpr int32_t kMaxSample = INT32_MAX;

// The 64-bit identity of a histogram's samples: the first 8 bytes of the MD5 digest of the name,
// read big-endian.
uint64_t HistogramNameHash(std::string_view name);

// What every histogram is: a name, flags and the recording operations.
class HistogramRoot {
 public:
  HistogramRoot(const HistogramRoot&) = delete;
  HistogramRoot& operator=(const HistogramRoot&) = delete;
  virtual ~HistogramRoot();

  virtual HistogramKind Kind() const = 0;
  // Whether the histogram was made with exactly these arguments.
  virtual bool MatchesLayout(int32_t minimum, int32_t maximum, uint32_t bucket_count) const = 0;
  // `AddCount(sample, 1)`.
  virtual void Add(int32_t sample);
  // Records `count` samples of `sample`; nothing for count <= 0.
  virtual void AddCount(int32_t sample, int32_t count) = 0;

  // The samples id of the histogram's stores.
  virtual uint64_t NameHash() const = 0;
  // A new heap store with every sample recorded so far.
  virtual std::unique_ptr<SampleStore> CopySamples() const = 0;
  // The samples not handed out by an earlier call; they count as handed out afterwards.
  virtual std::unique_ptr<SampleStore> TakeUnreportedSamples() = 0;
  // The same without marking them handed out, for the last report before the process ends.
  virtual std::unique_ptr<SampleStore> TakeFinalUnreportedSamples() = 0;
  // Adds every sample of `samples` (a store of the same layout).
  virtual void MergeSamples(const SampleStore& samples) = 0;
  // The same from a serialised store; false when the message is malformed.
  virtual bool MergeSerializedSamples(MessageReader* reader) = 0;

  // `Add(milliseconds)`: the duration in whole milliseconds cut to 32 bits.
  void AddDuration(Duration duration);
  // `Add(1)` for true, `Add(0)` for false.
  void AddBoolean(bool value) { Add(value ? 1 : 0); }

  // Output for tools (histogram_value.cc). `DescribeLayout` stores the kind's name (and, for the
  // bucketed kinds, the declared minimum, maximum and bucket count) into `out`.
  virtual void DescribeLayout(ValueDictionary* out) const;
  // Snapshot totals, and one dictionary per non-empty bucket appended to `out` (lower boundary,
  // upper boundary except for the last bucket, count).
  void DescribeBuckets(int32_t* total_count, int64_t* sum, ValueList* out) const;
  // The diagnostic text of the samples for people: a header line with the name and the total,
  // then the buckets or values with bars; and the same text as HTML. Each kind has its own.
  virtual void RenderText(std::string* out) const = 0;
  virtual void RenderHtml(std::string* out) const = 0;

  // The histogram as one dictionary (name, count, sum, flags, layout, buckets, process id);
  // written as JSON into `out` as well when it is not null.
  std::unique_ptr<ValueDictionary> WriteJson(std::string* out) const;
  // The process identifier that `WriteJson` writes in place of the process id + 1,000,000,000.
  static void SetProcessIdOverride(int32_t process_id);

  const std::string& name() const { return name_; }
  int32_t flags() const { return flags_.load(std::memory_order_relaxed); }
  void SetFlags(int32_t flags) { flags_.fetch_or(flags, std::memory_order_relaxed); }
  void ClearFlags(int32_t flags) { flags_.fetch_and(~flags, std::memory_order_relaxed); }

 protected:
  explicit HistogramRoot(std::string_view name);
  // Runs the sample callback registered for the name when flag 0x20 says there is one.
  void RunSampleCallback(int32_t sample) const;

 private:
  const std::string name_;
  std::atomic<int32_t> flags_{0};
};

// The exponential kind, and the base of the other bucketed kinds.
class Histogram : public HistogramRoot {
 public:
  // Finds or creates the exponential histogram of `name`. min <= 0 becomes 1, a max of INT32_MAX
  // or more becomes INT32_MAX - 1, a bucket count of 16,384 or more becomes 16,383. Null when the
  // name exists with another layout; a name registered with another kind is a fatal trap.
  static Histogram* GetOrCreate(std::string_view name, int32_t minimum, int32_t maximum,
                                uint32_t bucket_count, int32_t flags);
  // The same with the minimum and maximum given as durations (converted to milliseconds).
  static Histogram* GetOrCreateForDurations(std::string_view name, Duration minimum,
                                            Duration maximum, uint32_t bucket_count, int32_t flags);

  // Fills `ranges` with exponentially growing boundaries between `minimum` and `maximum`.
  static void InitializeBucketRanges(int32_t minimum, int32_t maximum, BucketRanges* ranges);

  // A heap histogram over registered `ranges` (null ranges: no sample store yet).
  Histogram(std::string_view name, int32_t minimum, int32_t maximum, const BucketRanges* ranges);
  // A histogram whose counts live in a shared segment: `counts` and `reported_counts` hold one
  // 32-bit count per bucket, the metadata are the record's two `SamplesMetadata`.
  Histogram(std::string_view name, int32_t minimum, int32_t maximum, const BucketRanges* ranges,
            int32_t* counts, int32_t* reported_counts, SamplesMetadata* meta,
            SamplesMetadata* reported_meta);
  ~Histogram() override;

  HistogramKind Kind() const override;
  bool MatchesLayout(int32_t minimum, int32_t maximum, uint32_t bucket_count) const override;
  void AddCount(int32_t sample, int32_t count) override;
  uint64_t NameHash() const override;
  std::unique_ptr<SampleStore> CopySamples() const override;
  std::unique_ptr<SampleStore> TakeUnreportedSamples() override;
  std::unique_ptr<SampleStore> TakeFinalUnreportedSamples() override;
  void MergeSamples(const SampleStore& samples) override;
  bool MergeSerializedSamples(MessageReader* reader) override;

  virtual int32_t Boundary(size_t index) const;
  virtual size_t BucketCount() const;

  // The layout another process needs to find or create the same histogram
  // (histogram_layout.cc): name, flags, minimum, maximum, bucket count, boundary checksum; the
  // custom kind adds its inner boundaries. Always true.
  virtual bool SerializeLayout(MessageBuffer* buffer) const;
  // Reads a layout of this kind and gets or creates the histogram; null when the layout is
  // malformed or out of range, when the name is registered with another kind or layout, or when
  // the local boundaries have another checksum.
  static Histogram* ReadSerializedLayout(MessageReader* reader);

  // The diagnostic text of the samples (histogram_text.cc): a header line, then one line per
  // bucket with a bar, its count and percentages; runs of empty buckets collapse into "...".
  void RenderText(std::string* out) const override;
  // The same inside a preformatted HTML block.
  void RenderHtml(std::string* out) const override;
  // What the bar of bucket `index` with `count` samples measures.
  virtual double BucketDensity(int32_t count, size_t index) const;
  // The label of bucket `index` in the text.
  virtual std::string BoundaryLabel(size_t index) const;
  // Whether the text lists bucket `index` when it is empty.
  virtual bool ShowsEmptyBucket(size_t index) const;

  // Corruption flags of `snapshot` (a copy of this histogram's samples) and of the boundaries
  // (histogram_corruption.cc); a redundant count that differs from the bucket total is also
  // recorded in one of two count-check histograms.
  enum CorruptionFlag : int32_t {
    kBoundaryChecksumMismatch = 0x1,
    kBoundaryOrderError = 0x2,
    kCountHighError = 0x4,
    kCountLowError = 0x8,
  };
  int32_t DetectCorruption(const SampleStore& snapshot) const;

  void DescribeLayout(ValueDictionary* out) const override;

  const BucketRanges* bucket_ranges() const { return ranges_; }
  int32_t declared_min() const { return minimum_; }
  int32_t declared_max() const { return maximum_; }
  bool final_taken() const { return final_taken_; }

 private:
  std::unique_ptr<SampleVector> NewSnapshot() const;

  const BucketRanges* ranges_;
  int32_t minimum_;
  int32_t maximum_;
  std::unique_ptr<SampleVector> all_samples_;
  std::unique_ptr<SampleVector> reported_samples_;
  bool final_taken_ = false;
};

// Evenly spaced buckets; a bucket may carry a description shown in place of its number.
class LinearBucketHistogram : public Histogram {
 public:
  // A sample value with its description; a table ends with a null text.
  struct Description {
    int32_t sample;
    const char* text;
  };

  // Clamping and failure as `Histogram::GetOrCreate`.
  static LinearBucketHistogram* GetOrCreate(std::string_view name, int32_t minimum, int32_t maximum,
                                            uint32_t bucket_count, int32_t flags);
  // The same, storing the descriptions of `table` when the histogram is created.
  static LinearBucketHistogram* GetOrCreateWithDescriptions(std::string_view name, int32_t minimum,
                                                            int32_t maximum, uint32_t bucket_count,
                                                            int32_t flags,
                                                            const Description* table);

  // Fills `ranges` with evenly spaced boundaries (at least 3 boundaries... see the .cc).
  static void InitializeBucketRanges(int32_t minimum, int32_t maximum, BucketRanges* ranges);

  using Histogram::Histogram;
  ~LinearBucketHistogram() override;

  HistogramKind Kind() const override;
  static LinearBucketHistogram* ReadSerializedLayout(MessageReader* reader);
  double BucketDensity(int32_t count, size_t index) const override;
  std::string BoundaryLabel(size_t index) const override;
  // True when boundary `index` has no description.
  bool ShowsEmptyBucket(size_t index) const override;

  void SetDescription(int32_t sample, std::string_view text) { descriptions_[sample] = text; }
  const std::map<int32_t, std::string>& descriptions() const { return descriptions_; }

 private:
  std::map<int32_t, std::string> descriptions_;
};

// Two buckets for false and true (a linear histogram with min 1, max 2 and 3 buckets).
class FlagHistogram : public LinearBucketHistogram {
 public:
  static FlagHistogram* GetOrCreate(std::string_view name, int32_t flags);

  using LinearBucketHistogram::LinearBucketHistogram;
  ~FlagHistogram() override;

  HistogramKind Kind() const override;
  // Validates the layout read but always uses minimum 1, maximum 2 and 3 buckets.
  static FlagHistogram* ReadSerializedLayout(MessageReader* reader);
};

// Buckets at caller-chosen boundaries.
class ExplicitBucketHistogram : public Histogram {
 public:
  // `boundaries` must be non-empty, every value in 0 ... INT32_MAX - 1 and at least one non-zero;
  // anything else is a fatal trap.
  static ExplicitBucketHistogram* GetOrCreate(std::string_view name,
                                              const std::vector<int32_t>& boundaries,
                                              int32_t flags);
  // A boundary list giving each of `values` a bucket of its own (v and v + 1 for each v).
  static std::vector<int32_t> BoundariesForValues(const int32_t* values, size_t count);
  // Fills new ranges from the caller's boundary list (0 and INT32_MAX added, sorted, unique).
  static std::unique_ptr<BucketRanges> MakeBucketRanges(const std::vector<int32_t>& boundaries);

  using Histogram::Histogram;
  ~ExplicitBucketHistogram() override;

  HistogramKind Kind() const override;
  bool SerializeLayout(MessageBuffer* buffer) const override;
  static ExplicitBucketHistogram* ReadSerializedLayout(MessageReader* reader);
  // The count itself: custom buckets have no common width.
  double BucketDensity(int32_t count, size_t index) const override;
};

}  // namespace base

#endif  // BASE_METRICS_HISTOGRAM_H_
