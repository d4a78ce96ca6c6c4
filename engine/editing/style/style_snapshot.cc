/*
 * Keeps an edit's style as a private property set that may be null, which every method here treats
 * as holding no declarations. Overriding creates the set on demand, while taking block properties
 * splits it in two.
 */
#include "engine/editing/style/style_snapshot.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// The properties that style a paragraph rather than its text.
constexpr int32_t kBlockProperties[] = {kPropertyTextAlign, kPropertyTextAlignLast,
                                        kPropertyTextIndent, kPropertyLineHeight};

}  // namespace

StyleSnapshot* StyleSnapshot::FromPropertySet(const PropertySet* set) {
  MutablePropertySet* copy = set != nullptr ? MutablePropertySet::CreateCopy(*set) : nullptr;
  // FIXME: a font-size delta is taken out of the properties with the composite commands' style
  // snapshot; none is here.
  return MakeGarbageCollected<StyleSnapshot>(copy);
}

// A set whose entries have all been removed counts as empty just like a null one, but a nonzero
// delta alone makes the style non-empty.
bool StyleSnapshot::IsEmpty() const {
  return (properties_ == nullptr || properties_->size() == 0) &&
         font_size_delta_ == kNoFontSizeDelta;
}

void StyleSnapshot::OverrideWith(const PropertySet& set) {
  if (properties_ == nullptr) {
    properties_ = MutablePropertySet::CreateCopy(set);
    // This object is already on the collected heap, so the collector must be told about the newly
    // stored reference.
    HeapWriteBarrier(this, properties_);
    return;
  }
  properties_->MergeAndOverride(set);
}

StyleSnapshot* StyleSnapshot::TakeBlockProperties() {
  MutablePropertySet* block = nullptr;
  if (properties_ != nullptr) {
    // The subset is copied before the loop removes the same ids; reversed, the values would be
    // lost.
    block = properties_->CopySubset(kBlockProperties, std::size(kBlockProperties));
    for (int32_t id : kBlockProperties) properties_->RemoveProperty(id, nullptr);
  }
  return MakeGarbageCollected<StyleSnapshot>(block);
}

RefString StyleSnapshot::AsText() const {
  return properties_ != nullptr ? properties_->AsText() : RefString();
}

void StyleSnapshot::Trace(runtime_base::GcTracer* tracer) const { tracer->TraceMember(properties_); }

}  // namespace engine
