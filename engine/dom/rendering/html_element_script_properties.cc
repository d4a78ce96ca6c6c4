// The script properties every HTML element shares: the innerText and outerText setters,
// contentEditable, the read-write test, translate, draggable, the context menu reference, the
// offset geometry, and the keypress activation of focusable elements by Enter and Space.

#include <stdint.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/names/zoom_conversions.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/child_list_change_collector.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/layout/subpixel_length.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelPoint;

// Asked for anew on each call, so no pointer to the layout services is held here between calls.
DomLayoutHooks& Layout() { return *DomServices::Current().layout; }

RefString Keyword(const char* text) {
  RefString result;
  MakeRefString(&result, text);
  return result;
}

// Made on first use and never released, so the raw pointer can be passed to the attribute calls
// with no ownership to track. The four name functions below work the same way.
QualifiedName* ContentEditableName() {
  static QualifiedName* const kName = AttributeName("contenteditable");
  return kName;
}
QualifiedName* TranslateName() {
  static QualifiedName* const kName = AttributeName("translate");
  return kName;
}
QualifiedName* DraggableName() {
  static QualifiedName* const kName = AttributeName("draggable");
  return kName;
}
QualifiedName* ContextMenuName() {
  static QualifiedName* const kName = AttributeName("contextmenu");
  return kName;
}
QualifiedName* IdName() {
  static QualifiedName* const kName = AttributeName("id");
  return kName;
}

// Only LF and CR count. The innerText and outerText setters use this to choose between a single
// text node and a fragment with br elements.
bool HasLineBreak(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] == u'\n' || text[i] == u'\r') return true;
  }
  return false;
}

// Takes the units from `start` up to but not including `end`: for "ab\ncd", 0 and 2 give "ab". The
// caller keeps `end` within the length, since nothing is checked here; `start` equal to `end`
// copies nothing.
RefString Substring(const RefString& text, uint32_t start, uint32_t end) {
  StringAccumulator out;
  for (uint32_t i = start; i < end; ++i) out.AppendUnit16(text[i]);
  RefString result;
  out.ToString(&result);
  return result;
}

// The text with CR LF and lone CR made LF.
RefString WithLfLineEnds(const RefString& text) {
  StringAccumulator out;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t c = text[i];
    if (c == u'\r') {
      // Stepping over the LF makes the pair count once: "a\r\nb\rc" becomes "a\nb\nc". The length
      // is tested first, so a CR at the very end does not read past the text.
      if (i + 1 < text.Length() && text[i + 1] == u'\n') ++i;
      c = u'\n';
    }
    out.AppendUnit16(c);
  }
  RefString result;
  out.ToString(&result);
  return result;
}

// Whether the element's style keeps line breaks in its text (white-space other than normal and
// nowrap). Without a box there is no style to keep them.
bool KeepsLineBreaks(const Element& element) {
  // The answer is read from the box as it stands, so a caller that has just changed the tree or
  // its styles brings layout up to date first, as SetInnerText does.
  LayoutNode* box = element.GetLayoutNode();
  const ComputedStyle* style = box != nullptr ? Layout().StyleOfLayoutNode(box) : nullptr;
  if (style == nullptr) return false;
  runtime_base::WhiteSpace white_space = runtime_base::WhiteSpaceOf(*style);
  return white_space != runtime_base::WhiteSpace::kNormal &&
         white_space != runtime_base::WhiteSpace::kNoWrap;
}

// Joins `node`'s following sibling into it when both are text nodes.
void MergeWithNextTextNode(Text* node, BindingErrorState* errors) {
  Node* next = node->nextSibling();
  if (next == nullptr || !next->IsTextNode()) return;
  // The sibling's data is taken over before the sibling leaves the tree. One call joins one
  // sibling at most; a longer row of text nodes is not collapsed.
  node->AppendData(static_cast<Text*>(next)->data());
  next->Remove(errors);
}

// The upward walks below test this before they step to a parent, so they neither leave a shadow
// tree nor follow a null parent.
bool IsScopeRoot(const Node& node) { return node.parentNode() == nullptr || node.IsShadowRoot(); }

