/*
 * Holds the behaviour that text inputs and text areas share. The edited text lives in an inner
 * editor element inside the control's built-in shadow root; it is read back as a string and
 * rewritten only when it differs, with a trailing line break element added where the caret needs a
 * last line. A snapshot of the value from before the first user edit decides whether a change
 * event is due: it is taken once, dropped if the value returns to it, and consumed when the event
 * is sent or queued. Placeholder display, length limits and the submitted direction are worked out
 * from attributes on demand.
 */
#include "engine/html/forms/text_control_element.h"

#include <string>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/html/directionality.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/shadow_part_names.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

struct TextControlNames {
  QualifiedName* placeholder_attr;
  QualifiedName* autocapitalize_attr;
  InternedString none_keyword;
  InternedString off_keyword;
  InternedString characters_keyword;
  InternedString words_keyword;
  InternedString sentences_keyword;
  InternedString empty_keyword;
};

// Built on first use and never freed, so the references that Autocapitalize and
// DefaultAutocapitalize hand out stay valid until the process ends.
const TextControlNames& Names() {
  static const TextControlNames* const kNames = [] {
    auto* names = new TextControlNames();
    names->placeholder_attr = AttributeName("placeholder");
    names->autocapitalize_attr = AttributeName("autocapitalize");
    names->none_keyword = InternedString("none");
    names->off_keyword = InternedString("off");
    names->characters_keyword = InternedString("characters");
    names->words_keyword = InternedString("words");
    names->sentences_keyword = InternedString("sentences");
    names->empty_keyword = InternedString("");
    return names;
  }();
  return *kNames;
}

RefString Text16(const std::u16string& units) {
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

// The text is passed as a C string and so ends at its first NUL; Text16 passes a length and has no
// such limit.
RefString Text8(const std::string& text) {
  RefString out;
  MakeRefString(&out, text.c_str());
  return out;
}

// Whether white space of `style` keeps line breaks (pre, pre-wrap, pre-line).
bool StylePreservesNewlines(const ComputedStyle* style) {
  const KeywordField* field = KeywordFieldFor(kPropertyWhiteSpace);
  // Without a style the answer is yes, which makes AddPlaceholderBreakIfNeeded add its break
  // instead of leaving it out.
  if (style == nullptr || field == nullptr) return true;
  int32_t keyword = field->KeywordOf(ReadKeywordField(*field, *style));
  return keyword == kKeywordPre || keyword == kKeywordPreWrap || keyword == kKeywordPreLine;
}

bool IsLineBreakCharacter(char16_t c) { return c == u'\n' || c == u'\r'; }

// Accepts null, so callers can pass lastChild() or nextSibling() unchecked.
bool IsLineBreakElement(const Node* node) {
  return node != nullptr && node->IsHtmlElement() &&
         static_cast<const Element*>(node)->HasHtmlTagName(GetHtmlNames().br_tag->local_name());
}

// The part of `host`'s own shadow root whose id is `id`: found through the root's id map, and
// by a walk of the root while the map does not hold it (a tree outside any document).
HtmlElement* ShadowPartById(const Element& host, const InternedString& id) {
  ShadowRoot* root = host.FirstShadowRoot();
  if (root == nullptr) return nullptr;
  Element* found = root->GetElementById(id);
  if (found == nullptr) {
    const RefString& id_text = id.string();
    for (Node* node = root->firstChild(); node != nullptr;
         node = TreeTraversal::NextWithin(node, root)) {
      if (!node->IsElementNode()) continue;
      auto* element = static_cast<Element*>(node);
      if (element->GetStoredAttribute(GetFormNames().id_attr) == id_text) {
        found = element;
        break;
      }
    }
  }
  if (found == nullptr) return nullptr;
  // The check guards the static_cast below, which is valid only for an HTML element.
  KILN_CHECK(found->IsHtmlElement(), "a text control's shadow part is an HTML element");
  return static_cast<HtmlElement*>(found);
}

// The number written into a length attribute. The values are 32-bit, far below the magnitude at
// which exponent notation would start (1e21), so they are always written in decimal.
std::string Decimal(int64_t value) { return std::to_string(value); }

RefString NegativeLengthMessage(const char* name, int32_t value) {
  return Text8(NegativeValueMessage(name, value));
}

}  // namespace

