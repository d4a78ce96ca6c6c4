/*
 * Implements the field set, legend and data list elements together with the tree walks they share.
 * When a field set's disabled attribute or its children change, the controls concerned drop their
 * cached ancestor state, and the focused one is blurred if it turns out disabled. Two process-wide
 * counts, kept up by constructors, destructors and the attribute hook, let callers skip tree walks
 * when no disabled field set or data list lives. A legend forwards focus and access key to a
 * control of its field set, and a data list notifies the observers of its id.
 * InstallFieldSetElementClasses has to run before the data list count can rule anything out.
 */
#include "engine/html/forms/field_set_element.h"

#include <atomic>
#include <string>

#include "engine/dom/collections/element_collection.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_inertness.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/form_state_names.h"
#include "runtime_base/markup/html_element_factory.h"

namespace engine {
namespace {

// The node after `node` in tree order, staying inside `root`; null at the end.
Node* NextInPreOrder(const Node& node, const Node& root) {
  if (Node* child = node.firstChild()) return child;
  // The climb starts at the node itself, so a leaf's own sibling is tried first. It stops at root
  // before reading root's sibling, which keeps the walk inside. With root holding a and c, and a
  // holding b, the step from b finds no sibling, climbs to a and answers c.
  for (const Node* current = &node; current != nullptr && current != &root;
       current = current->parentNode()) {
    if (Node* sibling = current->nextSibling()) return sibling;
  }
  return nullptr;
}

// Null is accepted, so callers can pass the end of a sibling chain. An element of the same name
// outside the HTML namespace does not match.
bool IsHtmlTag(const Node* node, QualifiedName* tag) {
  if (node == nullptr || !node->IsElementNode() || !node->IsHtmlElement()) return false;
  return static_cast<const Element*>(node)->HasHtmlTagName(tag->local_name());
}

bool IsFocusedInItsScope(const Element& element) {
  NodeScope* scope = element.scope();
  return scope != nullptr && scope->AdjustedFocusedElement() == &element;
}

// The factory signature is untyped: the second argument has to point to a Document, and the other
// two are ignored.
void* MakeFieldSetElement(void*, void* document, int32_t) {
  return FieldSetElement::Create(*static_cast<Document*>(document));
}

void* MakeLegendElement(void*, void* document, int32_t) {
  return LegendElement::Create(*static_cast<Document*>(document));
}

void* MakeDataListElement(void*, void* document, int32_t) {
  return DataListElement::Create(*static_cast<Document*>(document));
}

// The tag has to be null-terminated, because its length is measured here; u"legend" is interned
// with length 6.
void Register(const char16_t* tag, runtime_base::HtmlElementFactoryFunction factory) {
  runtime_base::MarkupName name = runtime_base::InternMarkupName(
      tag, static_cast<uint32_t>(std::char_traits<char16_t>::length(tag)));
  runtime_base::RegisterHtmlElementFactory(name, factory);
}

}  // namespace

// Looks at direct children alone; a legend nested in a div is found by FirstLegendInSubtree but
// not here.
Element* FirstLegendChild(const Element& element) {
  for (Node* child = element.firstChild(); child != nullptr; child = child->nextSibling()) {
    if (IsHtmlTag(child, GetFormStateNames().legend_tag)) return static_cast<Element*>(child);
  }
  return nullptr;
}

Element* FirstLegendInSubtree(const Element& element) {
  for (Node* node = element.firstChild(); node != nullptr; node = NextInPreOrder(*node, element)) {
    if (IsHtmlTag(node, GetFormStateNames().legend_tag)) return static_cast<Element*>(node);
  }
  return nullptr;
}

// A nested field set is a form control too, so it can be the answer, ahead of the controls inside
// it. The root itself is not tested.
FormControlElement* FirstFormControlInSubtree(const Node& root) {
  for (Node* node = root.firstChild(); node != nullptr; node = NextInPreOrder(*node, root)) {
    if (auto* control = dynamic_cast<FormControlElement*>(node)) return control;
  }
  return nullptr;
}

// Continues with the node's own descendants before its siblings, so controls inside a nested field
// set are visited too. The node must still be below root, or the climb would not meet root and
// could leave its subtree.
FormControlElement* NextFormControlInSubtree(const Node& node, const Node& root) {
  for (Node* next = NextInPreOrder(node, root); next != nullptr;
       next = NextInPreOrder(*next, root)) {
    if (auto* control = dynamic_cast<FormControlElement*>(next)) return control;
  }
  return nullptr;
}

// Field set. --------------------------------------------------------------------------------------

FieldSetElement* FieldSetElement::Create(Document& document) {
  return MakeNode<FieldSetElement>(&document);
}

namespace {

// Field sets carrying the disabled attribute, data lists alive, and whether the data list's class
// makes every element of its tag. Process-wide, so that a count never reads 0 while one lives,
// whichever thread finalizes it.
std::atomic<uint32_t> g_disabled_field_sets{0};
std::atomic<uint32_t> g_data_lists{0};
// While this is false, data lists could exist that the count does not know, so a count of 0 proves
// nothing yet.
std::atomic<bool> g_data_list_class_installed{false};

}  // namespace

bool AnyFieldSetCarriesDisabled() {
  // Relaxed order is enough because the number alone matters; no other data is published through
  // it.
  return g_disabled_field_sets.load(std::memory_order_relaxed) != 0;
}
bool AnyDataListMayExist() {
  return !g_data_list_class_installed.load(std::memory_order_relaxed) ||
         g_data_lists.load(std::memory_order_relaxed) != 0;
}

FieldSetElement::FieldSetElement(Document* document)
    : FormControlElement(GetFormStateNames().fieldset_tag, document) {}

FieldSetElement::~FieldSetElement() {
  // Reads the flag and not the attribute, so the destructor gives back exactly what this object
  // added. A field set whose attribute was removed earlier has already been subtracted and leaves
  // the count alone.
  if (counted_as_disabled_) --g_disabled_field_sets;
}

Element* FieldSetElement::CreateBareClone() { return MakeNode<FieldSetElement>(document()); }

ElementCollection* FieldSetElement::Elements() {
  return static_cast<ElementCollection*>(EnsureCachedCollectionOfType(kFormControlsCollection));
}

// Collection items that are not FormControlElement are skipped, and WillValidate is asked first so
// that a disabled control cannot make the field set invalid. A field set without controls is
// valid.
bool FieldSetElement::IsValid() {
  ElementCollection* controls = Elements();
  for (uint32_t i = 0; i < controls->Length(); ++i) {
    auto* control = dynamic_cast<FormControlElement*>(controls->Item(i));
    if (control != nullptr && control->WillValidate() && !control->IsValidElement()) return false;
  }
  return true;
}

int32_t FieldSetElement::ValidityPseudoClassState() const {
  // The cast is needed because IsValid may have to create the cached controls collection.
  return const_cast<FieldSetElement*>(this)->IsValid() ? kValidPseudoClass : kInvalidPseudoClass;
}

// The blur is left to the caller, after the walk: blurring can run event handlers, and those could
// change the tree while it is being traversed.
Element* FieldSetElement::NotifyDisabledStateChanged(Node* subtree_root) {
  Element* focused = nullptr;
  if (IsConnected() || (scope() != nullptr && scope()->root_node()->IsShadowRoot())) {
    if (scope() != nullptr) focused = scope()->AdjustedFocusedElement();
  }
  Element* blurred = nullptr;
  for (FormControlElement* control = FirstFormControlInSubtree(*subtree_root); control != nullptr;
       control = NextFormControlInSubtree(*control, *subtree_root)) {
    // The reset has to come before the question below, which would otherwise be answered from the
    // old ancestor state.
    control->AncestorDisabledStateWasChanged();
    if (control == focused && control->IsDisabledFormControl()) blurred = control;
  }
  return blurred;
}

void FieldSetElement::BlurIfFocusedAndDisabled(Element* element) {
  // Focus is checked again at this point, so an element that has lost it since the walk is left
  // alone.
  if (element != nullptr && IsFocusedInItsScope(*element)) element->Blur();
}

void FieldSetElement::DisabledAttributeChanged() {
  // Counted first: the controls below ask for their state again at once.
  const bool disabled = !GetStoredAttribute(GetFormNames().disabled_attr).IsNull();
  // Changing the attribute from one value to another keeps it present, so the count does not move;
  // it moves when the attribute appears or disappears.
  if (disabled != counted_as_disabled_) {
    counted_as_disabled_ = disabled;
    if (disabled) {
      ++g_disabled_field_sets;
    } else {
      --g_disabled_field_sets;
    }
  }
  FormControlElement::DisabledAttributeChanged();
  // The argument is evaluated first, so every control below has been reset before the blur can run
  // handlers.
  BlurIfFocusedAndDisabled(NotifyDisabledStateChanged(this));
}

void FieldSetElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  FormControlElement::ChildrenChanged(change);
  // The first legend decides which controls the disabled state spares: each legend among the
  // children is re-evaluated (the first one, and those after it).
  Element* last_blurred = nullptr;
  for (Element* legend = FirstLegendInSubtree(*this); legend != nullptr;) {
    // A null answer from a later legend must not erase an earlier find. If the new first legend
    // holds nothing focused and the displaced one holds the focused input, the second pass
    // supplies the element to blur.
    if (Element* blurred = NotifyDisabledStateChanged(legend)) last_blurred = blurred;
    Node* next = legend->nextSibling();
    while (next != nullptr && !IsHtmlTag(next, GetFormStateNames().legend_tag))
      next = next->nextSibling();
    legend = static_cast<Element*>(next);
  }
  // Blurring waits until the loop is done, since handlers could alter the sibling chain it
  // follows.
  BlurIfFocusedAndDisabled(last_blurred);
}

