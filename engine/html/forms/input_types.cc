/*
 * Gives each kind of text, number, range, button and checkable input its own behavior: how a
 * proposed value is cleaned, how validity is judged and what the built-in shadow tree shows.
 * BuiltInputTypeFactory maps a type keyword to a function that makes the matching
 * garbage-collected behavior for an element. The behaviors read the element's attributes and value
 * afresh on each call, so they hold little state of their own. A field's shadow tree has to be
 * built before RefreshView can copy the element's value or label into it. Clicks on checkable
 * inputs run in two halves around event dispatch, joined by a saved state object.
 */
#include "engine/html/forms/input_types.h"

#include <float.h>
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <string>
#include <vector>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_regexp.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/style_change_reason.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/shadow_part_names.h"
#include "engine/html/forms/text_field_parts.h"
#include "engine/html/forms/text_insertion_event.h"
#include "runtime_base/text/locale_messages.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

bool IsAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlpha(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The five characters HTML counts as white space. A vertical tab or a no-break space is not among
// them, so trimming leaves those in place.
bool IsHtmlSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Copies the text into a UTF-16 buffer that string views can point into. Callers that slice the
// result must keep the returned string in a local variable while any view of it is in use.
std::u16string Units(const RefString& text) {
  std::u16string out;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(text[i]);
  return out;
}

RefString FromUnits(const std::u16string& units) {
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

// The text without carriage returns and line feeds.
std::u16string WithoutLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c != '\r' && c != '\n') out.push_back(c);
  }
  return out;
}

// Returns a view into the caller's buffer, not a copy, so that buffer must outlive the result.
// Text made of white space alone comes back empty.
std::u16string_view TrimHtmlSpace(std::u16string_view text) {
  while (!text.empty() && IsHtmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsHtmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool IsEmailLocalCharacter(char16_t c) {
  if (IsAsciiAlpha(c) || IsAsciiDigit(c)) return true;
  return std::u16string_view(u".!#$%&'*+/=?^_`{|}~-").find(c) != std::u16string_view::npos;
}

// One dot-free piece of a host name: 1 to 63 ASCII letters, digits or hyphens, with no hyphen at
// either end. "a-b" passes while "-ab", an empty label and any non-ASCII letter fail.
bool IsValidDomainLabel(std::u16string_view label) {
  if (label.empty() || label.size() > 63) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  for (char16_t c : label) {
    if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '-') return false;
  }
  return true;
}

// Presence alone decides: required="" and required="false" both make the input required.
bool IsRequired(InputElement& element) {
  return !element.GetStoredAttribute(GetFormNames().required_attr).IsNull();
}

// The keyword is a template argument so that each type gets a plain function pointer with nothing
// captured, which is what BuiltInputTypeFactory has to return.
template <const char* kKeyword>
InputBehavior* MakeTextField(InputElement& element) {
  return MakeGarbageCollected<TextFieldInputBehavior>(element, InternedString(kKeyword));
}

template <const char* kKeyword>
InputBehavior* MakeCheckable(InputElement& element) {
  return MakeGarbageCollected<CheckableInputBehavior>(element, InternedString(kKeyword));
}

InputBehavior* MakeEmail(InputElement& element) {
  return MakeGarbageCollected<EmailInputBehavior>(element);
}

InputBehavior* MakeUrl(InputElement& element) {
  return MakeGarbageCollected<UrlInputBehavior>(element);
}

InputBehavior* MakeNumber(InputElement& element) {
  return MakeGarbageCollected<NumberInputBehavior>(element);
}

InputBehavior* MakeRange(InputElement& element) {
  return MakeGarbageCollected<RangeInputBehavior>(element);
}

template <const char* kKeyword>
InputBehavior* MakePushButton(InputElement& element) {
  return MakeGarbageCollected<PushButtonInputBehavior>(element, InternedString(kKeyword));
}

// Named arrays rather than literals, because a string literal cannot be a template argument.
// BuiltInputTypeFactory compares against the same arrays that it instantiates the makers with, so
// the keyword looked up and the keyword stored cannot drift apart.
constexpr char kTextKeyword[] = "text";
constexpr char kSubmitKeyword[] = "submit";
constexpr char kResetKeyword[] = "reset";
constexpr char kButtonKeyword[] = "button";
constexpr char kSearchKeyword[] = "search";
constexpr char kTelKeyword[] = "tel";
constexpr char kPasswordKeyword[] = "password";
constexpr char kCheckboxKeyword[] = "checkbox";
constexpr char kRadioKeyword[] = "radio";

}  // namespace