const InternedString& InnerEditorShadowId() { return GetShadowPartNames().inner_editor; }
const InternedString& PlaceholderShadowId() { return GetShadowPartNames().placeholder; }

// Leads from a node inside a control's built-in shadow tree to the control. A node in a shadow
// tree made by script gives null. Being of the class is not enough: IsTextControl must hold as
// well.
TextControlElement* TextControlHostOf(const Node* node) {
  if (node == nullptr) return nullptr;
  ShadowRoot* root = node->ContainingShadowRoot();
  if (root == nullptr || root->kind() != kShadowRootBuiltIn) return nullptr;
  auto* control = dynamic_cast<TextControlElement*>(root->host());
  if (control == nullptr || !control->IsTextControl()) return nullptr;
  return control;
}

// Returns -1 for "no limit": the attribute is absent, does not start with a number, or is
// negative. Under the HTML integer rules "12px" gives 12, while "abc" and "-3" give -1. Zero is a
// real limit.
int32_t ReadLengthLimitAttribute(const Element& element, const QualifiedName* name) {
  RefString text = element.GetStoredAttribute(const_cast<QualifiedName*>(name));
  if (text.IsNull()) return -1;
  std::u16string units;
  // The parser takes a contiguous range of 16-bit units, so the text is copied out unit by unit
  // first.
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  int32_t value = 0;
  if (!ParseHtmlInteger(units.data(), units.data() + units.size(), &value) || value < 0) return -1;
  return value;
}

RefString IndexExceedsMinimumBoundMessage(const char* name, int64_t value, int64_t bound) {
  return Text8(CrossedLimitMessage(name, static_cast<double>(value), /*below=*/true, "minLength",
                                   static_cast<double>(bound)));
}

RefString IndexExceedsMaximumBoundMessage(int64_t value, int64_t bound) {
  return Text8(CrossedLimitMessage("minLength", static_cast<double>(value), /*below=*/false,
                                   "maxLength", static_cast<double>(bound)));
}

TextControlElement::TextControlElement(QualifiedName* tag, Document* document)
    : StatefulFormControlElement(tag, document) {
  // With a frame whose editing behaviour makes selections directional, they start forward.
  if (document != nullptr && document->frame() != nullptr &&
      editing_hooks::EditingBehaviorOf(*document) != 0) {
    cached_selection_direction_ = kSelectionHasForwardDirection;
  }
}

void TextControlElement::Trace(GcTracer* tracer) const {
  StatefulFormControlElement::Trace(tracer);
}

const InternedString& TextControlElement::DefaultAutocapitalize() const {
  return Names().empty_keyword;
}

HtmlElement* TextControlElement::InnerEditorElement() const {
  return ShadowPartById(*this, InnerEditorShadowId());
}

HtmlElement* TextControlElement::PlaceholderElement() const {
  return ShadowPartById(*this, PlaceholderShadowId());
}