bool FieldSetElement::SupportsFocus() const {
  if (!HtmlElement::SupportsFocus()) return false;
  if (!GetStoredAttribute(GetFormNames().disabled_attr).IsNull()) return false;
  // The ancestor state is computed on demand. Without this step an unknown state would pass the
  // comparison below, and a field set under a disabled one would look focusable.
  if (ancestor_disabled_state() == kAncestorStateUnknown) UpdateAncestorDisabledState();
  return ancestor_disabled_state() != kDisabledByAncestor;
}

const RefString& FieldSetElement::FormControlType() const {
  return GetFormStateNames().fieldset_type;
}

// Legend. -----------------------------------------------------------------------------------------

LegendElement* LegendElement::Create(Document& document) {
  return MakeNode<LegendElement>(&document);
}

LegendElement::LegendElement(Document* document)
    : HtmlElement(GetFormStateNames().legend_tag, document) {}

Element* LegendElement::CreateBareClone() { return MakeNode<LegendElement>(document()); }

void LegendElement::Focus(const FocusRequest& request) {
  Document* document = this->document();
  // Style is brought up to date before the checks below, so that they do not judge the legend by
  // stale style.
  if (document != nullptr && document->NodeNeedsStyleUpdate(this)) document->RunStyleUpdate();
  if (IsConnected() && SupportsFocus() && !IsInertForInteraction(*this) && CanReceiveFocus()) {
    HtmlElement::Focus(request);
    return;
  }
  HtmlElement* field_set = NearestFieldSetAncestor(this);
  if (field_set == nullptr) return;
  // The search starts at the field set and not at the legend, so the control may stand before,
  // inside or after the legend.
  FormControlElement* control = FirstFormControlInSubtree(*field_set);
  if (control == nullptr) return;
  // The request is const, so a copy carries the changed focus type; its other fields pass through
  // as they came.
  FocusRequest forwarded = request;
  forwarded.focus_type = 0;
  control->Focus(forwarded);
}