// The keyword `value` names among `keywords`, compared ignoring ASCII case; null for none.
const char* MatchKeyword(const RefString& value, std::initializer_list<const char*> keywords) {
  for (const char* keyword : keywords) {
    // The pointer returned is the one from the list, not the caller's text, so writing it back
    // also normalizes the spelling: "TRUE" yields "true".
    if (EqualsIgnoringAsciiCase(value, keyword)) return keyword;
  }
  return nullptr;
}

// A box without a style counts as unzoomed.
float ZoomOf(LayoutNode* box) {
  const ComputedStyle* style = Layout().StyleOfLayoutNode(box);
  return style != nullptr ? style->EffectiveZoom() : 1.0f;
}

// A whole-pixel layout size in CSS pixels: in layout units (saturating at +-2^25 pixels), then
// as offsets convert.
int32_t SnappedSizeToScriptPixels(int32_t pixels, float zoom) {
  constexpr int32_t kLimit = 1 << 25;
  // The clamp comes before the conversion to layout units, so FromInt only sees values in range:
  // 40000000 is cut to 33554432.
  pixels = pixels > kLimit ? kLimit : (pixels < -kLimit ? -kLimit : pixels);
  return LayoutToScriptPixels(SubpixelLength::FromInt(pixels), zoom);
}

}  // namespace

// Text and fragments. ----------------------------------------------------------------------------

DocumentFragment* HtmlElement::TextToFragment(const RefString& text, BindingErrorState* errors) {
  Document* owner = document();
  DocumentFragment* fragment = owner->CreateDocumentFragment();
  // Adopt takes over the reference, which is then dropped on every way out, the early error
  // returns included.
  QualifiedNameRef br = QualifiedNameRef::Adopt(HtmlTagName("br"));
  uint32_t length = text.Length();
  uint32_t start = 0;
  // Each turn handles one run and the break after it. "a\n\nb" gives "a", br, an empty text, br,
  // "b". "a\n" gives "a" and br with no empty text behind, because `start` has then reached the
  // length. Empty text never enters the loop and gives an empty fragment.
  while (start < length) {
    uint32_t end = start;
    while (end < length && text[end] != u'\n' && text[end] != u'\r') ++end;
    // A run, empty or not, then the break that ended it.
    fragment->AppendChild(Text::Create(owner, Substring(text, start, end)), errors);
    // Any failed append gives up the whole fragment. Callers see it as a null result or through
    // `errors`, and must not insert anything then.
    if (errors->HadError()) return nullptr;
    if (end == length) break;
    fragment->AppendChild(owner->CreateElement(br.get()), errors);
    if (errors->HadError()) return nullptr;
    // CR LF is one break.
    start = end + (text[end] == u'\r' && end + 1 < length && text[end + 1] == u'\n' ? 2 : 1);
  }
  return fragment;
}

void HtmlElement::SetInnerText(const RefString& text, BindingErrorState* errors) {
  // Text without a line break looks the same under any white-space value, so this path avoids the
  // cost of a style and layout update.
  if (!HasLineBreak(text)) {
    if (text.IsEmpty()) {
      // Empty text leaves the element with no children.
      RemoveChildren();
    } else {
      SetTextContent(text);
    }
    return;
  }
  // Style and layout decide whether the line breaks stay text.
  if (document() != nullptr) document()->UpdateStyleAndLayoutForNode(this);
  // An element without a box, for instance under display: none, also comes here and gets br
  // elements.
  if (!KeepsLineBreaks(*this)) {
    // Built before any child is removed, so a failure leaves the old content in place.
    DocumentFragment* fragment = TextToFragment(text, errors);
    if (fragment == nullptr) return;
    // One change of the child list: the old children out, the fragment's in.
    ChildListScope scope(this);
    RemoveChildren(1);
    AppendChild(fragment, errors);
    return;
  }
  // With line breaks kept by the style, the text stays one piece: "a\r\nb" is stored as "a\nb",
  // with no br.
  SetTextContent(WithLfLineEnds(text));
}

