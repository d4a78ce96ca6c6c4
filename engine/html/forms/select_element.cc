// SelectElement: construction, the shadow parts it draws with, the list items, the size and
// multiple attributes that choose the presentation, and the focus, parsing and layout hooks.

#include "engine/html/forms/select_element.h"

#include <functional>

#include <stdio.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/option_group_element.h"
#include "engine/html/forms/select_collections.h"
#include "engine/html/forms/select_names.h"
#include "engine/html/forms/select_popup.h"
#include "engine/html/forms/select_popup_updater.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/text/text_case_transform.h"

namespace engine {
namespace {

// The insertion point's selector: the three list-item tags.
inline constexpr char kListItemsSelector[] = "option,optgroup,hr";
// Rows a list box without a size shows.
inline constexpr uint32_t kDefaultListBoxRows = 4;
// A list-box row's height, in ems of the select's font.
inline constexpr double kListBoxRowEms = 1.25;
// Why the menu list's box lays out again when its items change.
inline constexpr char kListChangedReason[] = "select's items changed";
inline constexpr int32_t kActiveLifecycleFirst = 2;
inline constexpr int32_t kActiveLifecycleLast = 18;

RefString MakeText(const std::string& text) {
  RefString value;
  MakeRefStringFromUtf8(&value, text.data(), text.size());
  return value;
}

void SetAttributeIfChanged(Element* element, QualifiedName* name, const RefString& value) {
  if (element->GetStoredAttribute(name) == value) return;
  element->SetAttribute(name, value);
}

bool IsHtmlTagElement(const Node* node, const InternedString& tag) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(tag);
}

// The integer the size attribute's text starts with (leading white space and a sign allowed),
// 0 when it starts with none; clamped to the 32-bit range.
int64_t ParseSizeText(const RefString& text) {
  uint32_t i = 0;
  while (i < text.Length() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.Length() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.Length() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  value = negative ? -value : value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return value;
}

}  // namespace

SelectElement* ToSelectElement(Node* node) { return dynamic_cast<SelectElement*>(node); }

SelectElement* SelectElement::Create(Document& document) {
  auto* select = MakeNode<SelectElement>(&document);
  select->BuildShadowTree();
  return select;
}

SelectElement::SelectElement(Document* document)
    : StatefulFormControlElement(GetSelectNames().select_tag, document) {
  SetFlag(kNodeHasOwnStyleHooks);
}

SelectElement::~SelectElement() = default;

void SelectElement::Trace(GcTracer* tracer) const {
  for (HtmlElement* item : list_items_) tracer->TraceMember(item);
  tracer->TraceMember(last_on_change_option_);
  tracer->TraceMember(active_selection_anchor_);
  tracer->TraceMember(active_selection_end_);
  tracer->TraceMember(option_to_scroll_to_);
  tracer->TraceMember(suggested_option_);
  tracer->TraceMember(popup_updater_);
  tracer->TraceMember(popup_);
  tracer->TraceMember(options_);
  tracer->TraceMember(selected_options_);
  tracer->TraceMember(label_);
  tracer->TraceMember(list_part_);
  StatefulFormControlElement::Trace(tracer);
}

Element* SelectElement::CreateBareClone() {
  if (document() == nullptr) return MakeNode<SelectElement>(document());
  return Create(*document());
}

void SelectElement::CopyNonAttributeState(Element* source) {
  if (dynamic_cast<SelectElement*>(source) == nullptr) return;
  RefString size = GetStoredAttribute(GetSelectNames().size_attr);
  int64_t parsed = size.IsNull() ? 0 : ParseSizeText(size);
  size_ = parsed < 0 ? 0 : static_cast<uint32_t>(parsed);
  multiple_ = !GetStoredAttribute(GetFormNames().multiple_attr).IsNull();
  UpdateFromElement();
}

void SelectElement::BuildShadowTree() {
  Document* document = this->document();
  if (document == nullptr) return;
  ShadowRoot* root = EnsureBuiltInShadowRoot();
  const SelectNames& names = GetSelectNames();
  // Errors of these appends (none are expected) are dropped.
  BindingErrorState errors;
  label_ = DivElement::Create(*document);
  root->AppendChild(label_, &errors);
  list_part_ = DivElement::Create(*document);
  ContentElement* point = ContentElement::Create(*document, names.content_tag);
  point->SetAttribute(names.select_attr, MakeText(kListItemsSelector));
  list_part_->AppendChild(point, &errors);
  root->AppendChild(list_part_, &errors);
  UpdateFromElement();
}

void SelectElement::UpdateFromElement() {
  if (label_ == nullptr || list_part_ == nullptr) return;
  QualifiedName* style = GetSelectNames().style_attr;
  if (!UsesMenuList()) {
    SetAttributeIfChanged(label_, style, MakeText("display: none"));
    // FIXME: a list box is as wide as its line until inline blocks size to their block
    // children.
    uint32_t rows = size_ >= 1 ? size_ : kDefaultListBoxRows;
    if (rows > 1000) rows = 1000;
    char text[96];
    snprintf(text, sizeof(text),
             "display: block; overflow: hidden; line-height: %gem; height: %gem", kListBoxRowEms,
             rows * kListBoxRowEms);
    SetAttributeIfChanged(list_part_, style, MakeText(text));
    return;
  }
  SetAttributeIfChanged(list_part_, style, MakeText("display: none"));
  // The label is inline, so that the select's box is as wide as its text.
  SetAttributeIfChanged(label_, style, MakeText("display: inline; white-space: pre"));
  // The chosen option's label; a no-break space keeps the line when there is none.
  OptionElement* selected = SelectedOption();
  RefString label = selected != nullptr ? selected->DisplayLabel() : RefString();
  if (label.IsEmpty()) {
    const char16_t no_break_space = 0xA0;
    label = MakeRefString16(&no_break_space, 1);
  }
  if (!(label_->TextContent() == label)) label_->SetTextContent(label);
}

// List items. -------------------------------------------------------------------------------------

const std::vector<HtmlElement*>& SelectElement::ListItems() const {
  if (should_recalc_list_items_) RecalcListItems();
  return list_items_;
}

bool SelectElement::WalkListItemsInTree(const std::function<bool(HtmlElement*)>& visit) const {
  const SelectNames& names = GetSelectNames();
  uint32_t seen = 0;
  Node* node = firstChild();
  while (node != nullptr) {
    bool descend = false;
    HtmlElement* item = nullptr;
    if (IsHtmlTagElement(node, names.optgroup) && node->parentNode() == this) {
      item = static_cast<HtmlElement*>(node);
      descend = true;
    } else if (IsHtmlTagElement(node, names.option) || IsHtmlTagElement(node, names.hr)) {
      item = static_cast<HtmlElement*>(node);
    }
    if (item != nullptr) {
      if (visit(item)) return true;
      if (++seen >= kMaxListItems) return false;
    }
    // Only option groups are walked into; everything else is passed with its subtree.
    Node* next = descend ? node->firstChild() : nullptr;
    if (next == nullptr) {
      const Node* up = node;
      while (up != this && up->nextSibling() == nullptr) up = up->parentNode();
      next = up == this ? nullptr : up->nextSibling();
    }
    node = next;
  }
  return false;
}

void SelectElement::RecalcListItems() const {
  list_items_.clear();
  should_recalc_list_items_ = false;
  WalkListItemsInTree([this](HtmlElement* item) {
    list_items_.push_back(item);
    return false;
  });
}

bool SelectElement::VisitOptionsInOrder(const std::function<bool(OptionElement*)>& visit) const {
  auto visit_item = [&visit](HtmlElement* item) {
    OptionElement* option = ToOptionElement(item);
    return option != nullptr && visit(option);
  };
  // Note: a stale list is not rebuilt for a visit that may stop early (a removal asks for the
  // first selected or enabled option): removing options one by one from the front then costs a
  // step each, not a rebuild of the whole list each.
  if (should_recalc_list_items_) return WalkListItemsInTree(visit_item);
  // By index: a visit that leads to a rebuild (an observer reading the list) must not leave an
  // iterator dangling.
  for (size_t i = 0; i < list_items_.size(); ++i) {
    if (visit_item(list_items_[i])) return true;
  }
  return false;
}

void SelectElement::SetRecalcListItems() {
  should_recalc_list_items_ = true;
  ListItemsChanged(/*update_label=*/true);
}

bool SelectElement::AppendListItemIfLast(HtmlElement* item) {
  if (should_recalc_list_items_ || list_items_.size() >= kMaxListItems) return false;
  // The item is the last in list order when nothing follows it in the select, or in its group
  // (the last list item kept) when nothing follows the group: every other item is then kept
  // before it.
  if (item->nextSibling() != nullptr) return false;
  Node* parent = item->parentNode();
  if (parent != this) {
    if (parent == nullptr || parent->parentNode() != this || parent->nextSibling() != nullptr ||
        list_items_.empty() || list_items_.back() != parent) {
      return false;
    }
  }
  list_items_.push_back(item);
  ListItemsChanged(/*update_label=*/true);
  return true;
}

void SelectElement::ListItemsChanged(bool update_label) {
  if (update_label) UpdateListOnLayoutObject();
  if (!IsConnected()) InvalidateSelectedOptions();
  Document* document = this->document();
  if (NodeObserverCache* cache =
          document != nullptr ? document->ExistingNodeObserverCache() : nullptr) {
    cache->ListChildrenChanged(this);
  }
}

void SelectElement::UpdateListOnLayoutObject() {
  // The menu list's width follows its longest item: its box is laid out again and its preferred
  // widths are measured anew; the label part takes the selected text.
  if (GetLayoutNode() == nullptr || !UsesMenuList()) return;
  DomServices::Current().layout->MarkForLayoutWithReason(GetLayoutNode(), kListChangedReason);
  UpdateFromElement();
}

ElementCollection* SelectElement::OptionsCollection() {
  if (options_ == nullptr) {
    options_ =
        static_cast<ElementCollection*>(EnsureCachedCollectionOfType(kSelectOptionsCollection));
  }
  return options_;
}

ElementCollection* SelectElement::SelectedOptionsCollection() {
  if (selected_options_ == nullptr) {
    selected_options_ =
        static_cast<ElementCollection*>(EnsureCachedCollectionOfType(kSelectedOptionsCollection));
  }
  return selected_options_;
}

void SelectElement::InvalidateSelectedOptions() {
  if (auto* list = dynamic_cast<engine::SelectedOptionsCollection*>(selected_options_)) {
    list->Invalidate();
  }
}

std::vector<OptionElement*> SelectElement::Options() const {
  std::vector<OptionElement*> options;
  for (HtmlElement* item : ListItems()) {
    if (OptionElement* option = ToOptionElement(item)) options.push_back(option);
  }
  return options;
}

uint32_t SelectElement::OptionCount() const { return static_cast<uint32_t>(Options().size()); }

OptionElement* SelectElement::ItemAtOptionIndex(int32_t index) const {
  if (index < 0) return nullptr;
  int32_t seen = 0;
  for (HtmlElement* item : ListItems()) {
    OptionElement* option = ToOptionElement(item);
    if (option == nullptr) continue;
    if (seen++ == index) return option;
  }
  return nullptr;
}

InternedString SelectElement::FormControlType() const {
  static const InternedString* const kMultiple = new InternedString("select-multiple");
  static const InternedString* const kSingle = new InternedString("select-one");
  return multiple_ ? *kMultiple : *kSingle;
}

bool SelectElement::UsesMenuList() const { return !multiple_ && size_ <= 1; }

bool SelectElement::HasListBox() const { return GetLayoutNode() != nullptr && !UsesMenuList(); }

RefString SelectElement::ItemText(const Element& item) const {
  RefString label;
  if (item.HasHtmlTagName(GetSelectNames().optgroup)) {
    label = StripAndSimplifyHtmlWhiteSpace(item.GetStoredAttribute(GetSelectNames().label_attr));
  } else if (const OptionElement* option = ToOptionElement(&item)) {
    label = option->DisplayLabelIndented();
  } else {
    return RefString();
  }
  // The items show in the select's own text-transform; type-ahead matches what they show.
  const ComputedStyle* style = CurrentComputedStyle();
  if (style == nullptr || label.IsNull()) return label;
  const uint32_t transform = style->Bits(2, 21, 2);
  if (transform == runtime_base::kTextTransformNone) return label;
  std::u16string units;
  units.reserve(label.Length());
  for (uint32_t i = 0; i < label.Length(); ++i) units.push_back(label[i]);
  std::u16string shown = runtime_base::TransformTextCase(units, transform);
  return MakeRefString16(shown.data(), static_cast<uint32_t>(shown.size()));
}

bool SelectElement::ItemIsDisplayNone(const Element& item) const {
  if (const OptionElement* option = ToOptionElement(&item)) return option->IsDisplayNone();
  ComputedStyle* style = item.CurrentComputedStyle();
  if (style == nullptr) style = item.NonAttachedStyle();
  return style != nullptr && DomServices::Current().style->DisplayOf(style) == 22;
}

int32_t SelectElement::TypeAheadSource::OptionCount() const {
  return static_cast<int32_t>(select_->ListItems().size());
}

RefString SelectElement::TypeAheadSource::OptionTextAt(int32_t index) const {
  OptionElement* option = select_->OptionAtListIndex(index);
  if (option == nullptr || option->IsDisabled()) return RefString();
  return select_->ItemText(*option);
}

// Attributes. -------------------------------------------------------------------------------------

void SelectElement::OnAttributeChanged(const AttributeChange& change) {
  const SelectNames& names = GetSelectNames();
  if (change.name == names.size_attr) {
    ParseSizeAttribute(change);
    return;
  }
  if (change.name == GetFormNames().multiple_attr) {
    ParseMultipleAttribute(change);
    return;
  }
  // The autocomplete attribute is the saved-state machinery's; nothing here follows it.
  if (change.name == names.autocomplete_attr) return;
  StatefulFormControlElement::OnAttributeChanged(change);
}

void SelectElement::ParseSizeAttribute(const AttributeChange& change) {
  uint32_t old_size = size_;
  // Note: the attribute keeps the text it was given; only the parsed number is the size. A
  // negative number counts as no size (compared unsigned it would make a list box of billions of
  // rows).
  int64_t parsed = change.new_value.IsNull() ? 0 : ParseSizeText(change.new_value);
  size_ = parsed < 0 ? 0 : static_cast<uint32_t>(parsed);
  MarkValidityDirty();
  if (size_ == old_size) return;
  Document* document = this->document();
  if (IsConnected() && document != nullptr &&
      document->lifecycle_state() >= kActiveLifecycleFirst &&
      document->lifecycle_state() <= kActiveLifecycleLast) {
    DetachAndMarkForReattach();
  }
  UpdateFromElement();
  ResetToDefaultSelection(DefaultSelectionMode::kFull);
  if (!UsesMenuList()) SaveListboxActiveSelection();
}

void SelectElement::ParseMultipleAttribute(const AttributeChange& change) {
  OptionElement* old_selected = SelectedOption();
  bool old_multiple = multiple_;
  multiple_ = !change.new_value.IsNull();
  MarkValidityDirty();
  DetachAndMarkForReattach();
  UpdateFromElement();
  if (multiple_ == old_multiple) return;
  if (old_selected != nullptr) {
    SelectOption(old_selected, kDeselectOtherOptions);
  } else {
    ResetToDefaultSelection(DefaultSelectionMode::kFull);
  }
}

bool SelectElement::IsPresentationAttribute(const QualifiedName* name) const {
  // The form controls do not map align.
  if (name == GetSelectNames().align_attr) return false;
  return StatefulFormControlElement::IsPresentationAttribute(name);
}

bool SelectElement::IsDisabledFormControl() const {
  return StatefulFormControlElement::IsDisabledFormControl();
}

// Hooks. ------------------------------------------------------------------------------------------

void SelectElement::FinishParsingChildren() {
  StatefulFormControlElement::FinishParsingChildren();
  if (UsesMenuList()) return;
  ScrollToOption(SelectedOption());
  Document* document = this->document();
  if (NodeObserverCache* cache =
          document != nullptr ? document->ExistingNodeObserverCache() : nullptr) {
    cache->SelectedChildrenChanged(this);
  }
}

void SelectElement::DispatchFocusEvent(Element* related, int32_t focus_type,
                                       InputDeviceCapabilities* capabilities) {
  if (UsesMenuList()) SaveLastSelection();
  StatefulFormControlElement::DispatchFocusEvent(related, focus_type, capabilities);
}

void SelectElement::DispatchBlurEvent(Element* related, int32_t focus_type,
                                      InputDeviceCapabilities* capabilities) {
  // A search typed before the blur does not go on after the focus comes back.
  type_ahead_ = ListTypeSearch(&type_ahead_source_);
  last_type_ahead_time_ = 0;
  if (UsesMenuList()) MenuListOnChange();
  last_on_change_selection_.clear();
  if (popup_is_visible_) HidePopup();
  StatefulFormControlElement::DispatchBlurEvent(related, focus_type, capabilities);
}

void SelectElement::DidRecalcStyle(int32_t change) {
  StatefulFormControlElement::DidRecalcStyle(change);
  if (popup_is_visible_ && popup_ != nullptr) popup_->Update(kSelectPopupUpdateStyle);
}

void SelectElement::DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  StatefulFormControlElement::DetachLayoutNode(context, below);
  if (popup_ != nullptr) popup_->DisconnectClient();
  popup_is_visible_ = false;
  popup_ = nullptr;
  if (popup_updater_ != nullptr) popup_updater_->Dispose();
  popup_updater_ = nullptr;
}

void SelectElement::OptionElementChildrenChanged(const OptionElement& option) {
  MarkValidityDirty();
  if (option.Selected() && UsesMenuList()) UpdateFromElement();
  Document* document = this->document();
  if (NodeObserverCache* cache =
          document != nullptr ? document->ExistingNodeObserverCache() : nullptr) {
    cache->ListChildrenChanged(this);
  }
}

void SelectElement::NotifySelectionChanged() {
  // FIXME: the frame client's selection-changed notice of select controls comes with the page
  // client's form hooks; the assistive mirror hears the change meanwhile.
  Document* document = this->document();
  if (document == nullptr || document->lifecycle_state() < kActiveLifecycleFirst ||
      document->lifecycle_state() > kActiveLifecycleLast) {
    return;
  }
  if (NodeObserverCache* cache = document->ExistingNodeObserverCache()) {
    cache->SelectedChildrenChanged(this);
  }
}

}  // namespace engine