void LegendElement::AccessKeyAction(bool send_mouse_events) {
  HtmlElement* field_set = NearestFieldSetAncestor(this);
  if (field_set == nullptr) return;
  FormControlElement* control = FirstFormControlInSubtree(*field_set);
  if (control == nullptr) return;
  control->AccessKeyAction(send_mouse_events);
}

// Data list. --------------------------------------------------------------------------------------

DataListElement* DataListElement::Create(Document& document) {
  // Counted here and not in the constructor, so a clone made by CreateBareClone adds no feature
  // use, though it does add to g_data_lists.
  document.CountFeatureUse(kDataListElementFeature);
  return MakeNode<DataListElement>(&document);
}

DataListElement::DataListElement(Document* document)
    : HtmlElement(GetFormStateNames().datalist_tag, document) {
  ++g_data_lists;
}

DataListElement::~DataListElement() { --g_data_lists; }

Element* DataListElement::CreateBareClone() { return MakeNode<DataListElement>(document()); }

ElementCollection* DataListElement::Options() {
  return static_cast<ElementCollection*>(EnsureCachedCollectionOfType(kDataListOptionsCollection));
}

void DataListElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  HtmlElement::ChildrenChanged(change);
  // Children inserted by the parser are not announced; changes from other sources are.
  if (change.source != ChildrenChangeRecord::kFromParser) OptionsChanged();
}

void DataListElement::OptionsChanged() {
  RefString id = GetStoredAttribute(GetFormNames().id_attr);
  if (id.IsEmpty() || scope() == nullptr) return;
  IdTargetObserverRegistry& observers = scope()->EnsureIdTargetObservers();
  // Testing for an empty registry first avoids interning the id when nobody observes anything in
  // this scope.
  if (!observers.empty()) observers.NotifyObservers(InternedString(id));
}

void InstallFieldSetElementClasses() {
  // Set before the data list factory is registered; from here on AnyDataListMayExist goes by the
  // count.
  g_data_list_class_installed.store(true, std::memory_order_relaxed);
  Register(u"fieldset", &MakeFieldSetElement);
  Register(u"legend", &MakeLegendElement);
  Register(u"datalist", &MakeDataListElement);
}

}  // namespace engine
