// A histogram with one count per distinct sample value, without bucket ranges.
//
//   base::SparseHistogram::FactoryGet("File.ErrorCodes", base::kReportingFlag)->Add(-errno);
//
// For values whose set is large and not known in advance (error codes). Created, registered and
// snapshotted like the bucketed kinds (kind 4); its samples live on the heap (`SampleMap`) or,
// while a global histogram allocator is installed, in sample records of the shared segment
// (`PersistentSampleMap`). Any thread may add samples and take snapshots: a lock serialises
// access to the two stores.

#ifndef BASE_METRICS_SPARSE_HISTOGRAM_H_
#define BASE_METRICS_SPARSE_HISTOGRAM_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/metrics/histogram.h"
#include "base/sync/lock_word.h"

namespace base {

class MessageBuffer;
class PersistentHistogramAllocator;

class SparseHistogram : public HistogramRoot {
 public:
  // The registered sparse histogram of `name`, created on first use. A name registered with
  // another kind is a fatal trap.
  static HistogramRoot* FactoryGet(std::string_view name, int32_t flags);

  // A heap histogram.
  explicit SparseHistogram(std::string_view name);
  // A histogram whose samples live in `allocator`'s segment; the metadata are the two of its
  // histogram record (the reported samples use the name hash + 1 as their id).
  SparseHistogram(PersistentHistogramAllocator* allocator, std::string_view name,
                  SamplesMetadata* meta, SamplesMetadata* reported_meta);
  ~SparseHistogram() override;

  HistogramKind Kind() const override;
  // A sparse histogram has no layout to compare: always true.
  bool MatchesLayout(int32_t minimum, int32_t maximum, uint32_t bucket_count) const override;
  void AddCount(int32_t value, int32_t count) override;
  uint64_t NameHash() const override;
  std::unique_ptr<SampleStore> CopySamples() const override;
  std::unique_ptr<SampleStore> TakeUnreportedSamples() override;
  std::unique_ptr<SampleStore> TakeFinalUnreportedSamples() override;
  void MergeSamples(const SampleStore& samples) override;
  bool MergeSerializedSamples(MessageReader* reader) override;

  // Writes the description (name as a 32-bit length and its bytes, then the flags); another
  // process makes the same histogram from it with `DeserializeInfo` (null when it is malformed).
  bool SerializeInfo(MessageBuffer* buffer) const;
  static HistogramRoot* DeserializeInfo(MessageReader* reader);

  // Writes a header line with the name and the total count (and the flags when there are any),
  // then one line per value with a bar scaled to the largest count, the count and its share.
  void RenderText(std::string* out) const override;
  // The same text with line breaks, wrapped in a preformatted block.
  void RenderHtml(std::string* out) const override;

 private:
  void WriteLines(std::string_view newline, std::string* out) const;

  mutable LockWord lock_;
  bool final_taken_ = false;
  std::unique_ptr<SampleStore> samples_;
  std::unique_ptr<SampleStore> reported_samples_;
};

}  // namespace base

#endif  // BASE_METRICS_SPARSE_HISTOGRAM_H_
