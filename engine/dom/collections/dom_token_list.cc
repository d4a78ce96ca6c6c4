/*
 * Edits a space-separated attribute value as text and answers questions about it from a parsed
 * token set. An edit builds new text from Value() and hands it to SetValue; the token set changes
 * only when the owner reports the value back through DidUpdateValue. Length, Contains and Item
 * therefore show an edit only after that report. The script-facing calls validate their tokens
 * before anything is written, while AddToken and RemoveToken rely on their caller for that. Token
 * sets are shared between users of the same value, so a list takes and releases references to
 * them.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/collections/dom_token_list.h"

#include <string>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/live_collection_hooks.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"

namespace engine {
namespace {

// Only these five units separate tokens. A vertical tab or a no-break space is an ordinary part of
// a token.
bool IsHtmlSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool HasHtmlSpace(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (IsHtmlSpace(text[i])) return true;
  }
  return false;
}

void AppendText(std::u16string* out, const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) out->push_back(text[i]);
}

RefString FromUnits(const std::u16string& units) {
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

// Compares unit by unit, so case matters. The length test comes first and keeps the index in range
// for both texts.
bool TextEquals(const std::u16string& units, const RefString& text) {
  if (units.size() != text.Length()) return false;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (units[i] != text[i]) return false;
  }
  return true;
}

}  // namespace

DomTokenList::~DomTokenList() { SharedTokenSet::Release(&tokens_); }

// The empty test comes first, so a token made only of spaces, such as a single tab, fails with the
// second error and not the first.
bool DomTokenList::ValidateToken(const RefString& token, BindingErrorState* errors) {
  if (token.IsNull() || token.IsEmpty()) {
    errors->ThrowDomException(10, "A token must not be empty.");
    return false;
  }
  if (HasHtmlSpace(token)) {
    std::u16string message = u"The token '";
    AppendText(&message, token);
    message += u"' holds a space, which a token may not.";
    errors->ThrowDomException(4, FromUnits(message));
    return false;
  }
  return true;
}

// Stops at the first bad token, so the error raised is that token's.
bool DomTokenList::ValidateTokens(const std::vector<RefString>& tokens, BindingErrorState* errors) {
  for (const RefString& token : tokens) {
    if (!ValidateToken(token, errors)) return false;
  }
  return true;
}

uint32_t DomTokenList::Length() const { return tokens_ != nullptr ? tokens_->size() : 0; }

bool DomTokenList::ValidateTokenValue(const RefString& token, BindingErrorState* errors) {
  errors->ThrowTypeError("This token list has no set of supported tokens.");
  return false;
}

// Validates while collecting and writes once at the end, so a bad token late in the list leaves
// the value untouched. With the value "b  a", adding c, c and a queues a single c and gives "b  a
// c". If nothing is queued, nothing is written, unlike in Remove.
void DomTokenList::Add(const std::vector<RefString>& tokens, BindingErrorState* errors) {
  std::vector<RefString> pending;
  std::vector<InternedString> pending_interned;
  for (const RefString& token : tokens) {
    if (!ValidateToken(token, errors)) return;
    InternedString interned(token);
    if (Contains(interned)) continue;
    bool queued = false;
    // Contains cannot see tokens queued in this same call, so repeats are looked for here.
    for (const InternedString& other : pending_interned) queued |= other == interned;
    if (queued) continue;
    pending.push_back(token);
    pending_interned.push_back(interned);
  }
  if (!pending.empty()) SetValue(AddTokensToString(Value(), pending));
}

void DomTokenList::Remove(const std::vector<RefString>& tokens, BindingErrorState* errors) {
  if (!ValidateTokens(tokens, errors)) return;
  // RemoveTokensFromString also tidies the spacing, so it is used only if some token is present.
  // Removing zz from " c  d " writes back exactly " c  d ".
  bool any_present = false;
  for (const RefString& token : tokens) any_present |= Contains(InternedString(token));
  // The attribute is written back even when nothing was removed.
  SetValue(any_present ? RemoveTokensFromString(Value(), tokens) : Value());
}

void DomTokenList::AddToken(const RefString& token) {
  if (!Contains(InternedString(token))) SetValue(AddTokensToString(Value(), {token}));
}

void DomTokenList::RemoveToken(const RefString& token) {
  if (Contains(InternedString(token))) SetValue(RemoveTokensFromString(Value(), {token}));
}

bool DomTokenList::Contains(const InternedString& token) const {
  if (tokens_ == nullptr) return false;
  for (uint32_t i = 0; i < tokens_->size(); ++i) {
    // Interned strings of equal text share one record, so comparing the pointers compares the
    // texts.
    if ((*tokens_)[i].record() == token.record()) return true;
  }
  return false;
}

RefString DomTokenList::Item(uint32_t index) const {
  if (index >= Length()) return RefString();
  // Length() is virtual, so an override could answer more than tokens_ holds; this stops the read
  // before it goes out of range.
  KILN_CHECK(tokens_ != nullptr && index < tokens_->size(), "a token list's length is its tokens'");
  return (*tokens_)[index].string();
}

bool DomTokenList::ContainsChecked(const RefString& token, BindingErrorState* errors) const {
  if (!ValidateToken(token, errors)) return false;
  return Contains(InternedString(token));
}

bool DomTokenList::Toggle(const RefString& token, bool has_force, bool force,
                          BindingErrorState* errors) {
  if (!ValidateToken(token, errors)) return false;
  if (has_force) {
    if (force) {
      AddToken(token);
    } else {
      RemoveToken(token);
    }
    // With force, the answer is the state asked for, whether or not the value had to change.
    return force;
  }
  if (Contains(InternedString(token))) {
    RemoveToken(token);
    return false;
  }
  AddToken(token);
  return true;
}

void DomTokenList::DidUpdateValue(const RefString& value) {
  // Compares records, not text. Equal text in another record merely has its token set looked up
  // again.
  bool changed = value.record() != value_.record();
  value_ = value;
  if (changed) {
    if (value.IsNull()) {
      SharedTokenSet::Release(&tokens_);
    } else {
      SharedTokenSet::Assign(&tokens_, SharedTokenSet::GetOrCreate(InternedString(value)));
    }
  }
  // The observer is told even if the value is the same, and only after the tokens are up to date,
  // so it can read the list.
  if (observer_ != nullptr) observer_->TokenListValueChanged();
}

RefString AddTokensToString(const RefString& value, const std::vector<RefString>& tokens) {
  std::u16string out;
  AppendText(&out, value);
  // Only the end of the old value matters: "x " plus a gives "x a", and an empty value gives "a".
  // Spacing inside the old value is kept as it is.
  bool needs_space = !out.empty() && !IsHtmlSpace(out.back());
  for (const RefString& token : tokens) {
    if (needs_space) out.push_back(u' ');
    AppendText(&out, token);
    needs_space = true;
  }
  return FromUnits(out);
}

// Copies token by token, leaving at most one space after each. For "a  \t b   c" without b, out is
// "a " when b is read; the removal drops that space and skips those after b, then one space is put
// back, giving "a c".
RefString RemoveTokensFromString(const RefString& value, const std::vector<RefString>& tokens) {
  std::u16string out;
  const uint32_t length = value.Length();
  uint32_t p = 0;
  while (p < length) {
    while (p < length && IsHtmlSpace(value[p])) ++p;
    std::u16string token;
    while (p < length && !IsHtmlSpace(value[p])) token.push_back(value[p++]);
    bool removed = false;
    for (const RefString& candidate : tokens) removed |= TextEquals(token, candidate);
    if (removed) {
      while (p < length && IsHtmlSpace(value[p])) ++p;
      while (!out.empty() && IsHtmlSpace(out.back())) out.pop_back();
    } else {
      out += token;
    }
    // No space is added while out is empty, so a removed first token leaves no leading space.
    if (p < length && !out.empty()) out.push_back(u' ');
  }
  // A value that ends in spaces, such as "x ", leaves "x " in out after its last token; this drops
  // that space.
  if (!out.empty() && IsHtmlSpace(out.back())) out.pop_back();
  return FromUnits(out);
}

AttributeTokenList::AttributeTokenList(Element* owner, const QualifiedName* attribute)
    : owner_(owner), attribute_(attribute) {
  // Reads the attribute at once, so the list has its tokens before the first change is reported.
  DidUpdateValue(owner->GetStoredAttribute(attribute));
}

// The list keeps its element alive, which SetValue depends on.
void AttributeTokenList::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

// Leaves value_ alone: the new value reaches the list when the attribute change is reported
// through DidUpdateValue.
void AttributeTokenList::SetValue(const RefString& value) {
  owner_->SetAttribute(const_cast<QualifiedName*>(attribute_), value);
}

}  // namespace engine

namespace engine {

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord DomTokenList::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "DOMTokenList", kWrapperClassIdOther << 1};

// An element has its class list read its value again through this
// (engine/dom/nodes/live_collection_hooks.h).
[[maybe_unused]] const bool kDomTokenListLiveCollectionHooksFilledIn = [] {
  SetLiveCollectionHooks({.class_list_value_updated = [](DomTokenList* list,
                                                         const RefString& value) {
    list->DidUpdateValue(value);
  }});
  // The constant exists so that the hook is set during static initialization; its value is not
  // read.
  return true;
}();

}  // namespace engine