void HtmlElement::SetOuterText(const RefString& text, BindingErrorState* errors) {
  constexpr char kNoParent[] = "The element has no parent.";
  // Replacing the element needs a parent to do it in, so this is refused before any node is made.
  if (IsScopeRoot(*this)) {
    errors->ThrowDomException(kNoModificationAllowedErrorCode, kNoParent);
    return;
  }
  // The parent and both neighbours are noted now, because the element no longer leads to them once
  // it has been replaced.
  ParentNode* parent = parentNode();
  Node* previous = previousSibling();
  Node* next = nextSibling();
  Node* replacement = nullptr;
  if (HasLineBreak(text)) {
    replacement = TextToFragment(text, errors);
  } else {
    // Null text is treated as empty. Unlike innerText, empty text still makes a text node here,
    // which then merges with its neighbours.
    replacement = Text::Create(document(), text.IsNull() ? Keyword("") : text);
  }
  // This covers a null fragment from TextToFragment, which comes with an error set.
  if (errors->HadError()) return;
  // Building the fragment may have run script that moved the element.
  if (parentNode() == nullptr || IsScopeRoot(*this)) {
    errors->ThrowDomException(kHierarchyRequestErrorCode, kNoParent);
    return;
  }
  // A fragment hands over its children in order, so several nodes may now stand where the element
  // stood.
  parent->ReplaceChild(replacement, this, errors);
  if (errors->HadError()) return;
  // The texts that now meet merge: the last new one with the old next, the old previous with
  // the first new one.
  Node* before_next = next != nullptr ? next->previousSibling() : parent->lastChild();
  // With "x" before and "y" after the element, the text "a\nb" leaves x, a, br, b, y. This step
  // makes "by" and the next one "xa". For the plain text "m", "my" comes first and then "xmy", so
  // one text node remains. Where the last new node is a br, the following text stays apart.
  if (before_next != nullptr && before_next->IsTextNode()) {
    MergeWithNextTextNode(static_cast<Text*>(before_next), errors);
  }
  // The earlier steps may have moved the old neighbour, so it is merged only while it is still a
  // child of the same parent.
  if (!errors->HadError() && previous != nullptr && previous->IsTextNode() &&
      previous->parentNode() == parent) {
    MergeWithNextTextNode(static_cast<Text*>(previous), errors);
  }
}

// Editability. -----------------------------------------------------------------------------------

RefString HtmlElement::ContentEditable() const {
  RefString value = GetStoredAttribute(ContentEditableName());
  // A missing attribute and an empty one differ: the first inherits, the second means true. An
  // unknown value such as "yes" reads as "inherit".
  if (value.IsNull()) return Keyword("inherit");
  if (value.IsEmpty()) return Keyword("true");
  const char* keyword = MatchKeyword(value, {"true", "false", "plaintext-only"});
  return Keyword(keyword != nullptr ? keyword : "inherit");
}

void HtmlElement::SetContentEditable(const RefString& value, BindingErrorState* errors) {
  // The matched keyword is stored, not the caller's spelling. The empty string matches nothing
  // here and ends in the error below, though an empty attribute reads as "true".
  if (const char* keyword = MatchKeyword(value, {"true", "false", "plaintext-only"})) {
    SetAttribute(ContentEditableName(), Keyword(keyword));
    return;
  }
  // Inheriting is expressed by having no attribute, which ContentEditable reports as "inherit".
  if (EqualsIgnoringAsciiCase(value, "inherit")) {
    (void)RemoveAttribute(ContentEditableName());
    return;
  }
  std::string given = value.IsNull() ? std::string("null") : RefStringToUtf8(value);
  std::string message =
      "The value '" + given + "' is not one of 'true', 'false', 'plaintext-only' and 'inherit'.";
  // The attribute keeps its former value when the new one is refused.
  errors->ThrowDomException(kSyntaxErrorCode, message.c_str());
}