// Walks the text once: optional minus, digits, optional fraction, optional exponent, then demands
// that nothing is left. ".5", "-3" and "1e+5" pass; "+5", "5.", "1e", " 5" and the empty string
// fail.
bool IsValidFloatingPointNumber(std::u16string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  size_t integer_digits = 0;
  while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++integer_digits;
  size_t fraction_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++fraction_digits;
    // A point must be followed by a digit, so "5." ends here even though its integer part is fine.
    if (fraction_digits == 0) return false;
  }
  if (integer_digits == 0 && fraction_digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t exponent_digits = 0;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == text.size();
}

// Splits at the first '@'. A second one lands in the domain, where no label may contain it, so
// "a@b@c" fails. A domain of a single label is enough: "a@b" passes.
bool IsValidEmailAddress(std::u16string_view text) {
  size_t at = text.find('@');
  if (at == std::u16string_view::npos || at == 0) return false;
  for (char16_t c : text.substr(0, at)) {
    if (!IsEmailLocalCharacter(c)) return false;
  }
  std::u16string_view domain = text.substr(at + 1);
  if (domain.empty()) return false;
  while (true) {
    size_t dot = domain.find('.');
    // When no dot is left, substr(0, npos) yields the whole remainder, so the last label is
    // checked before the loop returns. A trailing dot, as in "a@b.", leaves an empty label and
    // fails.
    if (!IsValidDomainLabel(domain.substr(0, dot))) return false;
    if (dot == std::u16string_view::npos) return true;
    domain.remove_prefix(dot + 1);
  }
}

// Parses without a base URL, so a relative reference such as "page.html" has nothing to resolve
// against and is not valid.
bool IsValidAbsoluteUrl(std::u16string_view text) {
  if (text.empty()) return false;
  RefString value = MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
  return runtime_base::ParsedUrl(RefStringToUtf8(value)).is_valid();
}

// The match is exact and case-sensitive, so the keyword has to arrive in lower case. An unlisted
// keyword yields null, which the caller must check before calling the result.
InputBehaviorFactory BuiltInputTypeFactory(std::string_view keyword) {
  if (keyword == kTextKeyword) return &MakeTextField<kTextKeyword>;
  if (keyword == kSearchKeyword) return &MakeTextField<kSearchKeyword>;
  if (keyword == kTelKeyword) return &MakeTextField<kTelKeyword>;
  if (keyword == kPasswordKeyword) return &MakeTextField<kPasswordKeyword>;
  if (keyword == "url") return &MakeUrl;
  if (keyword == "email") return &MakeEmail;
  if (keyword == "number") return &MakeNumber;
  if (keyword == "range") return &MakeRange;
  if (keyword == kSubmitKeyword) return &MakePushButton<kSubmitKeyword>;
  if (keyword == kResetKeyword) return &MakePushButton<kResetKeyword>;
  if (keyword == kButtonKeyword) return &MakePushButton<kButtonKeyword>;
  if (keyword == kCheckboxKeyword) return &MakeCheckable<kCheckboxKeyword>;
  if (keyword == kRadioKeyword) return &MakeCheckable<kRadioKeyword>;
  return nullptr;
}

// Text fields. -----------------------------------------------------------------------------------

RefString TextFieldInputBehavior::CleanValue(const RefString& proposed) {
  // Null passes through untouched, which keeps "no value" distinct from an empty string.
  if (proposed.IsNull()) return proposed;
  return FromUnits(WithoutLineBreaks(Units(proposed)));
}

// A read-only field is exempt, since the user has no way to fill it in.
bool TextFieldInputBehavior::IsValueMissing(const RefString& value) {
  InputElement& input = element();
  return IsRequired(input) && !input.IsReadOnly() && value.IsEmpty();
}

bool TextFieldInputBehavior::IsPatternMismatch(const RefString& value) {
  // An empty value satisfies any pattern; whether it may be empty is left to IsValueMissing.
  if (value.IsEmpty()) return false;
  std::u16string units = Units(value);
  return !AllMatchPattern(&units, 1);
}

