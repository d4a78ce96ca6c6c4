#include "engine/editing/edits/create_link_edit.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/html/elements/anchor_element.h"

namespace engine {

void CreateLinkEdit::DoApply(EditAbortFlag* abort) {
  // 1.
  const DisplaySelection& selection = ending_selection();
  if (selection.IsNone() || document() == nullptr) return;
  // 2.
  Element* link = AnchorElement::Create(*document());
  QualifiedNameRef href = QualifiedNameRef::Adopt(AttributeName("href"));
  link->SetAttribute(href.get(), url_);
  // 3. A range is wrapped in copies of the link, after the links inside it are removed.
  if (selection.IsRange()) {
    ApplyChild(StylingEdit::CreateForElement(link, /*remove_only=*/false), abort);
    return;
  }
  // 4. At a caret the link is inserted with the URL as its text.
  InsertAtPosition(link, selection.start(), abort);
  if (*abort != 0) return;
  AppendToParent(document()->CreateTextNode(url_), link, abort);
  if (*abort != 0) return;
  // 5. The new link selected in its parent.
  Node* parent = link->parentNode();
  if (parent == nullptr) return;
  const int32_t index = static_cast<int32_t>(link->NodeIndex());
  SelectionEndpoints endpoints;
  endpoints.base = Position::Make(parent, index);
  endpoints.extent = Position::Make(parent, index + 1);
  endpoints.affinity = 1;
  endpoints.directional = ending_selection().directional() ? 1 : 0;
  SetEndingSelectionFromEndpoints(endpoints);
}

}  // namespace engine
