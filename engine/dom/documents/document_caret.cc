// The caret position under a point: the node a read-only hit test finds, as a collapsed range in
// the document's own tree.

#include "engine/dom/collections/range.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"

namespace engine {
namespace {

// A hit test that changes no hover or active state: read-only, as for a press.
constexpr uint32_t kCaretHitTestFlags = 0x2 | 0x4;

}  // namespace

Range* Document::CaretRangeFromPoint(double x, double y) {
  if (layout_view_ == nullptr) return nullptr;
  // Layout answers the place under the point in the box hit: a character offset in its text,
  // or the nearest child's place.
  Node* container = nullptr;
  int32_t offset = 0;
  if (!DomServices::Current().frame->CaretPositionAtDocumentPoint(*this, x, y, kCaretHitTestFlags,
                                                                  &container, &offset)) {
    return nullptr;
  }
  // Scripts never see a position inside a shadow tree: such a container is replaced by its
  // tree's host until a node of the document's own tree is reached.
  while (container != nullptr && container->scope() != scope()) {
    Element* host = container->OwnerShadowHost();
    if (host == nullptr) return nullptr;
    offset = static_cast<int32_t>(host->NodeIndex());
    container = host->parentNode();
  }
  if (container == nullptr) return nullptr;
  Range* range = Range::Create(this);
  range->SetStart(container, offset);
  range->SetEnd(container, offset);
  return range;
}

}  // namespace engine