bool HtmlElement::MatchesReadWritePseudoClass() const {
  RefString value = GetStoredAttribute(ContentEditableName());
  if (!value.IsNull()) {
    // A recognized value on the element itself decides without any style. "inherit" and unknown
    // values fall through to the parent.
    if (value.IsEmpty() || MatchKeyword(value, {"true", "plaintext-only"}) != nullptr) return true;
    if (EqualsIgnoringAsciiCase(value, "false")) return false;
  }
  // Matched while styles are being resolved, before the parent has a box: its computed style
  // says whether its content is editable (user-modify read-write or plaintext-only).
  const Element* parent = parentElement();
  const ComputedStyle* style = parent != nullptr ? parent->CurrentComputedStyle() : nullptr;
  // The value sits in two bits, 12 and 13, and any nonzero one means editable: 0x1000 shifts to 1
  // and matches, while 0x4000 shifts to 4, which the mask turns into 0. Without a parent element
  // or a style for it, the answer is no.
  return style != nullptr && ((style->inherited_extra().bits_a >> 12) & 3u) != 0;
}

// Translation, dragging and the context menu.
// ------------------------------------------------------

int32_t HtmlElement::TranslateState() const {
  // An unknown value counts as if the attribute were missing, so it does not stop the walk in
  // Translate.
  RefString value = GetStoredAttribute(TranslateName());
  if (value.IsNull()) return kTranslateInherit;
  if (value.IsEmpty() || EqualsIgnoringAsciiCase(value, "yes")) return kTranslateYes;
  if (EqualsIgnoringAsciiCase(value, "no")) return kTranslateNo;
  return kTranslateInherit;
}

bool HtmlElement::Translate() const {
  // The nearest element with a decided state wins, starting with this one. The walk ends at a
  // scope root or at a parent that is not an HTML element, and the answer is then true.
  for (const HtmlElement* element = this; element != nullptr;) {
    int32_t state = element->TranslateState();
    if (state != kTranslateInherit) return state == kTranslateYes;
    if (IsScopeRoot(*element)) break;
    Element* parent = element->parentElement();
    element =
        parent != nullptr && parent->IsHtmlElement() ? static_cast<HtmlElement*>(parent) : nullptr;
  }
  return true;
}

void HtmlElement::SetTranslate(bool translate, BindingErrorState* errors) {
  // An explicit state is written either way, so after this call the element no longer inherits
  // from its ancestors.
  SetAttribute(TranslateName(), Keyword(translate ? "yes" : "no"));
}

bool HtmlElement::Draggable() const {
  // Only the keyword "true" counts; a missing, empty or unknown value gives false.
  return EqualsIgnoringAsciiCase(GetStoredAttribute(DraggableName()), "true");
}

void HtmlElement::SetDraggable(bool draggable, BindingErrorState* errors) {
  SetAttribute(DraggableName(), Keyword(draggable ? "true" : "false"));
}

HtmlElement* HtmlElement::AssignedMenuElement() const {
  for (const HtmlElement* element = this; element != nullptr;) {
    RefString id = element->GetStoredAttribute(ContextMenuName());
    // An id that finds nothing, or finds something other than an HTML menu element, does not end
    // the search: the walk goes on to the parent. Each id is looked up in the scope of the element
    // that carries it.
    if (!id.IsEmpty() && element->scope() != nullptr) {
      Element* found = element->scope()->GetElementById(InternedString(id));
      if (found != nullptr && found->IsHtmlElement() &&
          found->localName().string().EqualsCString("menu")) {
        return static_cast<HtmlElement*>(found);
      }
    }
    // Past this test the parent is not null, which the next lines rely on.
    if (IsScopeRoot(*element)) return nullptr;
    ParentNode* parent = element->parentNode();
    if (!parent->IsElementNode() || !static_cast<Element*>(parent)->IsHtmlElement()) return nullptr;
    element = static_cast<HtmlElement*>(parent);
  }
  return nullptr;
}

void HtmlElement::SetMenuElement(HtmlElement* menu, BindingErrorState* errors) {
  RefString id = menu != nullptr ? menu->GetStoredAttribute(IdName()) : RefString();
  // The reference is kept only as an id, so it is written only if looking that id up from here
  // leads back to `menu`. If another element with the same id is found first, or `menu` lies in a
  // different scope, the attribute becomes empty, and AssignedMenuElement then looks to the
  // ancestors.
  bool found =
      !id.IsEmpty() && scope() != nullptr && scope()->GetElementById(InternedString(id)) == menu;
  SetAttribute(ContextMenuName(), found ? id : Keyword(""));
}

// Offsets. ---------------------------------------------------------------------------------------

