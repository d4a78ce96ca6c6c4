#include "runtime_base/style/style_layers.h"

#include <new>

#include "runtime_base/heap/partitioned_allocator.h"
#include "runtime_base/style/style_layer_images.h"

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
  is_set = other.is_set;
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

namespace {

// The bits of `LayerRecord::bits` that hold `field`, and those of `flags` (the position edges).
uint32_t BitsOf(LayerField field) {
  switch (field) {
    case LayerField::kImage:
      return 0;
    case LayerField::kAttachment:
      return 3u << 0;
    case LayerField::kClip:
      return 3u << 2;
    case LayerField::kOrigin:
      return 3u << 4;
    case LayerField::kRepeatX:
      return 7u << 6;
    case LayerField::kRepeatY:
      return 7u << 9;
    case LayerField::kBlendMode:
      return 15u << 12;
    case LayerField::kSize:
      return 3u << 16;
    case LayerField::kComposite:
      return 31u << 18;
    case LayerField::kMaskType:
      return 3u << 28;
    case LayerField::kPositionX:
      return 3u << 24;
    case LayerField::kPositionY:
      return 3u << 26;
  }
  return 0;
}

uint8_t FlagsOf(LayerField field) {
  if (field == LayerField::kPositionX) return 0x10;
  if (field == LayerField::kPositionY) return 0x20;
  return 0;
}

// The number of records from `first` on that a list reached `field` of.
uint32_t ReachedCount(const LayerRecord& first, LayerField field) {
  uint32_t count = 0;
  for (const LayerRecord* layer = &first;
       layer != nullptr && (layer->is_set & LayerFieldBit(field)); layer = layer->next()) {
    ++count;
  }
  return count;
}

// Walks the records past the first `count` from `first` on, each with the record of its list
// entry (the chain taken `count` at a time); `visit` returns false to stop.
template <typename Record, typename Visit>
void ForEachRepeat(Record& first, uint32_t count, Visit visit) {
  Record* source = &first;
  uint32_t index = 0;
  for (Record* layer = &first; layer != nullptr; layer = layer->next(), ++index) {
    if (index >= count && !visit(*source, *layer)) return;
    source = (index + 1) % count == 0 ? &first : source->next();
  }
}

}  // namespace

uint32_t LayerRecord::ImageLayerCount() const {
  const uint32_t count = ReachedCount(*this, LayerField::kImage);
  return count > 0 ? count : 1;
}

void LayerRecord::CopyField(LayerField field, const LayerRecord& from) {
  const uint16_t set = LayerFieldBit(field);
  is_set = static_cast<uint16_t>((is_set & ~set) | (from.is_set & set));
  switch (field) {
    case LayerField::kImage:
      image = from.image;
      return;
    case LayerField::kSize:
      width = from.width;
      height = from.height;
      break;
    case LayerField::kPositionX:
      x_position = from.x_position;
      break;
    case LayerField::kPositionY:
      y_position = from.y_position;
      break;
    default:
      break;
  }
  bits = (bits & ~BitsOf(field)) | (from.bits & BitsOf(field));
  flags = static_cast<uint8_t>((flags & ~FlagsOf(field)) | (from.flags & FlagsOf(field)));
}

bool LayerRecord::FieldEqual(LayerField field, const LayerRecord& other) const {
  if ((bits & BitsOf(field)) != (other.bits & BitsOf(field)) ||
      (flags & FlagsOf(field)) != (other.flags & FlagsOf(field))) {
    return false;
  }
  switch (field) {
    case LayerField::kImage:
      return image == other.image;
    case LayerField::kSize:
      return width == other.width && height == other.height;
    case LayerField::kPositionX:
      return x_position == other.x_position;
    case LayerField::kPositionY:
      return y_position == other.y_position;
    default:
      return true;
  }
}

void LayerRecord::RepeatShorterLists() {
  // Field 0 is the image, which is never repeated.
  for (uint8_t i = 1; i < kLayerFieldCount; ++i) {
    const LayerField field = static_cast<LayerField>(i);
    const uint32_t count = ReachedCount(*this, field);
    if (count == 0) continue;
    ForEachRepeat(*this, count, [&](const LayerRecord& source, LayerRecord& layer) {
      // The repeated value, with the field left as no list reached it.
      layer.CopyField(field, source);
      layer.is_set = static_cast<uint16_t>(layer.is_set & ~LayerFieldBit(field));
      return true;
    });
  }
}

bool LayerRecord::ShorterListsRepeated() const {
  for (uint8_t i = 1; i < kLayerFieldCount; ++i) {
    const LayerField field = static_cast<LayerField>(i);
    const uint32_t count = ReachedCount(*this, field);
    if (count == 0) continue;
    bool repeated = true;
    ForEachRepeat(*this, count, [&](const LayerRecord& source, const LayerRecord& layer) {
      repeated = layer.FieldEqual(field, source);
      return repeated;
    });
    if (!repeated) return false;
  }
  return true;
}

bool LayerRecord::HasEmptyLayers() const {
  for (const LayerRecord* layer = next_; layer != nullptr; layer = layer->next_) {
    if (layer->is_set == 0) return true;
  }
  return false;
}

void LayerRecord::RemoveEmptyLayers() {
  LayerRecord* previous = this;
  while (LayerRecord* layer = previous->next_) {
    if (layer->is_set != 0) {
      previous = layer;
      continue;
    }
    // Unlink the record before freeing it, so that its destructor frees nothing behind it.
    previous->next_ = layer->next_;
    layer->next_ = nullptr;
    layer->~LayerRecord();
    PartitionedAllocator::Free(layer);
  }
}

bool LayerRecord::FieldsEqual(const LayerRecord& other) const {
  return image == other.image && x_position == other.x_position && y_position == other.y_position &&
         width == other.width && height == other.height && bits == other.bits &&
         flags == other.flags && is_set == other.is_set;
}

bool LayerRecord::operator==(const LayerRecord& other) const {
  const LayerRecord* a = this;
  const LayerRecord* b = &other;
  for (; a != nullptr && b != nullptr; a = a->next_, b = b->next_) {
    if (!a->FieldsEqual(*b)) return false;
  }
  return a == nullptr && b == nullptr;
}

bool ScopeChainHasEntry(const LayerRecord* first) {
  for (const LayerRecord* layer = first; layer != nullptr; layer = layer->next()) {
    if (layer->image != nullptr) return true;
  }
  return false;
}

}  // namespace runtime_base
