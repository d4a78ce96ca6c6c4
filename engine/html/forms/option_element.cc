#include "engine/html/forms/option_element.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/select_names.h"

namespace engine {
namespace {

inline constexpr int32_t kDisplayNoneKind = 22;

bool IsHtmlWhiteSpace(char16_t c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsOptionGroup(const Node* node) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(GetSelectNames().optgroup);
}

// The option's nearest ancestor data list, not crossing its tree-scope root.
Element* NearestDataListAncestor(const Element& element) {
  for (Node* node = element.parentNode(); node != nullptr; node = node->parentNode()) {
    if (!node->IsElementNode()) return nullptr;
    auto* ancestor = static_cast<Element*>(node);
    if (ancestor->HasHtmlTagName(GetSelectNames().datalist)) return ancestor;
  }
  return nullptr;
}

// The display kind of the style an element keeps (0 without one).
// Whether `element`'s document has no style or layout-tree update pending, so that its style
// may be resolved on demand.
bool StyleIsCurrent(const Element& element) {
  Document* document = element.document();
  return element.IsConnected() && document != nullptr && !document->NeedsLayoutTreeUpdate();
}

// The display kind of `element`'s style: the one it keeps, else (while the document's style is
// current) one resolved now and let go, since a style kept for an element that no box shows
// would not follow later changes; 0 when there is none.
int32_t DisplayKind(const Element& element) {
  DomStyleHooks& hooks = *DomServices::Current().style;
  if (ComputedStyle* kept = element.NonAttachedStyle()) return hooks.DisplayOf(kept);
  if (ComputedStyle* current = element.CurrentComputedStyle()) return hooks.DisplayOf(current);
  if (!StyleIsCurrent(element)) return 0;
  Node* parent = FlatTreeParent(&element);
  if (parent == nullptr || !parent->IsElementNode()) return 0;
  ComputedStyle* parent_style = static_cast<Element*>(parent)->ComputedStyleForQuery();
  if (parent_style == nullptr) return 0;
  ComputedStyle* style = hooks.ResolveStyleFor(const_cast<Element&>(element), parent_style);
  if (style == nullptr) return 0;
  int32_t display = hooks.DisplayOf(style);
  hooks.ReleaseStyle(style);
  return display;
}

}  // namespace

RefString StripAndSimplifyHtmlWhiteSpace(const RefString& text) {
  if (text.IsNull()) return text;
  std::u16string out;
  out.reserve(text.Length());
  bool pending_space = false;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t c = text[i];
    if (IsHtmlWhiteSpace(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.push_back(c);
  }
  return MakeRefString16(out.data(), static_cast<uint32_t>(out.size()));
}

OptionElement* ToOptionElement(Node* node) { return dynamic_cast<OptionElement*>(node); }
const OptionElement* ToOptionElement(const Node* node) {
  return dynamic_cast<const OptionElement*>(node);
}

OptionElement* OptionElement::Create(Document& document) {
  auto* option = MakeNode<OptionElement>(&document);
  option->EnsureBuiltInShadowRoot();
  return option;
}

OptionElement::OptionElement(Document* document)
    : HtmlElement(GetSelectNames().option_tag, document) {}

OptionElement* OptionElement::CreateForScript(Document& document, const RefString& text,
                                              const RefString& value, bool default_selected,
                                              bool selected, BindingErrorState* errors) {
  OptionElement* option = Create(document);
  RefString data = text;
  if (data.IsNull()) MakeRefString(&data, "");
  option->AppendChild(Text::Create(&document, data), errors);
  if (errors->HadError()) return nullptr;
  if (!value.IsNull()) option->SetAttribute(GetFormNames().value_attr, value);
  if (default_selected) {
    RefString empty;
    MakeRefString(&empty, "");
    option->SetAttribute(GetSelectNames().selected_attr, empty);
  }
  if (selected != option->Selected()) {
    option->SetSelectedState(selected);
    if (SelectElement* select = option->OwnerSelectElement()) {
      select->OptionSelectionStateChanged(option, selected);
    }
  }
  return option;
}

SelectElement* OptionElement::OwnerSelectElement() const {
  Node* parent = parentNode();
  if (parent == nullptr) return nullptr;
  if (SelectElement* select = ToSelectElement(parent)) return select;
  if (IsOptionGroup(parent)) return ToSelectElement(parent->parentNode());
  return nullptr;
}

int32_t OptionElement::Index() const {
  SelectElement* select = OwnerSelectElement();
  if (select == nullptr) return 0;
  int32_t index = 0;
  for (OptionElement* option : select->Options()) {
    if (option == this) return index;
    ++index;
  }
  return 0;
}

int32_t OptionElement::ListIndex() const {
  SelectElement* select = OwnerSelectElement();
  if (select == nullptr) return -1;
  const std::vector<HtmlElement*>& items = select->ListItems();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == this) return static_cast<int32_t>(i);
  }
  return -1;
}

