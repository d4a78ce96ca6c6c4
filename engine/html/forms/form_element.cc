#include "engine/html/forms/form_element.h"

#include <atomic>

#include "engine/dom/collections/element_collection.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_controls_collection.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/form_state_names.h"
#include "engine/html/forms/radio_group.h"
#include "engine/html/forms/radio_node_list.h"
#include "engine/html/forms/stateful_form_control_element.h"

namespace engine {
namespace {

// The layout kinds of the table parts' boxes (the layout node's kind query) that a demoted form's
// parent may have, and the display kinds of the style (table ... table-caption; contents; none).
constexpr int32_t kLayoutKindTableColumnBox = 9;
constexpr int32_t kLayoutKindTableBox = 38;
constexpr int32_t kLayoutKindTableCellBox = 40;
constexpr int32_t kLayoutKindTableRowBox = 41;
constexpr int32_t kLayoutKindTableSectionBox = 42;
constexpr int32_t kDemotedFormFirstTableDisplay = 4;
constexpr int32_t kDemotedFormLastTableDisplay = 13;
constexpr int32_t kDemotedFormDisplayContents = 20;
constexpr int32_t kDemotedFormDisplayNone = 22;

struct TablePartNames {
  InternedString table{"table"};
  InternedString tbody{"tbody"};
  InternedString thead{"thead"};
  InternedString tfoot{"tfoot"};
  InternedString tr{"tr"};
  InternedString colgroup{"colgroup"};
};

const TablePartNames& GetTablePartNames() {
  static const TablePartNames* const kNames = new TablePartNames();
  return *kNames;
}

// Event phases.
inline constexpr uint16_t kCapturingPhase = 1;

// The topmost node above `node` (itself included); a shadow root ends the walk.
Node* TopOfTree(const Node* node) {
  Node* top = const_cast<Node*>(node);
  while (top->parentNode() != nullptr) top = top->parentNode();
  return top;
}

// The node after `node` in tree order over the whole tree `node` lies in (not only below it).
Node* NextElementInTreeOrder(const Node* node) {
  if (Node* child = node->firstChild()) return child;
  for (const Node* current = node; current != nullptr; current = current->parentNode()) {
    if (Node* sibling = current->nextSibling()) return sibling;
  }
  return nullptr;
}

}  // namespace

FormElement* FormElement::Create(Document& document) { return MakeNode<FormElement>(&document); }

namespace {

// The form elements alive in the process: with none, no element has a form ancestor.
std::atomic<uint32_t> g_form_elements{0};

}  // namespace

FormElement::FormElement(Document* document) : HtmlElement(GetFormNames().form_tag, document) {
  ++g_form_elements;
}

FormElement::~FormElement() { --g_form_elements; }

void FormElement::Trace(GcTracer* tracer) const {
  for (Element* control : associated_controls_) tracer->TraceMember(control);
  for (ImageElement* image : image_elements_) tracer->TraceMember(image);
  for (const auto& [name, element] : past_names_) tracer->TraceMember(element);
  tracer->TraceMember(radio_button_groups_);
  tracer->TraceMember(planned_navigation_);
  HtmlElement::Trace(tracer);
}

RadioGroupRegistry* FormElement::EnsureRadioButtonGroups() {
  if (radio_button_groups_ == nullptr)
    radio_button_groups_ = MakeGarbageCollected<RadioGroupRegistry>();
  return radio_button_groups_;
}

// The listed elements. ----------------------------------------------------------------------------

Node* FormElement::AssociatedElementsWalkStart() const {
  // The scope's root while a control names the form by its form attribute (those controls may
  // be anywhere in the scope); the tree root when the parser associated a control after the form
  // was complete (it may precede the form); else the form itself.
  if (IsConnected() && HasStateBit(kAssociatedThroughFormAttribute) && scope() != nullptr)
    return scope()->root_node();
  if (HasStateBit(kAssociatedByParser)) return TopOfTree(this);
  return const_cast<FormElement*>(this);
}

void FormElement::CollectAssociatedElements(Node* start, std::vector<Element*>* out) const {
  out->clear();
  for (Node* node = NextElementInTreeOrder(start); node != nullptr;
       node = NextElementInTreeOrder(node)) {
    // Every form-associated element counts, the object element too (it is no form control).
    auto* associated = dynamic_cast<FormAssociation*>(node);
    if (associated != nullptr && associated->form_owner() == this) {
      out->push_back(&associated->AssociatedElement());
    }
  }
}

const std::vector<Element*>& FormElement::AssociatedElements() {
  if (HasStateBit(kAssociatedListDirty)) {
    CollectAssociatedElements(AssociatedElementsWalkStart(), &associated_controls_);
    ClearStateBit(kAssociatedListDirty);
  }
  return associated_controls_;
}

void FormElement::CollectImageElements(Node* start, std::vector<ImageElement*>* out) const {
  out->clear();
  for (Node* node = NextElementInTreeOrder(start); node != nullptr;
       node = NextElementInTreeOrder(node)) {
    auto* image = dynamic_cast<ImageElement*>(node);
    if (image != nullptr && image->form_owner() == this) out->push_back(image);
  }
}

const std::vector<ImageElement*>& FormElement::ImageElements() {
  if (HasStateBit(kImageListDirty)) {
    // Images never name the form by a form attribute: only the parser's rule widens the walk.
    Node* start = HasStateBit(kAssociatedByParser) ? TopOfTree(this) : this;
    CollectImageElements(start, &image_elements_);
    ClearStateBit(kImageListDirty);
  }
  return image_elements_;
}

void FormImageOwnerChanged(Element& image, HtmlElement* old_form, HtmlElement* new_form,
                           bool by_parser) {
  if (auto* form = dynamic_cast<FormElement*>(old_form)) {
    form->SetStateBit(FormElement::kImageListDirty);
    form->ClearImageElements();
    form->RemoveFromPastNamesMap(&image);
  }
  if (auto* form = dynamic_cast<FormElement*>(new_form)) {
    form->SetStateBit(FormElement::kImageListDirty);
    form->ClearImageElements();
    // An image the parser gives a complete form may precede it: its list walks from the root.
    if (by_parser && form->HasStateBit(FormElement::kFinishedParsingChildren))
      form->SetStateBit(FormElement::kAssociatedByParser);
  }
}

std::vector<StatefulFormControl*> FormElement::AssociatedElements() const {
  std::vector<StatefulFormControl*> controls;
  for (Element* element : const_cast<FormElement*>(this)->AssociatedElements()) {
    if (auto* control = dynamic_cast<StatefulFormControlElement*>(element))
      controls.push_back(control);
  }
  return controls;
}

runtime_base::ParsedUrl FormElement::ResolveUrl(const RefString& text) const {
  Document* document = this->document();
  if (document == nullptr) return runtime_base::ParsedUrl();
  return document->ResolveUrl(text);
}

// Named access. -----------------------------------------------------------------------------------

LiveListBase* FormElement::Elements() {
  return EnsureCachedCollectionOfType(kFormControlsCollection);
}

void FormElement::GetNamedElements(const InternedString& name, std::vector<Element*>* out) {
  out->clear();
  static_cast<FormControlsCollection*>(Elements())->CollectNamedItems(name, out);
  Element* past = name.string().IsEmpty() ? nullptr : PastNameElement(name.string());
  if (!out->empty()) {
    if (out->front() != past) AddToPastNamesMap(out->front(), name.string());
    return;
  }
  if (past != nullptr) {
    out->push_back(past);
    if (Document* document = this->document()) document->CountFeatureUse(kFormPastNameFeature);
  }
}

FormNamedItem FormElement::NamedItem(const InternedString& name) {
  std::vector<Element*> found;
  GetNamedElements(name, &found);
  if (found.empty()) return {};
  // Asked again: the first run may have remembered a past name.
  GetNamedElements(name, &found);
  bool image_first = dynamic_cast<ImageElement*>(found.front()) != nullptr;
  if (image_first) {
    if (Document* document = this->document()) {
      document->CountFeatureUse(kFormNamedImageFeature);
      for (Element* element : found) {
        if (dynamic_cast<ImageElement*>(element) != nullptr && !element->IsDescendantOf(this)) {
          document->CountFeatureUse(kFormNamedImageOutsideFeature);
          break;
        }
      }
    }
  }
  if (found.size() == 1) return {found.front(), nullptr};
  return {nullptr,
          EnsureCachedCollection(image_first ? kRadioImageNodeListType : kRadioNodeListType, name)};
}

void FormElement::AddToPastNamesMap(Element* element, const RefString& name) {
  if (name.IsEmpty()) return;
  for (auto& entry : past_names_) {
    if (entry.first == name) {
      entry.second = element;
      return;
    }
  }
  past_names_.emplace_back(name, element);
}

void FormElement::RemoveFromPastNamesMap(Element* element) {
  for (auto& entry : past_names_) {
    if (entry.second == element) entry.second = nullptr;
  }
}

Element* FormElement::PastNameElement(const RefString& name) const {
  if (name.IsEmpty()) return nullptr;
  for (const auto& [key, element] : past_names_) {
    if (key == name) return element;
  }
  return nullptr;
}

// Buttons and attributes. -------------------------------------------------------------------------

Element* FormElement::DefaultButton() {
  for (Element* element : AssociatedElements()) {
    // The list holds object elements too: only form controls can be default buttons.
    auto* control = dynamic_cast<FormControlElement*>(element);
    if (control != nullptr && control->CanBeDefaultButton()) return element;
  }
  return nullptr;
}

void FormElement::InvalidateDefaultButtonStyle() {
  for (Element* element : AssociatedElements()) {
    auto* control = dynamic_cast<FormControlElement*>(element);
    if (control != nullptr && control->CanBeDefaultButton())
      SchedulePseudoStateInvalidation(*element, kDefaultPseudoState);
  }
}

int32_t FormElement::ValidityPseudoClassState() const {
  for (Element* element : const_cast<FormElement*>(this)->AssociatedElements()) {
    auto* control = dynamic_cast<FormControlElement*>(element);
    if (control != nullptr && control->WillValidate() && !control->IsValidElement())
      return kInvalidPseudoClass;
  }
  return kValidPseudoClass;
}

bool FormElement::ShouldAutocomplete() const {
  RefString value = GetStoredAttribute(GetFormStateNames().autocomplete_attr);
  if (value.IsNull()) return true;
  return !(AsciiLowerCase(value) == GetFormStateNames().off_keyword.string());
}

RefString FormElement::Action() const { return GetStoredAttribute(GetFormNames().action_attr); }

Element* FormElement::CreateBareClone() { return MakeNode<FormElement>(document()); }

void FormElement::CopyNonAttributeState(Element* source) {
  auto* form = dynamic_cast<FormElement*>(source);
  if (form != nullptr && form->HasStateBit(kDemoted)) SetStateBit(kDemoted);
}

bool FormElement::NeedsLayoutBox(const ComputedStyle* style) const {
  DomServices& services = DomServices::Current();
  const int32_t display = services.style->DisplayOf(style);
  Node* parent = parentNode();
  LayoutNode* parent_box = parent != nullptr ? parent->GetLayoutNode() : nullptr;
  if (!HasStateBit(kDemoted) || parent_box == nullptr || !parent->IsElementNode()) {
    return display != kDemotedFormDisplayContents && display != kDemotedFormDisplayNone;
  }
  // The parent's box kind and the parent's tag must agree: a table part shown as that part.
  const auto& parent_element = *static_cast<const Element*>(parent);
  const TablePartNames& names = GetTablePartNames();
  struct Pair {
    int32_t kind;
    bool tag_matches;
  };
  const bool section = parent_element.HasHtmlTagName(names.tbody) ||
                       parent_element.HasHtmlTagName(names.thead) ||
                       parent_element.HasHtmlTagName(names.tfoot);
  const bool row = parent_element.HasHtmlTagName(names.tr);
  const Pair pairs[] = {
      {kLayoutKindTableBox, parent_element.HasHtmlTagName(names.table)},
      {kLayoutKindTableRowBox, row},
      {kLayoutKindTableSectionBox, section},
      {kLayoutKindTableColumnBox, parent_element.HasHtmlTagName(names.colgroup)},
      {kLayoutKindTableCellBox, row},
  };
  for (const Pair& pair : pairs) {
    if (pair.tag_matches && services.layout->IsLayoutNodeOfKind(parent_box, pair.kind)) {
      return display >= kDemotedFormFirstTableDisplay && display <= kDemotedFormLastTableDisplay;
    }
  }
  return true;
}

bool FormElement::NoValidate() { return HasAttribute(GetFormNames().novalidate_attr); }

// Tree hooks. -------------------------------------------------------------------------------------

void FormElement::FinishParsingChildren() {
  HtmlElement::FinishParsingChildren();
  if (Document* document = this->document()) {
    if (FormStateController* controller = FormControllerOf(*document))
      controller->RestoreControlStatesIn(*this);
  }
  SetStateBit(kFinishedParsingChildren);
}

int32_t FormElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  ReportToActivityLogWithTwoAttributes("form", GetFormNames().method_attr,
                                       GetFormNames().action_attr);
  // A connected form changes the document's forms: the page client hears of it on a later task
  // (nothing while the document is still being parsed).
  if (IsConnected()) {
    if (Document* document = this->document()) document->DidAssociateFormControl();
  }
  return result;
}