// Joins the text of all nodes under the editor, nested ones included, and turns line break
// elements into line feeds. Without an editor or content the result is an empty string, not null.
RefString TextControlElement::InnerEditorValue() const {
  HtmlElement* editor = InnerEditorElement();
  RefString empty;
  MakeRefString(&empty, "");
  if (editor == nullptr || !IsTextControl()) return empty;
  Node* first = editor->firstChild();
  if (first == nullptr) return empty;
  // The common shapes share the text node's data: one text node, optionally followed by the
  // trailing line break that holds the caret; a lone line break is the empty value.
  if (first->IsTextNode()) {
    Node* next = first->nextSibling();
    if (next == nullptr || (IsLineBreakElement(next) && next->nextSibling() == nullptr))
      return static_cast<Text*>(first)->data();
  }
  if (IsLineBreakElement(first) && first->nextSibling() == nullptr) return empty;
  std::u16string out;
  for (Node* node = first; node != nullptr; node = TreeTraversal::NextWithin(node, editor)) {
    if (node->IsTextNode()) {
      const RefString& data = static_cast<Text*>(node)->data();
      for (uint32_t i = 0; i < data.Length(); ++i) out.push_back(data[i]);
    } else if (IsLineBreakElement(node) && node != editor->lastChild()) {
      // A line break that is the editor's last child only holds the caret and adds nothing: "a",
      // break, "b", break reads as "a\nb". A last break nested in another element still counts.
      out.push_back(u'\n');
    }
  }
  return Text16(out);
}

void TextControlElement::SetInnerEditorValue(const RefString& value) {
  // Controls that have a shadow root visible to script are left alone.
  if (!IsTextControl() || ShadowRootForScript() != nullptr) return;
  HtmlElement* editor = InnerEditorElement();
  if (editor == nullptr) return;
  // Compared before the editor is touched, because the old content is gone by the time the
  // observer is told below.
  bool changed = !(value == InnerEditorValue());
  // Leaving an equal value alone keeps the existing nodes, and with them anything that points into
  // them. An editor without children goes on even when the value is equal.
  if (!changed && editor->hasChildren()) return;
  BindingErrorState errors;
  if (IsLineBreakElement(editor->lastChild())) editor->RemoveChild(editor->lastChild(), &errors);
  if (value.IsEmpty()) {
    editor->RemoveChildren();
  } else {
    editor->ReplaceChildrenWithTextNode(value);
  }
  // No script waits for the outcome of this internal edit, so an error from RemoveChild is
  // dropped.
  errors.Clear();
  // Must follow the replacement, since it looks at the text node that is now last.
  AddPlaceholderBreakIfNeeded();
  // Observers hear only of real changes in a control that has layout. The cache is used if it
  // exists and is not created for this.
  if (changed && GetLayoutNode() != nullptr && document() != nullptr) {
    if (Document* top = document()->TopDocument()) {
      if (NodeObserverCache* cache = top->ExistingNodeObserverCache()) cache->ValueChanged(this);
    }
  }
}

LineBreakElement* TextControlElement::CreatePlaceholderBreak() const {
  return LineBreakElement::Create(*document());
}

// A line feed at the very end of the text opens no visible line by itself, so "a\n" gets a line
// break element after it for the caret to stand on. InnerEditorValue skips that element, and the
// value remains "a\n".
void TextControlElement::AddPlaceholderBreakIfNeeded() {
  HtmlElement* editor = InnerEditorElement();
  if (editor == nullptr || document() == nullptr) return;
  // A laid-out editor that folds line breaks shows no empty last line to hold.
  if (LayoutNode* box = editor->GetLayoutNode()) {
    // An editor without a layout box skips this test and may get the break.
    if (!StylePreservesNewlines(DomServices::Current().layout->StyleOfLayoutNode(box))) return;
  }
  Node* last = editor->lastChild();
  // If the break is already there, the last child is not text and nothing is added, so repeated
  // calls do not pile up breaks.
  if (last == nullptr || !last->IsTextNode()) return;
  const RefString& data = static_cast<Text*>(last)->data();
  if (data.IsEmpty() || !IsLineBreakCharacter(data[data.Length() - 1])) return;
  BindingErrorState errors;
  editor->AppendChild(CreatePlaceholderBreak(), &errors);
  errors.Clear();
}

