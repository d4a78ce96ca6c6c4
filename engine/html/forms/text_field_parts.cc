#include "engine/html/forms/text_field_parts.h"

#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/ref_string.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/shadow_part_names.h"

namespace engine {
namespace {

template <typename Part>
Part* MakePart(Document& document, const InternedString& id) {
  auto* part = MakeNode<Part>(&document);
  part->SetAttribute(GetFormNames().id_attr, id.string());
  return part;
}

// The host as a form control that can be written to: enabled and without `readonly`.
FormControlElement* WritableControlHost(const Node& part) {
  auto* control = dynamic_cast<FormControlElement*>(ShadowPartHost(part));
  if (control == nullptr || control->IsDisabledFormControl() || control->IsReadOnly()) {
    return nullptr;
  }
  return control;
}

}  // namespace

Element* ShadowPartHost(const Node& part) {
  if (part.ContainingShadowRoot() == nullptr) return nullptr;
  return part.OwnerShadowHost();
}

TextFieldContainerElement* TextFieldContainerElement::Create(Document& document) {
  return MakePart<TextFieldContainerElement>(document, GetShadowPartNames().text_field_container);
}

TextFieldContainerElement::TextFieldContainerElement(Document* document)
    : HtmlElement(GetFormNames().div_tag, document) {}

TextFieldScrollerElement* TextFieldScrollerElement::Create(Document& document) {
  return MakePart<TextFieldScrollerElement>(document, GetShadowPartNames().editing_view_port);
}

TextFieldScrollerElement::TextFieldScrollerElement(Document* document)
    : HtmlElement(GetFormNames().div_tag, document) {
  SetFlag(kNodeHasOwnStyleHooks);
}

ComputedStyle* TextFieldScrollerElement::CustomStyleForLayout() {
  // The ordinary style inherits the host's font and colour through the container; the view port
  // then always lays out as a growing block that may shrink to nothing, and is never edited
  // itself (the inner editor below it is).
  DomStyleHooks* hooks = DomServices::Current().style;
  ComputedStyle* resolved = hooks->ResolveStyleFor(*this, ParentComputedStyle());
  if (resolved == nullptr) return nullptr;
  // Note: the resolver may hand out a style it shares; the settings go on a copy of our own.
  ComputedStyle* style = ComputedStyle::CreateCopy(*resolved);
  hooks->ReleaseStyle(resolved);
  ApplyViewPortStyle(style);
  return style;
}

void ApplyViewPortStyle(ComputedStyle* style) {
  if (style->extra().flex->grow != 1.0f)
    runtime_base::FlexData::MutableAccess(&style->MutableExtra()->flex)->grow = 1;
  const runtime_base::Length& min_width = style->size().min_width;
  if (!min_width.IsFixed() || min_width.Value() != 0) {
    style->MutableSize()->min_width = runtime_base::Length::Fixed(0);
  }
  SetDisplayKind(style, kDisplayBlock);
  if (const KeywordField* user_modify = KeywordFieldFor(kPropertyWebkitUserModify)) {
    WriteKeywordField(*user_modify, style, 0);
  }
  SetStyleFlag(style, kUniqueStyleFlag, true);
}

TextFieldEditorElement* TextFieldEditorElement::Create(Document& document) {
  return MakePart<TextFieldEditorElement>(document, GetShadowPartNames().inner_editor);
}

TextFieldEditorElement::TextFieldEditorElement(Document* document)
    : HtmlElement(GetFormNames().div_tag, document) {
  SetFlag(kNodeHasOwnStyleHooks);
}

ComputedStyle* TextFieldEditorElement::CustomStyleForLayout() {
  DomStyleHooks* hooks = DomServices::Current().style;
  ComputedStyle* resolved = hooks->ResolveStyleFor(*this, ParentComputedStyle());
  Element* host = ShadowPartHost(*this);
  // Outside a text control the editor is an ordinary div.
  if (resolved == nullptr || host == nullptr || !host->IsTextControl()) return resolved;
  ComputedStyle* style = ComputedStyle::CreateCopy(*resolved);
  hooks->ReleaseStyle(resolved);
  auto* control = dynamic_cast<FormControlElement*>(host);
  const bool writable =
      control != nullptr && !control->IsDisabledFormControl() && !control->IsReadOnly();
  // A text area's lines wrap as its own style says, one under the other.
  if (host->HasHtmlTagName(InternedString("textarea"))) {
    ApplyMultiLineInnerEditorStyle(style, writable);
  } else {
    ApplyInnerEditorStyle(style, writable);
  }
  return style;
}

namespace {

// The stored values of the user-modify field.
constexpr uint32_t kUserModifyReadOnly = 0;
constexpr uint32_t kUserModifyPlainText = 2;

void SetKeyword(ComputedStyle* style, int32_t property, int32_t keyword) {
  const KeywordField* field = KeywordFieldFor(property);
  uint32_t stored = 0;
  if (field != nullptr && field->StoredValueOf(keyword, &stored)) {
    WriteKeywordField(*field, style, stored);
  }
}

void SetWhiteSpace(ComputedStyle* style, int32_t keyword) {
  SetKeyword(style, kPropertyWhiteSpace, keyword);
}

}  // namespace

void ApplyInnerEditorStyle(ComputedStyle* style, bool writable) {
  SetDisplayKind(style, kDisplayBlock);
  if (const KeywordField* user_modify = KeywordFieldFor(kPropertyWebkitUserModify)) {
    WriteKeywordField(*user_modify, style, writable ? kUserModifyPlainText : kUserModifyReadOnly);
  }
  // A single-line field never wraps its text, and clips what runs past its edge (the editor
  // scrolls it along the line); editing then keeps its spaces.
  SetWhiteSpace(style, kKeywordNowrap);
  SetKeyword(style, kPropertyOverflowX, kKeywordHidden);
  SetKeyword(style, kPropertyOverflowY, kKeywordHidden);
  AdjustStyleForEditing(style);
  SetStyleFlag(style, kUniqueStyleFlag, true);
}

void ApplyMultiLineInnerEditorStyle(ComputedStyle* style, bool writable) {
  SetDisplayKind(style, kDisplayBlock);
  if (const KeywordField* user_modify = KeywordFieldFor(kPropertyWebkitUserModify)) {
    WriteKeywordField(*user_modify, style, writable ? kUserModifyPlainText : kUserModifyReadOnly);
  }
  AdjustStyleForEditing(style);
  SetStyleFlag(style, kUniqueStyleFlag, true);
}

void AdjustStyleForEditing(ComputedStyle* style) {
  const KeywordField* user_modify = KeywordFieldFor(kPropertyWebkitUserModify);
  if (user_modify == nullptr || ReadKeywordField(*user_modify, *style) != kUserModifyPlainText) {
    return;
  }
  // Collapsed spaces could not be edited: the same wrapping, every space kept.
  const KeywordField* white_space = KeywordFieldFor(kPropertyWhiteSpace);
  if (white_space == nullptr) return;
  switch (white_space->KeywordOf(ReadKeywordField(*white_space, *style))) {
    case kKeywordNormal:
    case kKeywordPreLine:
      SetWhiteSpace(style, kKeywordPreWrap);
      break;
    case kKeywordNowrap:
    case kKeywordWebkitNowrap:
      SetWhiteSpace(style, kKeywordPre);
      break;
    default:
      break;
  }
}

void TextFieldEditorElement::DefaultEventHandler(Event* event) {
  // Step 1: editing events go to the host first.
  const FormNames& names = GetFormNames();
  if (event->interned_type() == names.before_text_inserted_event ||
      event->interned_type() == names.editable_content_changed_event) {
    if (Element* host = ShadowPartHost(*this)) host->DefaultEventHandler(event);
  }
  // Step 2: a keypress may activate on Enter or Space (ActivateOnEnterOrSpace, which leaves
  // the keys of an editable editor to editing); then the handling by type.
  if (event->HasFlag(kEventDefaultHandled)) return;
  HtmlElement::DefaultEventHandler(event);
}

SearchClearButtonElement* SearchClearButtonElement::Create(Document& document) {
  auto* button = MakePart<SearchClearButtonElement>(document, GetShadowPartNames().clear_button);
  RefString part;
  MakeRefString(&part, "search-clear-button");
  button->SetAttribute(GetFormNames().part_attr, part);
  return button;
}

SearchClearButtonElement::SearchClearButtonElement(Document* document)
    : HtmlElement(GetFormNames().div_tag, document) {}

void SearchClearButtonElement::DefaultEventHandler(Event* event) {
  // Step 1: a primary-button click empties an enabled, writable host.
  FormControlElement* control = WritableControlHost(*this);
  bool primary_click = event->interned_type() == GetFormNames().click_event &&
                       event->IsMouseEvent() && static_cast<MouseEvent*>(event)->button() == 0;
  if (control != nullptr && primary_click) {
    RefString empty;
    MakeRefString(&empty, "");
    auto* input = dynamic_cast<InputElement*>(control);
    if (input != nullptr) input->SetValue(empty, ValueChangeEventBehavior::kChange);
    control->SetAutofilled(false);
    if (input != nullptr) input->behavior()->SearchValueCleared();
    event->SetFlag(kEventDefaultHandled);
  }
  // Step 2.
  if (!event->HasFlag(kEventDefaultHandled)) HtmlElement::DefaultEventHandler(event);
}

bool SearchClearButtonElement::RespondsToClicks() const {
  if (WritableControlHost(*this) != nullptr) return true;
  return WillRespondToMouseClickEvents();
}

bool PartNeedsLayout(bool host_has_box, bool host_has_appearance, int32_t part_display) {
  if (!host_has_box || host_has_appearance) return false;
  return part_display != static_cast<int32_t>(kDisplayContents) &&
         part_display != static_cast<int32_t>(kDisplayNone);
}

bool AppearanceDrivenPartNeedsLayout(const Element& part, const ComputedStyle* part_style) {
  Element* host = ShadowPartHost(part);
  DomStyleHooks* style = DomServices::Current().style;
  bool host_has_box = host != nullptr && host->GetLayoutNode() != nullptr;
  const ComputedStyle* host_style = host_has_box ? host->CurrentComputedStyle() : nullptr;
  bool host_has_appearance = host_style != nullptr && style->StyleHasAppearance(host_style);
  int32_t display =
      part_style != nullptr ? style->DisplayOf(part_style) : static_cast<int32_t>(kDisplayNone);
  return PartNeedsLayout(host_has_box, host_has_appearance, display);
}

}  // namespace engine
