// The document's top layer: the ordered list of elements shown above the rest of the document
// (dialogs, full-screen elements, backdrops), each marked in its extra data so that layout takes
// it out of its normal place.

#include <algorithm>

#include "base/check/check.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"

namespace engine {
namespace {

bool IsMarked(const Element* element) {
  const NodeExtraData* extra = element->ExtraData();
  return extra != nullptr && extra->HasFlag(kExtraInTopLayer);
}

}  // namespace

void Document::AddToTopLayer(Element* element, Element* before) {
  if (IsMarked(element)) return;
  if (before != nullptr) {
    auto at = std::find(top_layer_.begin(), top_layer_.end(), before);
    KILN_CHECK(at != top_layer_.end(), "the element to insert before is not in the top layer");
    top_layer_.insert(at, element);
  } else {
    top_layer_.push_back(element);
  }
  element->EnsureExtraData()->SetFlag(kExtraInTopLayer);
  element->DetachAndMarkForReattach();
}

void Document::RemoveFromTopLayer(Element* element) {
  if (!IsMarked(element)) return;
  auto at = std::find(top_layer_.begin(), top_layer_.end(), element);
  KILN_CHECK(at != top_layer_.end(), "a marked element is missing from the top layer");
  top_layer_.erase(at);
  element->ExtraData()->ClearFlag(kExtraInTopLayer);
  element->DetachAndMarkForReattach();
}

}  // namespace engine