// Line breaks are removed, not replaced by spaces: "a\r\nb" becomes "ab". A placeholder without
// any is returned as it is stored, without a copy.
RefString TextControlElement::StrippedPlaceholder() const {
  RefString placeholder = GetStoredAttribute(Names().placeholder_attr);
  bool has_break = false;
  for (uint32_t i = 0; i < placeholder.Length() && !has_break; ++i)
    has_break = IsLineBreakCharacter(placeholder[i]);
  if (!has_break) return placeholder;
  std::u16string out;
  for (uint32_t i = 0; i < placeholder.Length(); ++i) {
    if (!IsLineBreakCharacter(placeholder[i])) out.push_back(placeholder[i]);
  }
  return Text16(out);
}

// Needs an empty value, an empty suggested value and at least one character that is not a line
// break. A placeholder of "\n\n" stays hidden, while a single space counts as visible.
bool TextControlElement::PlaceholderShouldBeVisible() const {
  if (!SupportsPlaceholder() || !IsEmptyValue() || !IsEmptySuggestedValue()) return false;
  RefString placeholder = GetStoredAttribute(Names().placeholder_attr);
  for (uint32_t i = 0; i < placeholder.Length(); ++i) {
    if (!IsLineBreakCharacter(placeholder[i])) return true;
  }
  return false;
}

void TextControlElement::UpdatePlaceholderVisibility() {
  HtmlElement* placeholder = PlaceholderElement();
  // With no element to show or hide, the control gets a chance to update its placeholder text and
  // the rest is skipped.
  if (placeholder == nullptr) {
    UpdatePlaceholderText();
    return;
  }
  bool was_visible = IsPlaceholderVisible();
  bool visible = PlaceholderShouldBeVisible();
  // The new state is stored before the invalidation below, so that styles matched afterwards see
  // it.
  SetPlaceholderVisibility(visible);
  if (was_visible == visible) return;
  SchedulePseudoStateInvalidation(*this, kPlaceholderShownPseudoState);
  // Visibility is an inline display declaration marked important, so ordinary page rules for the
  // placeholder do not override it.
  RefString name, value, priority;
  MakeRefString(&name, "display");
  MakeRefString(&value, visible ? "block" : "none");
  MakeRefString(&priority, "important");
  PropertySet* style = placeholder->EnsureMutableInlineStyle();
  if (style == nullptr) return;
  if (DomServices::Current().style->SetDeclarationProperty(*placeholder, style, name, value,
                                                           priority)) {
    placeholder->InlineStyleChanged();
  }
}

// A null snapshot means that no edit is pending, so a null value is stored as an empty string.
// Only the first call counts: going from "a" to "ab" to "abc" leaves "a" in place.
void TextControlElement::SetValueBeforeFirstUserEditIfNotSet() {
  if (!value_before_first_user_edit_.IsNull()) return;
  RefString value = Value();
  if (value.IsNull()) MakeRefString(&value, "");
  value_before_first_user_edit_ = value;
}

// When editing ends up back at the snapshot, say "a" to "ab" to "a", the snapshot is dropped. No
// change event is then due, and the next edit starts a new one.
void TextControlElement::CheckIfValueWasReverted(const RefString& value) {
  if (value_before_first_user_edit_.IsNull()) return;
  RefString compared = value;
  if (compared.IsNull()) MakeRefString(&compared, "");
  if (compared == value_before_first_user_edit_) value_before_first_user_edit_ = RefString();
}

void TextControlElement::DispatchFormControlChangeEvent() {
  if (value_before_first_user_edit_.IsNull()) return;
  RefString value = Value();
  if (value.IsNull()) MakeRefString(&value, "");
  bool differs = !(value == value_before_first_user_edit_);
  // Cleared before the event goes out, because listeners may edit or blur the control. A nested
  // call then finds no pending edit and does not send the event twice.
  value_before_first_user_edit_ = RefString();
  if (!differs) return;
  Event* event = Event::CreateWithCurrentTime(GetFormNames().change_event.string(), true, false);
  event->SetTrusted();
  DispatchEventOrQueue(this, event->CreateDispatchRecord());
}

