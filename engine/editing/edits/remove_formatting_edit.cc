/*
 * Lends the styling edit a style read from the editing root, so this edit makes no tree changes of
 * its own. The selection's start picks the root, the root's computed look becomes an EditStyle,
 * and a removal edit is applied as a child under the same abort flag.
 */
#include "engine/editing/edits/remove_formatting_edit.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/style/edit_style.h"
#include "engine/html/events/input_event.h"

namespace engine {

EditInputType RemoveFormattingEdit::InputKind() const { return kInputTypeFormatRemove; }

void RemoveFormattingEdit::DoApply(EditAbortFlag* abort) {
  // 1. The edit's selection was taken from the frame after its update when it was made.
  Document* current = document();
  current->RunStyleUpdateForPendingSheets();
  current->RunStyleAndLayoutUpdate();
  // A reference, not a copy: it is read only before ApplyChild, which may change the ending
  // selection.
  const DisplaySelection& selection = ending_selection();
  // 2.
  if (selection.IsNone()) return;
  Node* start = selection.start().AnchorNode();
  Node* end = selection.end().AnchorNode();
  // A null anchor passes this test.
  if ((start != nullptr && !start->IsConnected()) || (end != nullptr && !end->IsConnected())) {
    return;
  }
  // 3. The root's inheritable look, on no background.
  Element* root = EditingRootOfPosition(selection.start());
  if (root == nullptr) return;
  EditStyle* style = EditStyle::FromNode(root, kInheritableEditingProperties);
  // CSS does not inherit background-color, so it is set by hand over the inheritable properties.
  style->SetProperty(kPropertyBackgroundColor, InternedString("transparent").string(), false);
  // 4.
  ApplyChild(StylingEdit::CreateForFormattingRemoval(current, style, kInputTypeFormatRemove),
             abort);
}

}  // namespace engine
