#include "engine/html/elements/dialog_element.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/selectors/selector.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/plain_event_factories.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_inertness.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

AutofocusControlTest g_autofocus_control_test = nullptr;

QualifiedName* DialogTag() {
  static QualifiedName* const tag = HtmlTagName("dialog");
  return tag;
}

QualifiedName* OpenAttribute() {
  static QualifiedName* const name = AttributeName("open");
  return name;
}

const InternedString& CloseType() {
  static const InternedString* const type = new InternedString("close");
  return *type;
}

const InternedString& CancelType() {
  static const InternedString* const type = new InternedString("cancel");
  return *type;
}

bool IsModalDialog(const Element& element) { return IsDialogElement(element); }

// The flat-tree pre-order successor of `node` inside `root` (its children first unless
// `skip_children`), or null past the root's last descendant.
Node* NextInFlatTree(Node* node, const Node* root, bool skip_children) {
  if (!skip_children) {
    if (Node* child = FlatTreeFirstChild(node)) return child;
  }
  for (const Node* current = node; current != nullptr && current != root;
       current = FlatTreeParent(current)) {
    if (Node* sibling = FlatTreeSibling(current, kFlatTreeNext)) return sibling;
  }
  return nullptr;
}

}  // namespace

DialogElement* DialogElement::Create(Document& document) {
  return MakeNode<DialogElement>(&document);
}

DialogElement::DialogElement(Document* document) : HtmlElement(DialogTag(), document) {
  MakeRefString(&return_value_, "");
  if (document != nullptr && document->frame() != nullptr) {
    document->CountFeatureUse(kDialogElementFeature);
  }
}

bool DialogElement::IsOpen() const { return !GetStoredAttribute(OpenAttribute()).IsNull(); }

void DialogElement::Show() {
  if (IsOpen()) return;
  SetBooleanAttribute(OpenAttribute(), true);
  // What can take the focus depends on the boxes the open dialog now has.
  if (Document* owner = document()) owner->RunStyleAndLayoutUpdate();
  RunFocusingSteps();
}

void DialogElement::ShowModal(BindingErrorState* errors) {
  if (IsOpen()) {
    errors->ThrowDomException(kInvalidStateErrorCode, "The dialog is already open.");
    return;
  }
  if (!IsConnected()) {
    errors->ThrowDomException(kInvalidStateErrorCode, "The dialog is not in a document.");
    return;
  }
  Document& owner = *document();
  // Note: the rules :modal reaches are scheduled before the dialog's own reattach marks its
  // subtree, which would leave its siblings out.
  ModalStateChanged();
  owner.AddToTopLayer(this);
  SetBooleanAttribute(OpenAttribute(), true);
  // Everything outside the dialog became inert.
  InertSubtreesChanged();
  // Layout may take up the mode while it asks for centring; a mode layout did not take up is
  // dropped. Note: the default style sheet's rules for modal dialogs centre the dialog in the
  // viewport (fixed, insets 0, auto margins, fit-content sizes), so it stays centred as the
  // viewport and its contents change; only a page style that frees its top and bottom (both
  // auto) has layout centre it, once, at the top it keeps while open.
  centering_mode_ = kDialogNeedsCentering;
  owner.RunStyleAndLayoutUpdateForPendingSheets(0);
  if (centering_mode_ == kDialogNeedsCentering) centering_mode_ = kDialogNotCentered;
  RunFocusingSteps();
}

void DialogElement::Close(const RefString& return_value) {
  if (!IsOpen()) return;
  // The attribute's removal takes the dialog out of the top layer (OnAttributeChanged).
  SetBooleanAttribute(OpenAttribute(), false);
  LeaveTopLayer();
  if (!return_value.IsNull()) return_value_ = return_value;
  ScheduleCloseEvent();
}

void DialogElement::OnAttributeChanged(const AttributeChange& change) {
  HtmlElement::OnAttributeChanged(change);
  // A modal dialog whose open attribute goes (closed by a script that removes the attribute)
  // would otherwise stay in the top layer unseen, leaving the whole page inert under it.
  if (change.name == OpenAttribute() && change.new_value.IsNull()) LeaveTopLayer();
}

void DialogElement::LeaveTopLayer() {
  Document* owner = document();
  if (owner == nullptr || !IsInTopLayer(this)) return;
  Element* topmost = owner->TopLayerLast();
  ModalStateChanged();
  owner->RemoveFromTopLayer(this);
  if (topmost == this) InertSubtreesChanged();
}

void DialogElement::ModalStateChanged() {
  if (Document* owner = document()) {
    DomServices::Current().style->ScheduleInvalidationForPseudoState(*owner, kPseudoModal, *this);
  }
}

void DialogElement::InertSubtreesChanged() {
  Document* owner = document();
  if (owner == nullptr) return;
  // The observers' mirror of the tree must learn which nodes take part now: the simplest sound
  // answer is to let it rebuild from the document.
  owner->ClearNodeObserverCache();
  if (NodeObserverCache* cache = owner->GetNodeObserverCache()) cache->ChildrenChanged(owner);
}

void DialogElement::ScheduleCloseEvent() {
  Document* owner = document();
  if (owner == nullptr) return;
  Event* event = CreateEvent(CloseType());
  event->SetTarget(this);
  owner->EnqueueAnimationFrameEvent(event);
}

void DialogElement::RunFocusingSteps() {
  // The first autofocus form control wins; else the first focusable element; both skip the
  // subtrees of nested dialogs.
  Element* first_focusable = nullptr;
  for (Node* node = FlatTreeFirstChild(this); node != nullptr;) {
    bool skip_children = !node->IsElementNode() || IsDialogElement(*node);
    if (!skip_children) {
      auto* element = static_cast<Element*>(node);
      if (element->CanReceiveFocus()) {
        if (g_autofocus_control_test != nullptr && g_autofocus_control_test(*element)) {
          element->Focus(FocusRequest{.selection_behavior = 1, .focus_type = 0});
          return;
        }
        if (first_focusable == nullptr) first_focusable = element;
      }
    }
    node = NextInFlatTree(node, this, skip_children);
  }
  if (first_focusable != nullptr) {
    first_focusable->Focus(FocusRequest{.selection_behavior = 1, .focus_type = 0});
    return;
  }
  if (CanReceiveFocus()) {
    Focus(FocusRequest{.selection_behavior = 1, .focus_type = 0});
    return;
  }
  if (Document* owner = document()) owner->ClearFocusedElement();
}

void DialogElement::DefaultEventHandler(Event* event) {
  if (event->interned_type() == CancelType()) {
    Close(RefString());
    event->SetFlag(kEventDefaultHandled);
    return;
  }
  HtmlElement::DefaultEventHandler(event);
}

void DialogElement::RemovedFrom(ParentNode* insertion_point) {
  HtmlElement::RemovedFrom(insertion_point);
  centering_mode_ = kDialogNotCentered;
}

bool DialogElement::IsPresentationAttribute(const QualifiedName* name) const {
  return name == OpenAttribute() || HtmlElement::IsPresentationAttribute(name);
}

bool IsDialogElement(const Node& node) {
  // Layout asks this of every block it lays out: the tag is interned once, not per question.
  static const InternedString* const tag = new InternedString("dialog");
  return node.IsElementNode() && static_cast<const Element&>(node).IsHtmlElement() &&
         static_cast<const Element&>(node).HasHtmlTagName(*tag);
}

void SetDialogAutofocusControlTest(AutofocusControlTest test) { g_autofocus_control_test = test; }

void InstallDialogElementClass() { (void)SetModalElementTest(&IsModalDialog); }

}  // namespace engine
