#include "engine/editing/edits/unlink_edit.h"

#include "engine/dom/nodes/node.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/html/elements/anchor_element.h"

namespace engine {
namespace {

bool IsConnectedOrNull(const Node* node) { return node == nullptr || node->IsConnected(); }

}  // namespace

void UnlinkEdit::DoApply(EditAbortFlag* abort) {
  const DisplaySelection& selection = ending_selection();
  if (!selection.IsRange() || document() == nullptr) return;
  if (!IsConnectedOrNull(selection.start().AnchorNode()) ||
      !IsConnectedOrNull(selection.end().AnchorNode())) {
    return;
  }
  // A link element made only to name the kind of element to remove from the range.
  Element* link = AnchorElement::Create(*document());
  ApplyChild(StylingEdit::CreateForElement(link, /*remove_only=*/true), abort);
}

}  // namespace engine