// Returns true only if each value fits the pattern in full. With no pattern, no script engine or a
// pattern that does not compile, nothing is enforced and the answer is true.
bool TextFieldInputBehavior::AllMatchPattern(const std::u16string* values, size_t count) {
  RefString pattern = element().GetStoredAttribute(GetFormNames().pattern_attr);
  v8::Isolate* isolate = MainEngineInstance();
  if (pattern.IsNull() || count == 0 || isolate == nullptr) return true;
  // The pattern must compile on its own: "a)|(b" compiles only inside the anchoring group, where
  // it would accept more than its author wrote. Note: the script engine has no unicode-sets mode
  // (class set operations), so patterns compile in the unicode mode; "[(]" is accepted. Both forms
  // are kept compiled by the engine instance, so that a check repeated with one pattern (on every
  // keystroke, say) compiles none.
  const ScriptRegExp* alone = CachedScriptRegExp(isolate, pattern, ScriptRegExp::kUnicode);
  if (alone == nullptr) return true;
  if (!alone->IsValid()) {
    // Remembers the last pattern reported, so checking again with the same broken pattern does not
    // repeat the console warning. A different broken pattern replaces it and is reported in turn.
    if (!alone->error().empty() && !(pattern == reported_pattern_)) {
      reported_pattern_ = pattern;
      RefString error;
      MakeRefStringFromUtf8(&error, alone->error().data(), alone->error().size());
      AddWarningToConsole("The pattern attribute's value is not a valid regular expression: %s",
                          error);
    }
    return true;
  }
  // The group makes the anchors apply to the whole pattern: "a|b" becomes "^(?:a|b)$", whereas
  // "^a|b$" would also accept "ax".
  const ScriptRegExp* whole = CachedScriptRegExp(
      isolate, FromUnits(u"^(?:" + Units(pattern) + u")$"), ScriptRegExp::kUnicode);
  if (whole == nullptr || !whole->IsValid()) return true;
  for (size_t i = 0; i < count; ++i) {
    int32_t length = 0;
    // A match that gives up counts as a mismatch: the value is not known to fit.
    if (whole->Match(FromUnits(values[i]), 0, &length) != 0 ||
        static_cast<size_t>(length) != values[i].size()) {
      return false;
    }
  }
  return true;
}

// Masking writes one bullet for each UTF-16 unit, so offsets in the visible text equal offsets in
// the value. A character stored as a surrogate pair therefore shows two bullets.
std::u16string VisibleTextFieldText(std::u16string_view value, bool masked) {
  if (!masked) return std::u16string(value);
  return std::u16string(value.size(), u'\u2022');
}

namespace {

// container > view port > inner editor > the value's text; a search field's clear button follows
// the view port inside the container.
void BuildFieldShadowTree(InputElement& input, bool search) {
  Document* document = input.document();
  if (document == nullptr) return;
  auto* container = TextFieldContainerElement::Create(*document);
  auto* view_port = TextFieldScrollerElement::Create(*document);
  auto* editor = TextFieldEditorElement::Create(*document);
  BindingErrorState errors;
  // The text node starts without content, but it has to exist: ShowValueInInnerEditor only updates
  // an existing node and does not create one.
  editor->AppendChild(Text::Create(document, RefString()), &errors);
  view_port->AppendChild(editor, &errors);
  container->AppendChild(view_port, &errors);
  if (search) container->AppendChild(SearchClearButtonElement::Create(*document), &errors);
  // The finished subtree is attached last, so the shadow root receives it whole rather than piece
  // by piece.
  input.EnsureBuiltInShadowRoot()->AppendChild(container, &errors);
  errors.Clear();
}

// The inner editor of `input`'s shadow tree, or null while it has none.
Element* FieldInnerEditor(const InputElement& input) {
  ShadowRoot* root = input.FirstShadowRoot();
  if (root == nullptr) return nullptr;
  // The editor sits at most three levels down (container, view port); the walk stops there.
  const InternedString& editor_id = GetShadowPartNames().inner_editor;
  const RefString& id_value = editor_id.string();
  Node* node = root->firstChild();
  // Only first children are followed: depth 0 is the container, 1 the view port, 2 the editor. The
  // clear button of a search field is a second child and so is not visited. Changing the nesting
  // in BuildFieldShadowTree means changing this limit too.
  for (int depth = 0; node != nullptr && depth < 3; ++depth) {
    if (!node->IsElementNode()) return nullptr;
    auto* part = static_cast<Element*>(node);
    if (part->GetStoredAttribute(GetFormNames().id_attr) == id_value) return part;
    node = part->firstChild();
  }
  return nullptr;
}

// The inner editor's text becomes `input`'s value (masked: one bullet a character).
void ShowValueInInnerEditor(InputElement& input, bool masked) {
  Element* editor = FieldInnerEditor(input);
  if (editor == nullptr) return;
  Node* text = editor->firstChild();
  if (text == nullptr || !text->IsTextNode()) return;
  RefString data = FromUnits(VisibleTextFieldText(Units(input.Value()), masked));
  // Equal text is left alone, so a refresh that changes nothing does not touch the tree.
  if (static_cast<Text*>(text)->data() == data) return;
  static_cast<Text*>(text)->SetData(data);
}

}  // namespace

