/*
 * Records counts for arbitrary single values in two sample maps: the samples seen so far and those
 * already reported. Reports are the difference of the two, computed into a private heap snapshot
 * while lock_ is held, and rendering also works from such a snapshot. Histograms come from a
 * factory that prefers a persistent record and falls back to the heap, with the registry deciding
 * which object survives when two threads create the same name.
 */
#include "base/metrics/sparse_histogram.h"

#include <cinttypes>
#include <cstdio>

#include "base/check/check.h"
#include "base/metrics/ascii_bucket_graph.h"
#include "base/metrics/histogram_activity.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/persistent_histogram_allocator.h"
#include "base/metrics/persistent_sample_map.h"
#include "base/metrics/sample_map.h"
#include "base/sync/held_lock.h"
#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"

namespace base {

// When the name is already registered, flags are ignored and the existing histogram is returned.
HistogramRoot* SparseHistogram::FactoryGet(std::string_view name, int32_t flags) {
  HistogramRoot* histogram = HistogramRegistry::FindHistogram(name);
  if (histogram) {
    ReportHistogramActivity(histogram, kHistogramLookup);
  } else {
    std::unique_ptr<HistogramRoot> created;
    uint32_t record_ref = 0;
    if (GlobalHistogramAllocator* allocator = GetGlobalHistogramAllocator()) {
      created = allocator->AllocatePersistentHistogram(kSparseHistogram, name, 0, 0, nullptr, flags,
                                                       &record_ref);
    }
    if (!created) {
      created = std::make_unique<SparseHistogram>(name);
      // The samples live on the heap here, so the histogram must not claim to be persistent.
      created->SetFlags(flags & ~kPersistentFlag);
    }
    // Kept only for the comparison below; registration may delete the object, so it must not be
    // dereferenced afterwards.
    HistogramRoot* candidate = created.get();
    histogram = HistogramRegistry::RegisterOrDeleteDuplicate(std::move(created));
    if (record_ref != 0) {
      // The record is finalised only after registration, because only then is it known whether
      // this histogram or an earlier duplicate won.
      GetGlobalHistogramAllocator()->FinalizePersistentHistogram(record_ref,
                                                                 histogram == candidate);
    }
    ReportHistogramActivity(histogram, kHistogramCreated);
  }
  // Covers both paths: a name registered earlier with bucketed samples traps here.
  KILN_CHECK(histogram->Kind() == kSparseHistogram, "histogram requested with two kinds");
  return histogram;
}

SparseHistogram::SparseHistogram(std::string_view name)
    : HistogramRoot(name),
      samples_(std::make_unique<SampleMap>(HistogramNameHash(name))),
      reported_samples_(std::make_unique<SampleMap>(HistogramNameHash(name))) {}

// The reported map takes the name hash plus one, so the two maps sharing this allocator are given
// different ids.
SparseHistogram::SparseHistogram(PersistentHistogramAllocator* allocator, std::string_view name,
                                 SamplesMetadata* meta, SamplesMetadata* reported_meta)
    : HistogramRoot(name),
      samples_(std::make_unique<PersistentSampleMap>(HistogramNameHash(name), allocator, meta)),
      reported_samples_(std::make_unique<PersistentSampleMap>(HistogramNameHash(name) + 1,
                                                              allocator, reported_meta)) {}

SparseHistogram::~SparseHistogram() = default;

HistogramKind SparseHistogram::Kind() const { return kSparseHistogram; }

// There are no bucket boundaries to compare, so any requested layout matches.
bool SparseHistogram::MatchesLayout(int32_t, int32_t, uint32_t) const { return true; }

void SparseHistogram::AddCount(int32_t value, int32_t count) {
  if (count <= 0) return;
  {
    // This scope ends before the callback runs, so a callback that reads this histogram does not
    // wait for a lock its own thread holds.
    HeldLock held(&lock_);
    samples_->Accumulate(value, count);
  }
  RunSampleCallback(value);
}

uint64_t SparseHistogram::NameHash() const { return samples_->id(); }

std::unique_ptr<SampleStore> SparseHistogram::CopySamples() const {
  auto snapshot = std::make_unique<SampleMap>(NameHash());
  HeldLock held(&lock_);
  snapshot->Add(*samples_);
  return snapshot;
}

// Returns what was added since the last call and marks it reported under the same lock, so no
// sample is handed out twice by this method or slips between the steps. With 5 samples of a value
// and 3 reported, the snapshot holds 2 and the reported count becomes 5; an immediate second call
// gives 0.
std::unique_ptr<SampleStore> SparseHistogram::TakeUnreportedSamples() {
  auto snapshot = std::make_unique<SampleMap>(NameHash());
  HeldLock held(&lock_);
  snapshot->Add(*samples_);
  snapshot->Subtract(*reported_samples_);
  reported_samples_->Add(*snapshot);
  return snapshot;
}

// Computes the same difference but leaves reported_samples_ unchanged, so these samples still
// count as unreported afterwards.
std::unique_ptr<SampleStore> SparseHistogram::TakeFinalUnreportedSamples() {
  auto snapshot = std::make_unique<SampleMap>(NameHash());
  HeldLock held(&lock_);
  final_taken_ = true;
  snapshot->Add(*samples_);
  snapshot->Subtract(*reported_samples_);
  return snapshot;
}

// Unlike AddCount, merging runs no sample callback.
void SparseHistogram::MergeSamples(const SampleStore& samples) {
  HeldLock held(&lock_);
  samples_->Add(samples);
}

bool SparseHistogram::MergeSerializedSamples(MessageReader* reader) {
  HeldLock held(&lock_);
  return samples_->AddFromMessage(reader);
}

bool SparseHistogram::SerializeInfo(MessageBuffer* buffer) const {
  if (!buffer->WriteString8(name())) return false;
  buffer->WriteInt32(flags());
  return true;
}

// Reads the name and flags in the order SerializeInfo writes them; null when either is missing.
// The received-from-process flag is dropped before the histogram is looked up or created here.
HistogramRoot* SparseHistogram::DeserializeInfo(MessageReader* reader) {
  std::string name;
  int32_t flags = 0;
  if (!reader->NextString8(&name) || !reader->NextInt32(&flags)) return nullptr;
  return FactoryGet(name, flags & ~kReceivedFromProcessFlag);
}

void SparseHistogram::RenderText(std::string* out) const { WriteLines("\n", out); }

void SparseHistogram::RenderHtml(std::string* out) const {
  out->append("<PRE>");
  WriteLines("<br>", out);
  out->append("</PRE>");
}

void SparseHistogram::WriteLines(std::string_view newline, std::string* out) const {
  // Both passes below use this one copy, so the scale and column width fit the printed rows even
  // while other threads add samples.
  std::unique_ptr<SampleStore> snapshot = CopySamples();
  int32_t total = snapshot->TotalCount();
  char text[160];
  std::snprintf(text, sizeof(text), "Histogram: %s recorded %d samples", name().c_str(), total);
  out->append(text);
  if (flags() != 0) {
    std::snprintf(text, sizeof(text), " (flags = 0x%x)", static_cast<unsigned>(flags()));
    out->append(text);
  }
  out->append(newline);

  int32_t largest_count = 0;
  // Starts at 0, so negative values do not widen the column.
  int32_t largest_value = 0;
  for (auto it = snapshot->Iterator(); !it->Done(); it->Next()) {
    int32_t value = 0, count = 0;
    it->Get(&value, nullptr, &count);
    if (count > largest_count) largest_count = count;
    if (value > largest_value) largest_value = value;
  }
  int value_width = std::snprintf(text, sizeof(text), "%d", largest_value);
  for (auto it = snapshot->Iterator(); !it->Done(); it->Next()) {
    int32_t value = 0, count = 0;
    it->Get(&value, nullptr, &count);
    int written = std::snprintf(text, sizeof(text), "%d", value);
    out->append(text);
    // Pads to the width of the largest value plus two: with largest value 404, the value 12 gets 3
    // spaces. A long negative value such as -12345 would give -1, so at least one space is kept.
    out->append(static_cast<size_t>(std::max(value_width + 2 - written, 1)), ' ');
    WriteAsciiBucketGraph(count, largest_count, out);
    // A count of 2 in a total of 8 gives 2 / 0.08 = 25.0%. The test avoids dividing by zero and
    // covers a total that wrapped negative.
    double share = total > 0 ? count / (total / 100.0) : 0.0;
    std::snprintf(text, sizeof(text), "(%d = %3.1f%%)", count, share);
    out->append(text);
    out->append(newline);
  }
}

}  // namespace base