// Makes the same comparison as DispatchFormControlChangeEvent, but the event waits in the
// document's animation frame queue. The snapshot is used up even when there is no document to
// queue it on.
void TextControlElement::EnqueueChangeEvent() {
  bool differs = false;
  if (!value_before_first_user_edit_.IsNull()) {
    RefString value = Value();
    if (value.IsNull()) MakeRefString(&value, "");
    differs = !(value == value_before_first_user_edit_);
  }
  value_before_first_user_edit_ = RefString();
  if (!differs || document() == nullptr) return;
  Event* event = Event::CreateWithCurrentTime(GetFormNames().change_event.string(), true, false);
  // The queue is given only the event, so the target has to be set beforehand.
  event->SetTarget(this);
  document()->EnsureAnimationFrameQueue()->EnqueueEvent(event);
}

void TextControlElement::SetFocusedState(bool received, int32_t focus_type) {
  // The base class records the new focus state first, so change listeners run by the next line
  // already see the control as unfocused.
  StatefulFormControlElement::SetFocusedState(received, focus_type);
  if (!received) DispatchFormControlChangeEvent();
}

void TextControlElement::DispatchFocusEvent(Element* related, int32_t focus_type,
                                            InputDeviceCapabilities* capabilities) {
  // Placeholder and control-specific handling come before the base class dispatches the event, so
  // focus listeners find the control up to date. DispatchBlurEvent keeps the same order.
  if (SupportsPlaceholder()) UpdatePlaceholderVisibility();
  HandleFocusEvent(related, focus_type);
  StatefulFormControlElement::DispatchFocusEvent(related, focus_type, capabilities);
}

void TextControlElement::DispatchBlurEvent(Element* related, int32_t focus_type,
                                           InputDeviceCapabilities* capabilities) {
  if (SupportsPlaceholder()) UpdatePlaceholderVisibility();
  HandleBlurEvent();
  StatefulFormControlElement::DispatchBlurEvent(related, focus_type, capabilities);
}

void TextControlElement::DefaultEventHandler(Event* event) {
  if (event->interned_type() == GetFormNames().editable_content_changed_event &&
      GetLayoutNode() != nullptr) {
    // Set before SubtreeHasChanged, so that code run from there already knows the text came from
    // the user.
    last_change_was_user_edit_ = true;
    // The selection is cached only while the control has focus.
    if (FocusStateFlag()) CacheComputedSelection();
    SubtreeHasChanged();
    // The event is fully handled here and does not reach the base class. Without a layout node it
    // goes to the base class instead.
    return;
  }
  StatefulFormControlElement::DefaultEventHandler(event);
}

void TextControlElement::OnAttributeChanged(const AttributeChange& change) {
  if (change.name == Names().autocapitalize_attr) {
    if (document() != nullptr) document()->CountFeatureUse(kAutocapitalizeAttributeFeature);
  } else if (change.name == Names().placeholder_attr) {
    // The text is updated before the visibility, which then applies to the placeholder element as
    // it stands after that update.
    UpdatePlaceholderText();
    UpdatePlaceholderVisibility();
    if (document() != nullptr) document()->CountFeatureUse(kPlaceholderAttributeFeature);
  }
  // The element base keeps what every attribute derives (attribute selectors among them).
  StatefulFormControlElement::OnAttributeChanged(change);
}

// A copy keeps whether its text was last changed by the user. Validity is marked dirty last, since
// an answer computed before the state was copied could be stale.
void TextControlElement::CopyNonAttributeState(Element* source) {
  if (auto* control = dynamic_cast<TextControlElement*>(source))
    last_change_was_user_edit_ = control->last_change_was_user_edit_;
  StatefulFormControlElement::CopyNonAttributeState(source);
  MarkValidityDirty();
}

int32_t TextControlElement::maxLength() const {
  return ReadLengthLimitAttribute(*this, GetFormNames().maxlength_attr);
}