void TextFieldInputBehavior::BuildShadowTree() {
  BuildFieldShadowTree(element(), keyword_.string().EqualsCString("search"));
  // Must follow the build, because the refresh finds the editor by walking the tree that was just
  // attached.
  RefreshView();
}

Element* TextFieldInputBehavior::InnerEditor() const { return FieldInnerEditor(element()); }

void TextFieldInputBehavior::DisabledAttributeChanged() {
  // The editor is null until the shadow tree is built; there is then nothing to restyle.
  if (Element* editor = InnerEditor()) {
    editor->MarkForStyleRecalc(kNodeLocalStyleChange, "text field enabled or disabled");
  }
}

void TextFieldInputBehavior::OnReadOnlyChanged() {
  if (Element* editor = InnerEditor()) {
    editor->MarkForStyleRecalc(kNodeLocalStyleChange, "text field made read-only or writable");
  }
}

void TextFieldInputBehavior::RefreshView() {
  ShowValueInInnerEditor(element(), keyword_.string().EqualsCString("password"));
}

// Runs before the text enters the field and edits the event's own text: line breaks are removed,
// then the rest is cut to what maxlength still allows. Events of another class are ignored.
void TextFieldInputBehavior::OnBeforeTextInserted(Event* event) {
  auto* inserted = dynamic_cast<TextInsertionEvent*>(event);
  if (inserted == nullptr) return;
  InputElement& input = element();
  // One line: pasted line breaks go, as they go from a value set by script.
  std::u16string text = WithoutLineBreaks(Units(inserted->text()));
  const int32_t max_length = input.maxLength();
  // A negative maxLength means no limit. Lengths are counted in UTF-16 units throughout.
  if (max_length >= 0) {
    const size_t current = input.InnerEditorValue().Length();
    // The selection the insertion replaces is freed.
    size_t selection = 0;
    if (input.FocusStateFlag()) {
      const size_t start = input.SelectionStart();
      // Clamping the end to the current length keeps the selection no longer than the text, so the
      // unsigned subtraction that yields `kept` cannot wrap around.
      const size_t end = std::min<size_t>(input.SelectionEnd(), current);
      if (start < end) selection = end - start;
    }
    const size_t kept = current - selection;
    const size_t limit = static_cast<size_t>(max_length);
    // With a limit of 10, 8 units present and 3 of them selected, 5 are kept and 5 more may enter.
    // A field already at or over its limit has no room, and the insertion becomes empty.
    size_t room = kept < limit ? limit - kept : 0;
    if (text.size() > room) {
      // Never half a surrogate pair.
      if (room > 0 && text[room - 1] >= 0xD800 && text[room - 1] <= 0xDBFF) --room;
      text.resize(room);
    }
  }
  // Written back even without a length limit, since the line breaks may have been taken out.
  inserted->SetText(FromUnits(text));
}

// Called for text fields of any keyword, but only a search field fires the event.
void TextFieldInputBehavior::OnSearchRequested() {
  if (!keyword_.string().EqualsCString("search")) return;
  static const InternedString* const kSearchEvent = new InternedString("search");
  Event* search = Event::CreateWithCurrentTime(kSearchEvent->string(), true, false);
  search->SetTrusted();
  DispatchEventOrQueue(&element(), search->CreateDispatchRecord());
}

EmailInputBehavior::EmailInputBehavior(InputElement& element)
    : TextFieldInputBehavior(element, InternedString("email")) {}