Element* HtmlElement::OffsetParent() { return Element::OffsetParent(); }
int32_t HtmlElement::OffsetLeft() { return Element::OffsetLeft(); }
int32_t HtmlElement::OffsetTop() { return Element::OffsetTop(); }

int32_t HtmlElement::OffsetWidth() {
  // Layout runs before the box is fetched, since the update may create, replace or drop it.
  document()->UpdateStyleAndLayoutForNode(this);
  LayoutNode* box = GetLayoutBoxModel();
  int32_t width = 0, height = 0;
  // The zoom is read only after a size was obtained; without one the result is 0.
  if (!Layout().OffsetSizeOf(box, &width, &height)) return 0;
  return SnappedSizeToScriptPixels(width, ZoomOf(box));
}

int32_t HtmlElement::OffsetHeight() {
  // The same order as in OffsetWidth: update, fetch the box, then measure.
  document()->UpdateStyleAndLayoutForNode(this);
  LayoutNode* box = GetLayoutBoxModel();
  int32_t width = 0, height = 0;
  if (!Layout().OffsetSizeOf(box, &width, &height)) return 0;
  return SnappedSizeToScriptPixels(height, ZoomOf(box));
}

// Keyboard activation. ---------------------------------------------------------------------------

namespace {

const InternedString& KeypressType() {
  static const InternedString* const kType = new InternedString("keypress");
  return *kType;
}

bool IsKeyboardEvent(const Event& event) {
  // The type name alone proves nothing, since script can dispatch a plain event called "keypress".
  // The record's address identifies the class, and the casts to KeyboardEvent rely on this test.
  return event.GetWrapperTypeRecord() == &KeyboardEvent::kWrapperTypeRecord;
}

}  // namespace

void HtmlElement::DefaultEventHandler(Event* event) {
  if (event->interned_type() == KeypressType() && IsKeyboardEvent(*event)) {
    // Activation gets the first turn. If it handled the key, the general handling is skipped, so
    // one key press does not act twice.
    ActivateOnEnterOrSpace(event);
    if (event->HasFlag(kEventDefaultHandled)) return;
  }
  Element::DefaultEventHandler(event);
}

void Element::ActivateOnEnterOrSpace(Event* event) {
  Document* owner = document();
  if (owner == nullptr || owner->frame() == nullptr) return;
  uint32_t settings = DomServices::Current().frame->PageSettingsFlags(owner->frame());
  // Keys activate elements this way only while the page has spatial navigation on, and only where
  // the element can take focus. Both are tested before the style update below, which costs more.
  if ((settings & kPageSettingSpatialNavigation) == 0 || !SupportsFocus()) return;
  // IsEditableByStyle depends on the computed style, so pending changes are applied first.
  owner->RunStyleUpdate();
  // Keys in text and editable content edit it.
  if (IsTextControl() || IsEditableByStyle()) return;
  // HtmlElement's handler has already tested this, but the method belongs to Element and the casts
  // below need it to hold for any caller.
  if (event->interned_type() != KeypressType() || !IsKeyboardEvent(*event)) return;
  const runtime_base::KeyEventRecord* native = static_cast<KeyboardEvent*>(event)->native_event();
  // A keyboard event without a native key record does not activate anything.
  if (native == nullptr) return;
  int32_t character = static_cast<KeyboardEvent*>(event)->Which();
  // Carriage return (13) is Enter and 32 is Space.
  if (character != '\r' && character != ' ') return;
  DispatchSimulatedClick(this, event, SimulatedClickEvents::kClickOnly,
                         SimulatedClickCreation::kFromUserAgent);
  // This mark is what DefaultEventHandler checks to stop; the early returns above leave it unset,
  // so the key goes on to the general handling.
  event->SetFlag(kEventDefaultHandled);
}

void HtmlElement::AccessKeyAction(bool send_mouse_events) {
  // There is no underlying event to pass on here, hence the null. The flag chooses between a full
  // press and release and a bare click.
  DispatchSimulatedClick(
      this, nullptr,
      send_mouse_events ? SimulatedClickEvents::kPressAndRelease : SimulatedClickEvents::kClickOnly,
      SimulatedClickCreation::kFromUserAgent);
}

}  // namespace engine
