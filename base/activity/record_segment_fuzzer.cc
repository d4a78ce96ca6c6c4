// Feeds arbitrary segment images to the record allocator's readers: attaching, the name, walking
// the queue, validating every reference it yields, and turning histogram records into
// histograms. The first byte chooses read-only or writable attachment (a writable view also
// allocates, appends and retypes). Nothing may read or write outside the image, and no walk may
// go on forever.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>

#include "base/activity/activity_named_values.h"
#include "base/activity/activity_recorder.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/persistent_histogram_allocator.h"
#include "base/metrics/record_allocator.h"
#include "base/process/logging.h"

namespace {

void WalkSegment(base::RecordAllocator* allocator) {
  (void)allocator->Name();
  (void)allocator->HasCorruption();
  base::RecordAllocator::Iterator it(allocator);
  uint32_t type = 0;
  for (uint32_t ref = it.Next(&type); ref != 0; ref = it.Next(&type)) {
    uint32_t size = allocator->PayloadSize(ref);
    if (auto* payload = static_cast<volatile uint8_t*>(allocator->PayloadOf(ref, type, size))) {
      uint8_t sum = 0;
      for (uint32_t i = 0; i < size; ++i) sum ^= payload[i];
      (void)sum;
    }
    (void)allocator->ReferenceOf(allocator->PayloadOf(ref, type, 0), type);
    if (type == base::kThreadRecordType && size >= sizeof(base::ThreadRecordHeader)) {
      base::ThreadTracker tracker(allocator->PayloadOf(ref, type, size), size);
      (void)tracker.IsValid();
    }
    if (type == base::kProcessDataRecordType) {
      base::ActivityNamedValues values(allocator->PayloadOf(ref, type, size), size);
      std::map<std::string, base::ActivityNamedValues::TypedValue> copy;
      values.Snapshot(&copy);
    }
  }
}

void ReadHistograms(std::unique_ptr<base::RecordAllocator> memory) {
  base::PersistentHistogramAllocator histograms(std::move(memory));
  base::RecordAllocator::Iterator it(histograms.memory_allocator());
  for (uint32_t ref = it.NextOfType(base::kHistogramRecordType); ref != 0;
       ref = it.NextOfType(base::kHistogramRecordType)) {
    std::unique_ptr<base::HistogramRoot> histogram = histograms.GetPersistentHistogram(ref);
    if (!histogram) continue;
    histogram->Add(1);
    std::unique_ptr<base::SampleStore> samples = histogram->CopySamples();
    (void)samples->TotalCount();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static base::HistogramRegistry* registry = [] {
    // Corrupt images are the point here: their error messages would only slow the run down.
    base::LogSeverityThreshold = base::kLogFatal;
    return base::HistogramRegistry::Instance();
  }();
  (void)registry;
  if (size < 1 + 64) return 0;
  const bool readonly = data[0] & 1;
  size_t image_size = size - 1;
  if (image_size > 1 << 20) image_size = 1 << 20;
  if (!readonly) image_size &= ~size_t{7};
  // An allocation of exactly the image, so that the sanitizer sees any access beyond it.
  void* image = malloc(image_size);
  memcpy(image, data + 1, image_size);
  {
    auto allocator = std::make_unique<base::RecordAllocator>(
        image, base::RecordAllocator::kSharedMemory, image_size, 1, "", readonly);
    WalkSegment(allocator.get());
    if (!readonly) {
      uint32_t ref = allocator->Allocate(data[0] >> 1, 0x77);
      allocator->Enqueue(ref);
      allocator->Retype(ref, 0x78, 0x77, true);
      WalkSegment(allocator.get());
    }
    ReadHistograms(std::move(allocator));
  }
  free(image);
  return 0;
}
