#include "engine/frame/input/effective_touch_action.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/table_boxes.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// Table rows and columns carry no touch action; neither do inline boxes that are not atomic.
bool CarriesTouchAction(const LayoutNode& layout) {
  if (layout.IsInlineLevel() && !layout.HasFlagA(LayoutNode::kAtomicInlineLevel)) return false;
  if (layout.IsOfKind(kLayoutKindTableRow) || layout.IsOfKind(kLayoutKindTableColumn)) {
    return false;
  }
  return true;
}

// A box that scrolls its overflow, or the view, handles panning for what lies inside it.
bool HandlesPanning(const LayoutNode& layout) {
  if (layout.IsBox()) {
    const auto& box = static_cast<const BoxLayoutNode&>(layout);
    if (box.ScrollsHorizontally() || box.ScrollsVertically()) return true;
  }
  return layout.IsOfKind(kLayoutKindView);
}

// The next node up: the flat-tree parent, or from a document to its frame's owner element.
const Node* NextUp(const Node* current) {
  if (Node* parent = FlatTreeParent(current)) return parent;
  if (!current->IsDocumentNode()) return nullptr;
  const auto* document = static_cast<const Document*>(current);
  if (document->frame() == nullptr) return nullptr;
  Element* owner = document->LocalOwnerElement();
  if (owner == nullptr || !owner->IsFrameOwnerElement()) return nullptr;
  return owner;
}

}  // namespace

TouchActionSet ComputeEffectiveTouchAction(const Node* node) {
  TouchActionSet allowed = kTouchActionSetAll;
  TouchActionSet handled = 0;
  for (const Node* current = node; current != nullptr; current = NextUp(current)) {
    const LayoutNode* layout = current->GetLayoutNode();
    if (layout == nullptr) continue;
    if (CarriesTouchAction(*layout) && layout->style() != nullptr) {
      allowed &= static_cast<TouchActionSet>(handled | layout->style()->extra().touch_action);
      if (allowed == 0) return 0;
    }
    // From here up the panning bits can no longer be removed.
    if (HandlesPanning(*layout)) handled |= kTouchActionPanMask;
  }
  return allowed;
}

}  // namespace engine