int32_t TextControlElement::minLength() const {
  return ReadLengthLimitAttribute(*this, GetFormNames().minlength_attr);
}

void TextControlElement::SetMaxLength(int32_t value, BindingErrorState* errors) {
  if (value < 0) {
    errors->ThrowDomException(kIndexSizeError, NegativeLengthMessage("maxLength", value));
    return;
  }
  int32_t min = minLength();
  // Equal limits are allowed: with minlength 5, setting 5 is stored and setting 3 raises
  // IndexSizeError.
  if (min != -1 && value < min) {
    errors->ThrowDomException(kIndexSizeError,
                              IndexExceedsMinimumBoundMessage("maxLength", value, min));
    return;
  }
  // The attribute is the only storage; maxLength() parses it again on each call.
  SetAttribute(GetFormNames().maxlength_attr, Text8(Decimal(value)));
}

void TextControlElement::SetMinLength(int32_t value, BindingErrorState* errors) {
  if (value < 0) {
    errors->ThrowDomException(kIndexSizeError, NegativeLengthMessage("minLength", value));
    return;
  }
  int32_t max = maxLength();
  // The test for -1 is essential here: every value that gets this far is greater than -1, so
  // without it a control that has no maxlength would refuse any minLength.
  if (max != -1 && value > max) {
    errors->ThrowDomException(kIndexSizeError, IndexExceedsMaximumBoundMessage(value, max));
    return;
  }
  SetAttribute(GetFormNames().minlength_attr, Text8(Decimal(value)));
}

// Matching ignores ASCII case, and "off" is answered as "none". An absent or unknown value gives
// the control's default.
const InternedString& TextControlElement::Autocapitalize() const {
  const TextControlNames& names = Names();
  RefString value = GetStoredAttribute(names.autocapitalize_attr);
  if (value.IsNull()) return DefaultAutocapitalize();
  if (EqualsIgnoringAsciiCase(value, "none") || EqualsIgnoringAsciiCase(value, "off"))
    return names.none_keyword;
  if (EqualsIgnoringAsciiCase(value, "characters")) return names.characters_keyword;
  if (EqualsIgnoringAsciiCase(value, "words")) return names.words_keyword;
  if (EqualsIgnoringAsciiCase(value, "sentences")) return names.sentences_keyword;
  return DefaultAutocapitalize();
}

// Walks up from the control, itself included, to the root of its tree, and the nearest usable dir
// attribute wins. An unknown value is passed over: with dir="foo" on the control inside a parent
// with dir="rtl", the answer is "rtl". If nothing is found it is "ltr".
RefString TextControlElement::DirectionForFormData() const {
  QualifiedName* dir = GetHtmlNames().dir_attr;
  Node* root = scope() != nullptr ? scope()->root_node() : nullptr;
  for (const Node* node = this; node != nullptr && node != root; node = node->parentNode()) {
    if (!node->IsHtmlElement()) continue;
    const auto& element = static_cast<const Element&>(*node);
    RefString value = element.GetStoredAttribute(dir);
    if (value.IsNull()) continue;
    if (EqualsIgnoringAsciiCase(value, "rtl") || EqualsIgnoringAsciiCase(value, "ltr"))
      return value;
    if (EqualsIgnoringAsciiCase(value, "auto")) {
      // "auto" ends the walk too. The content is examined only when HasDirAuto confirms the
      // element, and anything but a right-to-left result gives "ltr".
      bool right_to_left =
          engine::HasDirAuto(element) && TextDirectionFromContent(element) == kDirectionRightToLeft;
      return Text8(right_to_left ? "rtl" : "ltr");
    }
  }
  return Text8("ltr");
}

// Asks the document which element is focused, not the control's own focus flag as
// DefaultEventHandler does.
bool TextControlElement::IsFocusedElementOfDocument() const {
  return document() != nullptr && document()->focused_element() == this;
}

}  // namespace engine
