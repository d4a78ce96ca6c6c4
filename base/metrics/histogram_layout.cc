// The serialised layout of bucketed histograms: what another process reads to find or create the
// same histogram before it merges samples into it.

#include <limits>
#include <string>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"

namespace base {
namespace {

// The largest bucket count a layout may carry (so that the boundaries of the custom kind fit a
// 32-bit byte count).
constexpr uint32_t kMaxSerializedBucketCount = 536870910;

struct SerializedLayout {
  std::string name;
  int32_t flags = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  uint32_t bucket_count = 0;
  uint32_t checksum = 0;
};

// Reads and validates the six common items; false on a short or out-of-range layout.
bool ReadCommonLayout(MessageReader* reader, SerializedLayout* layout) {
  int32_t bucket_count = 0;
  int32_t checksum = 0;
  if (!reader->NextString8(&layout->name) || !reader->NextInt32(&layout->flags) ||
      !reader->NextInt32(&layout->minimum) || !reader->NextInt32(&layout->maximum) ||
      !reader->NextInt32(&bucket_count) || !reader->NextInt32(&checksum)) {
    return false;
  }
  layout->bucket_count = static_cast<uint32_t>(bucket_count);
  layout->checksum = static_cast<uint32_t>(checksum);
  if (layout->maximum <= 0 || layout->minimum <= 0 || layout->maximum < layout->minimum) {
    return false;
  }
  if (layout->bucket_count < 2 || layout->bucket_count > kMaxSerializedBucketCount) return false;
  // Samples received from another process are not marked as such in this one.
  layout->flags &= ~kReceivedFromProcessFlag;
  return true;
}

// Note: a name already registered here with another kind would be a fatal trap in the factories;
// a layout from another process must not be able to stop this one, so it is refused instead.
bool RegisteredWithOtherKind(const std::string& name, HistogramKind kind) {
  HistogramRoot* existing = HistogramRegistry::FindHistogram(name);
  return existing != nullptr && existing->Kind() != kind;
}

// The last step of every reader: the local histogram must have the boundaries the sender had.
template <typename Kind>
Kind* IfChecksumMatches(Kind* histogram, uint32_t checksum) {
  if (histogram == nullptr) return nullptr;
  return histogram->bucket_ranges()->checksum() == checksum ? histogram : nullptr;
}

void WriteCommonLayout(const Histogram& histogram, MessageBuffer* buffer) {
  buffer->WriteString8(StringSpan(histogram.name()));
  buffer->WriteInt32(histogram.flags());
  buffer->WriteInt32(histogram.declared_min());
  buffer->WriteInt32(histogram.declared_max());
  buffer->WriteInt32(static_cast<int32_t>(histogram.BucketCount()));
  buffer->WriteInt32(static_cast<int32_t>(histogram.bucket_ranges()->checksum()));
}

}  // namespace

bool Histogram::SerializeLayout(MessageBuffer* buffer) const {
  WriteCommonLayout(*this, buffer);
  return true;
}

bool ExplicitBucketHistogram::SerializeLayout(MessageBuffer* buffer) const {
  WriteCommonLayout(*this, buffer);
  for (size_t i = 1; i < BucketCount(); ++i) buffer->WriteInt32(Boundary(i));
  return true;
}

Histogram* Histogram::ReadSerializedLayout(MessageReader* reader) {
  SerializedLayout layout;
  if (!ReadCommonLayout(reader, &layout)) return nullptr;
  if (RegisteredWithOtherKind(layout.name, kExponentialHistogram)) return nullptr;
  return IfChecksumMatches(Histogram::GetOrCreate(layout.name, layout.minimum, layout.maximum,
                                                  layout.bucket_count, layout.flags),
                           layout.checksum);
}

LinearBucketHistogram* LinearBucketHistogram::ReadSerializedLayout(MessageReader* reader) {
  SerializedLayout layout;
  if (!ReadCommonLayout(reader, &layout) || layout.bucket_count < 3) return nullptr;
  if (RegisteredWithOtherKind(layout.name, kLinearHistogram)) return nullptr;
  return IfChecksumMatches(
      LinearBucketHistogram::GetOrCreate(layout.name, layout.minimum, layout.maximum,
                                         layout.bucket_count, layout.flags),
      layout.checksum);
}

FlagHistogram* FlagHistogram::ReadSerializedLayout(MessageReader* reader) {
  SerializedLayout layout;
  if (!ReadCommonLayout(reader, &layout)) return nullptr;
  if (RegisteredWithOtherKind(layout.name, kBooleanHistogram)) return nullptr;
  return IfChecksumMatches(FlagHistogram::GetOrCreate(layout.name, layout.flags), layout.checksum);
}

ExplicitBucketHistogram* ExplicitBucketHistogram::ReadSerializedLayout(MessageReader* reader) {
  SerializedLayout layout;
  if (!ReadCommonLayout(reader, &layout)) return nullptr;
  // The inner boundaries, validated as the factory would (where it would stop the process).
  std::vector<int32_t> boundaries;
  bool any_non_zero = false;
  for (uint32_t i = 1; i < layout.bucket_count; ++i) {
    int32_t value = 0;
    if (!reader->NextInt32(&value)) return nullptr;
    if (value < 0 || value == std::numeric_limits<int32_t>::max()) return nullptr;
    any_non_zero |= value != 0;
    boundaries.push_back(value);
  }
  if (!any_non_zero) return nullptr;
  if (RegisteredWithOtherKind(layout.name, kCustomHistogram)) return nullptr;
  return IfChecksumMatches(
      ExplicitBucketHistogram::GetOrCreate(layout.name, boundaries, layout.flags), layout.checksum);
}

}  // namespace base
