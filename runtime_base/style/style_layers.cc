#include "runtime_base/style/style_layers.h"

#include <new>

#include "runtime_base/heap/partitioned_allocator.h"

namespace runtime_base {

// Note: each record behind this one is copied with its own chain link still null, so copying
// never recurses; the links are set here as the walk goes.
LayerRecord::LayerRecord(const LayerRecord& other) {
  CopyFieldsFrom(other);
  LayerRecord* tail = this;
  for (const LayerRecord* source = other.next_; source != nullptr; source = source->next_) {
    void* memory = PartitionedAllocator::Allocate(sizeof(LayerRecord), "LayerRecord");
    LayerRecord* copy = new (memory) LayerRecord();
    copy->CopyFieldsFrom(*source);
    tail->next_ = copy;
    tail = copy;
  }
}

void LayerRecord::CopyFieldsFrom(const LayerRecord& other) {
  image = other.image;
  reserved = other.reserved;
  x_position = other.x_position;
  y_position = other.y_position;
  width = other.width;
  height = other.height;
  bits = other.bits;
  flags = other.flags;
}

LayerRecord::~LayerRecord() {
  // Unlink each record before destroying it, so that its destructor finds no chain to walk.
  LayerRecord* record = next_;
  next_ = nullptr;
  while (record != nullptr) {
    LayerRecord* following = record->next_;
    record->next_ = nullptr;
    record->~LayerRecord();
    PartitionedAllocator::Free(record);
    record = following;
  }
}

LayerRecord* LayerRecord::AppendLayer() {
  LayerRecord* tail = this;
  while (tail->next_ != nullptr) tail = tail->next_;
  void* memory = PartitionedAllocator::Allocate(sizeof(LayerRecord), "LayerRecord");
  tail->next_ = new (memory) LayerRecord();
  return tail->next_;
}

uint32_t LayerRecord::LayerCount() const {
  uint32_t count = 0;
  for (const LayerRecord* record = this; record != nullptr; record = record->next_) ++count;
  return count;
}

bool LayerRecord::FieldsEqual(const LayerRecord& other) const {
  return image == other.image && x_position == other.x_position && y_position == other.y_position &&
         width == other.width && height == other.height && bits == other.bits &&
         flags == other.flags;
}

bool LayerRecord::operator==(const LayerRecord& other) const {
  const LayerRecord* a = this;
  const LayerRecord* b = &other;
  for (; a != nullptr && b != nullptr; a = a->next_, b = b->next_) {
    if (!a->FieldsEqual(*b)) return false;
  }
  return a == nullptr && b == nullptr;
}

}  // namespace runtime_base