void FormElement::RemovedFrom(ParentNode* insertion_point) {
  // Controls the parser gave this form may lie outside its subtree: those no longer in the
  // form's tree look for their owner again.
  if (HasStateBit(kAssociatedByParser)) {
    Node* new_root = TopOfTree(this);
    std::vector<Element*> controls;
    if (HasStateBit(kAssociatedListDirty)) {
      CollectAssociatedElements(TopOfTree(insertion_point), &controls);
    } else {
      controls = associated_controls_;
    }
    for (Element* element : controls) {
      if (TopOfTree(element) == new_root) continue;
      if (auto* associated = dynamic_cast<FormAssociation*>(element))
        associated->RecomputeFormOwner();
    }
    std::vector<ImageElement*> images;
    if (HasStateBit(kImageListDirty)) {
      CollectImageElements(TopOfTree(insertion_point), &images);
    } else {
      images = image_elements_;
    }
    for (ImageElement* image : images) {
      if (TopOfTree(image) != new_root) image->ResetFormOwner();
    }
  }
  if (Document* document = this->document()) {
    if (FormStateController* controller = FormControllerOf(*document)) controller->ForgetForm(this);
  }
  HtmlElement::RemovedFrom(insertion_point);
}

void FormElement::OnAttributeChanged(const AttributeChange& change) {
  if (change.name == GetFormNames().action_attr) ReportToWorldActivityLog("form", change);
  HtmlElement::OnAttributeChanged(change);
}

void FormElement::HandleLocalEvents(Event* event) {
  const FormStateNames& names = GetFormStateNames();
  if (event->event_phase() != kCapturingPhase && event->target() != this &&
      (event->interned_type() == names.submit_event ||
       event->interned_type() == names.reset_event)) {
    event->StopPropagation();
    return;
  }
  HtmlElement::HandleLocalEvents(event);
}

bool IsFormElement(const Node* node) { return dynamic_cast<const FormElement*>(node) != nullptr; }

FormElement* FindFormAncestor(const Element& element) {
  if (g_form_elements.load(std::memory_order_relaxed) == 0) return nullptr;
  for (Node* node = element.parentNode(); node != nullptr; node = node->parentNode()) {
    if (auto* form = dynamic_cast<FormElement*>(node)) return form;
    // A form-associated ancestor whose owner is its own nearest form ancestor answers for the
    // rest of the way up (a chain of field sets built one by one asks only its parent).
    if (auto* associated = dynamic_cast<FormAssociation*>(node);
        associated != nullptr && associated->owner_is_nearest_form_ancestor()) {
      return associated->form_owner();
    }
  }
  return nullptr;
}

}  // namespace engine