RefString EmailInputBehavior::CleanValue(const RefString& proposed) {
  if (proposed.IsNull()) return proposed;
  std::u16string units = WithoutLineBreaks(Units(proposed));
  // Without `multiple` the value is one address, so commas get no special treatment and only the
  // outer white space goes.
  if (element().GetStoredAttribute(GetFormNames().multiple_attr).IsNull()) {
    return FromUnits(std::u16string(TrimHtmlSpace(units)));
  }
  // With `multiple`, each comma-separated address is trimmed on its own.
  std::u16string out;
  std::u16string_view rest = units;
  while (true) {
    size_t comma = rest.find(',');
    // " a@b , c@d " becomes "a@b,c@d". Empty pieces keep their commas, so "a@b,,c@d" is not
    // shortened here and is left for the type check to reject.
    out += TrimHtmlSpace(rest.substr(0, comma));
    if (comma == std::u16string_view::npos) break;
    out += u',';
    rest.remove_prefix(comma + 1);
  }
  return FromUnits(out);
}

bool EmailInputBehavior::IsTypeMismatch() { return IsTypeMismatchFor(element().Value()); }

// Expects a cleaned value, as it does not trim: in "a@b, c@d" the space before the second address
// would make it a mismatch. With `multiple`, one bad or empty piece fails the whole list, so
// "a@b," mismatches.
bool EmailInputBehavior::IsTypeMismatchFor(const RefString& value) {
  if (value.IsEmpty()) return false;
  std::u16string units = Units(value);
  if (element().GetStoredAttribute(GetFormNames().multiple_attr).IsNull()) {
    return !IsValidEmailAddress(units);
  }
  std::u16string_view rest = units;
  while (true) {
    size_t comma = rest.find(',');
    if (!IsValidEmailAddress(rest.substr(0, comma))) return true;
    if (comma == std::u16string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

// With `multiple`, the pattern applies to each address separately rather than to the comma-joined
// list. All pieces go to AllMatchPattern in one call, and one that does not fit makes the value a
// mismatch.
bool EmailInputBehavior::IsPatternMismatch(const RefString& value) {
  if (value.IsEmpty()) return false;
  if (element().GetStoredAttribute(GetFormNames().multiple_attr).IsNull()) {
    return TextFieldInputBehavior::IsPatternMismatch(value);
  }
  std::u16string units = Units(value);
  std::vector<std::u16string> addresses;
  std::u16string_view rest = units;
  while (true) {
    size_t comma = rest.find(',');
    addresses.emplace_back(rest.substr(0, comma));
    if (comma == std::u16string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return !AllMatchPattern(addresses.data(), addresses.size());
}

// URL. -------------------------------------------------------------------------------------------

UrlInputBehavior::UrlInputBehavior(InputElement& element)
    : TextFieldInputBehavior(element, InternedString("url")) {}

// Differs from a plain text field by also trimming the ends; white space inside the URL stays for
// the parser to judge.
RefString UrlInputBehavior::CleanValue(const RefString& proposed) {
  if (proposed.IsNull()) return proposed;
  std::u16string units = WithoutLineBreaks(Units(proposed));
  return FromUnits(std::u16string(TrimHtmlSpace(units)));
}

bool UrlInputBehavior::IsTypeMismatch() { return IsTypeMismatchFor(element().Value()); }

// An empty field is not a type mismatch; only `required` can object to it.
bool UrlInputBehavior::IsTypeMismatchFor(const RefString& value) {
  return !value.IsEmpty() && !IsValidAbsoluteUrl(Units(value));
}

// Number. ----------------------------------------------------------------------------------------

void NumberInputBehavior::BuildShadowTree() {
  BuildFieldShadowTree(element(), false);
  RefreshView();
}

void NumberInputBehavior::RefreshView() { ShowValueInInnerEditor(element(), false); }

// Reads the attributes into a usable range with max >= min. Missing or unparsable attributes give
// 0, 100 and 1. A returned step of 0 means there is no grid.
RangeInputBehavior::Range RangeInputBehavior::Limits() {
  const InputElement& input = element();
  const FormNames& names = GetFormNames();
  const double min = ParseHtmlFloatingPointNumber(input.GetStoredAttribute(names.min_attr), 0);
  // A maximum below the minimum is raised to it: min=50 with max=10 gives the single value 50. It
  // also meets std::clamp's need for ordered bounds in Fit.
  const double max =
      std::max(min, ParseHtmlFloatingPointNumber(input.GetStoredAttribute(names.max_attr), 100));
  const RefString step_text = input.GetStoredAttribute(names.step_attr);
  double step = ParseHtmlFloatingPointNumber(step_text, 1);
  // Written as !(step > 0) so that NaN is caught along with zero and negative steps.
  if (!(step > 0) || !std::isfinite(step)) step = 1;
  // Has to come after the check above, which would turn this 0 back into 1.
  if (EqualsIgnoringAsciiCase(step_text, "any")) step = 0;
  return {min, max, step};
}

// Rounds the value to the grid counted from the minimum, keeps it within the range and writes it
// as text. With step 0 the quotient is infinite or NaN, and the grid is skipped.
RefString RangeInputBehavior::Fit(const Range& range, double value) {
  // A grid too fine to count across the range (the steps overflow) is left out.
  const double steps = (value - range.min) / range.step;
  if (range.step > 0 && std::isfinite(steps)) {
    value = range.min + std::round(steps) * range.step;
    // Rounding can overshoot when max is off the grid. For 0 to 100 with step 40, the value 100 is
    // 2.5 steps, which rounds to 3 and gives 120; the last step that fits is 2, so the result is
    // 80. If max - min overflows, `last` is infinite and max itself is used.
    const double last = std::floor((range.max - range.min) / range.step);
    if (value > range.max) value = std::isfinite(last) ? range.min + last * range.step : range.max;
  }
  // Also handles values below the minimum, whose step count is negative: min 10, step 5 and value
  // 3 round to 5 and are raised to 10.
  value = std::isfinite(value) ? std::clamp(value, range.min, range.max) : range.min;
  char text[40];
  // Fifteen digits hide binary rounding noise, so 3 steps of 0.1 print as "0.3". The comparison
  // with 0 turns negative zero into plain zero, which would otherwise print as "-0".
  snprintf(text, sizeof(text), "%.15g", value == 0 ? 0.0 : value);
  RefString out;
  MakeRefString(&out, text);
  return out;
}

// A range has no empty value: null or unparsable text takes the middle, which is then fitted to
// the grid. For 0 to 100 with step 30, the middle 50 becomes "60".
RefString RangeInputBehavior::CleanValue(const RefString& proposed) {
  const Range range = Limits();
  // Halves first: the middle of the widest range does not overflow.
  const double value = ParseHtmlFloatingPointNumber(proposed.IsNull() ? RefString() : proposed,
                                                    range.min / 2 + range.max / 2);
  return Fit(range, value);
}

// Maps a position along the track, 0 to 1, to a value on the grid. Fractions outside that span are
// clamped, and NaN counts as the minimum.
RefString RangeInputBehavior::ValueAtFraction(double fraction) {
  const Range range = Limits();
  const double f = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
  // Weighting the two ends avoids computing max - min, which could overflow for a very wide range.
  // For 0 to 200, a fraction of 0.25 gives 50.
  return Fit(range, range.min * (1 - f) + range.max * f);
}

void PushButtonInputBehavior::BuildShadowTree() {
  InputElement& input = element();
  Document* document = input.document();
  if (document == nullptr) return;
  BindingErrorState errors;
  // The label is the shadow root's direct child, with no container around it; RefreshView relies
  // on finding it as the first child.
  input.EnsureBuiltInShadowRoot()->AppendChild(Text::Create(document, Label()), &errors);
  errors.Clear();
}

void PushButtonInputBehavior::RefreshView() {
  ShadowRoot* root = element().FirstShadowRoot();
  Node* text = root != nullptr ? root->firstChild() : nullptr;
  if (text == nullptr || !text->IsTextNode()) return;
  const RefString label = Label();
  if (!(static_cast<Text*>(text)->data() == label)) static_cast<Text*>(text)->SetData(label);
}

// Only submit and reset have a default. For a plain button the result stays null, which Label
// turns into an empty string.
RefString PushButtonInputBehavior::DefaultLabel() {
  RefString label;
  if (keyword_.string().EqualsCString(kSubmitKeyword)) {
    MakeRefString(&label, "Submit");
  } else if (keyword_.string().EqualsCString(kResetKeyword)) {
    MakeRefString(&label, "Reset");
  }
  return label;
}

RefString PushButtonInputBehavior::Label() {
  RefString value = element().GetStoredAttribute(GetFormNames().value_attr);
  // A present attribute wins even when empty, so value="" shows a blank button rather than
  // "Submit".
  if (!value.IsNull()) return FromUnits(WithoutLineBreaks(Units(value)));
  RefString label = DefaultLabel();
  if (label.IsNull()) MakeRefString(&label, "");
  return label;
}

InternedString NumberInputBehavior::TypeName() const { return InternedString("number"); }

// All or nothing: valid text is kept exactly as written, so "1.50" is not shortened to "1.5", and
// anything else becomes empty rather than being partly parsed.
RefString NumberInputBehavior::CleanValue(const RefString& proposed) {
  if (proposed.IsNull() || IsValidFloatingPointNumber(Units(proposed))) return proposed;
  RefString empty;
  MakeRefString(&empty, "");
  return empty;
}

bool NumberInputBehavior::IsValueMissing(const RefString& value) {
  InputElement& input = element();
  return IsRequired(input) && !input.IsReadOnly() && value.IsEmpty();
}

// The syntax check comes first, so DecimalNumber is given only text in the number format accepted
// here. The fallback covers empty, malformed and out-of-range text alike.
DecimalNumber NumberInputBehavior::ParseToNumber(const RefString& text,
                                                 const DecimalNumber& fallback) {
  if (text.IsEmpty() || !IsValidFloatingPointNumber(Units(text))) return fallback;
  DecimalNumber number = DecimalNumber::FromText(RefStringToUtf8(text));
  // Note: a number beyond the doubles' range is no value of the type.
  if (!number.IsFinite() || fabs(number.ToDouble()) > DBL_MAX) return fallback;
  return number;
}

// A number that is not finite has no text form and gives a null string, not an empty one.
RefString NumberInputBehavior::Serialize(const DecimalNumber& value) {
  if (!value.IsFinite()) return RefString();
  std::string text = value.ToPlainText();
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

StepBounds NumberInputBehavior::MakeStepRange(AnyStepMode mode) {
  // The outermost bounds are the largest finite doubles, the same limit that ParseToNumber holds
  // values to.
  return StepBoundsFromAttributes(mode, DecimalNumber(), DecimalNumber::FromDouble(-DBL_MAX),
                                  DecimalNumber::FromDouble(DBL_MAX), StepRule());
}

// NaN stands for "no number": it is the fallback for an empty or invalid value, and it is what the
// caller receives.
double NumberInputBehavior::ValueAsDouble() {
  DecimalNumber number = ParseToNumber(element().Value(), DecimalNumber::FromDouble(NAN));
  return number.IsFinite() ? number.ToDouble() : NAN;
}

void NumberInputBehavior::SetValueAsDouble(double value, ValueChangeEventBehavior events,
                                           BindingErrorState*) {
  // NaN and the infinities clear the field, so writing back the NaN that ValueAsDouble gives for
  // an empty field leaves it empty.
  if (!isfinite(value)) {
    RefString empty;
    MakeRefString(&empty, "");
    element().SetValue(empty, events);
    return;
  }
  element().SetValue(Serialize(DecimalNumber::FromDouble(value)), events);
}

// Checkable types. -------------------------------------------------------------------------------

namespace {

// The states a click on a checkable input changed, kept until its dispatch ends.
struct CheckableClickState final : ClickDispatchState {
  CheckableClickState(InputBehavior* view, bool was_checked, bool was_indeterminate)
      : ClickDispatchState(view), checked(was_checked), indeterminate(was_indeterminate) {}
  bool checked;
  bool indeterminate;
  // The radio that was checked before the click, null if there was none or it was the clicked one.
  // A root handle keeps it alive, since this struct is owned by a unique_ptr and not by the
  // collector.
  GcRootHandle<InputElement> previous_radio;
};

}  // namespace

// Applies the click's effect before listeners run, so that they see the new state, and returns
// what AfterClickDispatch needs to undo it. A disabled control changes nothing and returns null.
std::unique_ptr<ClickDispatchState> CheckableInputBehavior::BeforeClickDispatch(Event*) {
  InputElement& input = element();
  if (input.IsDisabledFormControl()) return nullptr;
  auto saved = std::make_unique<CheckableClickState>(this, input.checked(), input.indeterminate());
  if (input.IsRadioButton()) {
    // The group's checked radio has to be looked up before this input is checked; afterwards the
    // lookup could find this input instead.
    if (InputElement* previous = input.CheckedRadioButtonForGroup(); previous != &input) {
      saved->previous_radio = previous;
    }
    input.SetChecked(true);
  } else {
    input.SetIndeterminate(false);
    input.SetChecked(!saved->checked);
  }
  return saved;
}

// The state must come from BeforeClickDispatch of a checkable input, as the cast is unchecked. A
// canceled click restores the saved state and fires nothing; otherwise the input event goes out
// before the change event.
void CheckableInputBehavior::AfterClickDispatch(Event* event, ClickDispatchState& state) {
  auto& saved = static_cast<CheckableClickState&>(state);
  InputElement& input = element();
  if (event->DefaultPrevented()) {
    InputElement* previous = saved.previous_radio.Get();
    // Listeners may have changed the earlier radio's type during dispatch, so it is tested again.
    // If it no longer qualifies, this input's own checked state is restored instead.
    if (previous != nullptr && previous->IsRadioButton()) {
      previous->SetChecked(true);
    } else {
      input.SetChecked(saved.checked);
    }
    input.SetIndeterminate(saved.indeterminate);
    return;
  }
  // Clicking a radio that was already checked changes nothing, so neither event fires.
  if (saved.checked == input.checked() && saved.indeterminate == input.indeterminate()) return;
  input.DispatchInputEvent();
  input.DispatchChangeEventAfterCheck();
}

// An unchecked box or radio is left out of the form data; a checked one still has to meet the base
// class's conditions.
bool CheckableInputBehavior::ContributesToFormData() {
  return element().checked() && InputBehavior::ContributesToFormData();
}

SavedControlState TextFieldInputBehavior::SaveState() {
  InputElement& input = element();
  // An untouched field saves nothing, so on restore it keeps the value its attribute gives.
  // Passwords are not written to saved state at all.
  if (!input.value_dirty() || keyword_.string().EqualsCString(kPasswordKeyword)) {
    return SavedControlState();
  }
  RefString value = input.non_attribute_value();
  // A dirty field with a null value is saved as empty text, so that restoring it clears the field.
  if (value.IsNull()) MakeRefString(&value, "");
  return SavedControlState({value});
}

// An empty state leaves the field as it is. The password test is repeated here so that a saved
// value is not put into a password field either, and no change events are sent for the restored
// text.
void TextFieldInputBehavior::RestoreState(const SavedControlState& state) {
  if (state.value_count() == 0 || keyword_.string().EqualsCString(kPasswordKeyword)) return;
  element().SetValue(state.values()[0], ValueChangeEventBehavior::kNone);
}

// Saved whether or not the user changed it, unlike a text field, so a restore sets the checked
// state explicitly either way.
SavedControlState CheckableInputBehavior::SaveState() {
  RefString state;
  MakeRefString(&state, element().checked() ? "on" : "off");
  return SavedControlState({state});
}

void CheckableInputBehavior::RestoreState(const SavedControlState& state) {
  if (state.value_count() == 0) return;
  // Any text other than "on" unchecks the input.
  element().SetChecked(state.values()[0].EqualsCString("on"));
}

// The value argument is ignored, since for these types being checked is what counts. Read-only
// gives no exemption here, unlike in text and number fields.
bool CheckableInputBehavior::IsValueMissing(const RefString&) {
  InputElement& input = element();
  return IsRequired(input) && !input.checked();
}

// The messages that name each type's constraint.
// ---------------------------------------------------

namespace {

// Looks up a message that takes no arguments and converts its UTF-8 text to the engine's string
// type.
RefString LocaleText(int32_t number) {
  const std::string text = runtime_base::FormatLocaleMessage(number, {});
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

}  // namespace

RefString UrlInputBehavior::TypeMismatchMessage() {
  return LocaleText(runtime_base::kLocaleMessageUrlMismatch);
}

// The wording follows the same `multiple` test that IsTypeMismatchFor uses, so the message speaks
// of one address or of a list to match the check that failed.
RefString EmailInputBehavior::TypeMismatchMessage() {
  const bool multiple = !element().GetStoredAttribute(GetFormNames().multiple_attr).IsNull();
  return LocaleText(multiple ? runtime_base::kLocaleMessageEmailsMismatch
                             : runtime_base::kLocaleMessageEmailMismatch);
}

RefString NumberInputBehavior::BadInputMessage() {
  return LocaleText(runtime_base::kLocaleMessageNumberBadInput);
}

RefString CheckableInputBehavior::ValueMissingMessage() {
  return LocaleText(keyword_.string().EqualsCString("radio")
                        ? runtime_base::kLocaleMessageRadioMissing
                        : runtime_base::kLocaleMessageCheckboxMissing);
}

}  // namespace engine