RefString OptionElement::CollectText() const {
  std::u16string text;
  const Node* node = firstChild();
  while (node != nullptr) {
    if (node->IsTextNode()) {
      RefString data = node->nodeValue();
      for (uint32_t i = 0; i < data.Length(); ++i) text.push_back(data[i]);
    }
    // A script element's text is not the option's.
    bool skip = node->IsElementNode() &&
                static_cast<const Element*>(node)->localName().string().EqualsCString("script");
    const Node* next = skip ? nullptr : node->firstChild();
    if (next == nullptr) {
      const Node* up = node;
      while (up != nullptr && up != this && up->nextSibling() == nullptr) up = up->parentNode();
      next = (up == nullptr || up == this) ? nullptr : up->nextSibling();
    }
    node = next;
  }
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

RefString OptionElement::Value() const {
  RefString value = GetStoredAttribute(GetFormNames().value_attr);
  if (!value.IsNull()) return value;
  return Text();
}

RefString OptionElement::Label() const {
  RefString label = GetStoredAttribute(GetSelectNames().label_attr);
  if (!label.IsNull()) return label;
  return Text();
}

RefString OptionElement::DisplayLabel() const {
  RefString label;
  if (document() == nullptr || !document()->InQuirksMode()) {
    label = GetStoredAttribute(GetSelectNames().label_attr);
  }
  if (label.IsEmpty()) label = CollectText();
  RefString result = StripAndSimplifyHtmlWhiteSpace(label);
  if (result.IsNull()) MakeRefString(&result, "");
  return result;
}

RefString OptionElement::DisplayLabelIndented() const {
  RefString label = DisplayLabel();
  if (!IsOptionGroup(parentNode())) return label;
  std::u16string text = u"    ";
  for (uint32_t i = 0; i < label.Length(); ++i) text.push_back(label[i]);
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

void OptionElement::SetSelected(bool selected) {
  if (selected_ == selected) return;
  SetSelectedState(selected);
  if (SelectElement* select = OwnerSelectElement()) {
    select->OptionSelectionStateChanged(this, selected);
  }
}

void OptionElement::SetSelectedState(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  SchedulePseudoStateInvalidation(*this, kCheckedPseudoState);
  SelectElement* select = OwnerSelectElement();
  if (select == nullptr) return;
  select->InvalidateSelectedOptions();
  Document* document = this->document();
  NodeObserverCache* cache = document != nullptr ? document->ExistingNodeObserverCache() : nullptr;
  if (cache != nullptr && (select->GetLayoutNode() == nullptr || !select->UsesMenuList())) {
    cache->OptionStateChanged(this);
    cache->SelectedChildrenChanged(select);
  }
}

bool OptionElement::DefaultSelected() const {
  return !GetStoredAttribute(GetSelectNames().selected_attr).IsNull();
}

bool OptionElement::MatchesDefaultPseudoClass() const { return DefaultSelected(); }

bool OptionElement::HasOwnDisabledAttribute() const {
  return !GetStoredAttribute(GetFormNames().disabled_attr).IsNull();
}

bool OptionElement::IsDisabled() const {
  if (HasOwnDisabledAttribute()) return true;
  Node* parent = parentNode();
  return IsOptionGroup(parent) && parent->IsDisabledFormControl();
}

RefString OptionElement::OwnerValidationMessage() const {
  SelectElement* select = OwnerSelectElement();
  if (select == nullptr) return RefString();
  return select->ValidationMessageUnlessNoValidate();
}

bool OptionElement::IsSpatiallyFocused() const {
  SelectElement* select = OwnerSelectElement();
  if (select == nullptr || select->document() == nullptr ||
      select->document()->focused_element() != select) {
    return false;
  }
  return select->SpatialNavigationFocusedOption() == this;
}

bool OptionElement::SupportsFocus() const {
  SelectElement* select = OwnerSelectElement();
  if (select != nullptr && select->UsesMenuList()) return false;
  return HtmlElement::SupportsFocus();
}

bool OptionElement::IsDisplayNone() const {
  // Note: a menu list shows its options through its label and popup, never as boxes, so no one
  // keeps their style; it is resolved when asked, while the document's style is current (the
  // key handlers bring it up to date first).
  if (GetLayoutNode() != nullptr) return false;
  if (DisplayKind(*this) == kDisplayNoneKind) return true;
  Node* parent = parentNode();
  if (!IsOptionGroup(parent)) return false;
  return DisplayKind(*static_cast<Element*>(parent)) == kDisplayNoneKind;
}

void OptionElement::RefreshDisplayLabel() {
  if (ShadowRoot* root = FirstShadowRoot()) root->SetTextContent(DisplayLabel());
}

void OptionElement::AccessKeyAction(bool) {
  if (SelectElement* select = OwnerSelectElement()) select->AccessKeySelectOption(this);
}

void OptionElement::OnAttributeChanged(const AttributeChange& change) {
  const FormNames& form_names = GetFormNames();
  const SelectNames& names = GetSelectNames();
  if (change.name == form_names.value_attr) {
    // FIXME: the data list's option-change notice comes with the data list element.
    return;
  }
  if (change.name == form_names.disabled_attr) {
    if (change.old_value.IsNull() != change.new_value.IsNull()) {
      SchedulePseudoStateInvalidation(*this, kDisabledPseudoState);
      SchedulePseudoStateInvalidation(*this, kEnabledPseudoState);
      if (LayoutNode* box = GetLayoutNode()) {
        DomServices::Current().layout->InvalidateControlState(box);
      }
    }
    return;
  }
  if (change.name == names.selected_attr) {
    // Once the user or a script chose, the attribute no longer moves the selectedness.
    if (change.old_value.IsNull() != change.new_value.IsNull() && !dirty_) {
      SetSelected(!change.new_value.IsNull());
    }
    SchedulePseudoStateInvalidation(*this, kDefaultPseudoState);
    return;
  }
  if (change.name == names.label_attr) {
    RefreshDisplayLabel();
    if (SelectElement* select = OwnerSelectElement()) select->OptionElementChildrenChanged(*this);
    return;
  }
  HtmlElement::OnAttributeChanged(change);
}

void OptionElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  if (NearestDataListAncestor(*this) == nullptr) {
    if (SelectElement* select = OwnerSelectElement()) select->OptionElementChildrenChanged(*this);
  }
  RefreshDisplayLabel();
  HtmlElement::ChildrenChanged(change);
}

int32_t OptionElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  SelectElement* select = OwnerSelectElement();
  if (select != nullptr &&
      (insertion_point == select ||
       (IsOptionGroup(insertion_point) && insertion_point->parentNode() == select))) {
    select->OptionInserted(this, selected_);
  }
  return result;
}

void OptionElement::RemovedFrom(ParentNode* insertion_point) {
  if (SelectElement* select = ToSelectElement(insertion_point)) {
    // Still under a parent that is not a group: the option left with an ancestor of its own, not
    // from the select's list.
    Node* parent = parentNode();
    if (parent == nullptr || IsOptionGroup(parent)) select->OptionRemoved(this);
  } else if (IsOptionGroup(insertion_point)) {
    if (SelectElement* owner = ToSelectElement(insertion_point->parentNode())) {
      owner->OptionRemoved(this);
    }
  }
  HtmlElement::RemovedFrom(insertion_point);
}

Element* OptionElement::CreateBareClone() {
  if (document() == nullptr) return MakeNode<OptionElement>(document());
  return Create(*document());
}

void OptionElement::CopyNonAttributeState(Element* source) {
  auto* option = dynamic_cast<OptionElement*>(source);
  if (option == nullptr) return;
  selected_ = option->selected_;
  dirty_ = option->dirty_;
  RefreshDisplayLabel();
}

}  // namespace engine
