/*
 * Replaces `var()` and `@apply` references in style values with the tokens of the custom
 * properties they name, and stores an element's resolved custom properties as text in the tables
 * of its style. ResolveDeclared drains the state's map of declarations; a name is looked up
 * through ResolveCustomPropertyEntry, which recurses through SubstituteTokenRange when the value
 * holds references of its own. The resolver caches token results and owns them until it is
 * destroyed. The free functions further down apply the same substitution to standard properties
 * and shorthands, and rewrite registered values in computed form, which has to come after the
 * declarations are resolved and the font is known.
 */
#include "engine/css/resolver/custom_property_resolver.h"

#include <algorithm>
#include <tuple>

#include "engine/css/computed/style_flags.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/css/values/token_sequence.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

constexpr char kNamedSetReferenceName[] = "apply";

bool IsReferenceFunction(const StyleToken& token) {
  return token.type() == kFunctionToken && token.TextEqualsIgnoringCase("var");
}

bool IsNamedSetReference(const StyleToken& token) {
  return token.type() == kAtKeywordToken && token.TextEqualsIgnoringCase(kNamedSetReferenceName);
}

// The scan is flat, so a reference nested in another function or block, as in `calc(1px +
// var(--x))`, is found as well. ResolveDeclaredValue uses the answer to skip substitution.
bool HasReferences(const TokenSequenceData& data) {
  for (const StyleToken& token : data.tokens()) {
    if (IsReferenceFunction(token) || IsNamedSetReference(token)) return true;
  }
  return false;
}

// `set` is a list of single characters, not a sequence: "#-" matches either `#` or `-`.
bool IsDelimiterOf(const StyleToken& token, const char* set) {
  if (token.type() != kDelimiterToken) return false;
  for (const char* c = set; *c != 0; ++c) {
    if (token.delimiter() == static_cast<char16_t>(*c)) return true;
  }
  return false;
}

// Whether `a` written directly before `b` would read back as other tokens (an identifier and a
// number run together into a dimension, two identifiers into one, and so on).
bool NeedsSeparator(const StyleToken& a, const StyleToken& b) {
  // The test depends on order: a number before `%` would read back as a percentage, while `%`
  // before a number needs nothing. Only Serialize asks, and only at the edges of substituted text.
  StyleTokenType bt = b.type();
  bool b_name_like =
      bt == kIdentToken || bt == kFunctionToken || bt == kUrlToken || bt == kBadUrlToken;
  bool b_numeric = bt == kNumberToken || bt == kPercentageToken || bt == kDimensionToken;
  switch (a.type()) {
    // An identifier also has to be kept from a following `(`, which would turn it into a function
    // token. `-->` is listed because its hyphens would be taken into the name.
    case kIdentToken:
      return b_name_like || b_numeric || IsDelimiterOf(b, "-") || bt == kCdcToken ||
             bt == kLeftParenthesisToken;
    case kAtKeywordToken:
    case kHashToken:
    case kDimensionToken:
      return b_name_like || b_numeric || IsDelimiterOf(b, "-") || bt == kCdcToken;
    // `1` before `2` would read back as 12, and `1` before `px` as the dimension 1px.
    case kNumberToken:
      return b_name_like || b_numeric || IsDelimiterOf(b, "%");
    case kDelimiterToken:
      // `#` before a name would become a hash token, and `-` before a name or number would become
      // part of it.
      if (IsDelimiterOf(a, "#-")) return b_name_like || b_numeric || IsDelimiterOf(b, "-");
      if (IsDelimiterOf(a, "@")) return b_name_like || IsDelimiterOf(b, "-");
      // `.` before `5` would read back as .5, and `+` before `5` as a signed number.
      if (IsDelimiterOf(a, ".+")) return b_numeric;
      // `/` and `*` side by side would open a comment and swallow the text after them.
      if (IsDelimiterOf(a, "/")) return IsDelimiterOf(b, "*");
      return false;
    default:
      return false;
  }
}

// Drops whitespace tokens at both ends, moving the joins with the tokens.
void TrimWhitespace(CustomPropertyResolver::TokenBuilder* builder) {
  std::vector<StyleToken>& tokens = builder->tokens;
  while (!tokens.empty() && tokens.back().type() == kWhitespaceToken) tokens.pop_back();
  size_t lead = 0;
  while (lead < tokens.size() && tokens[lead].type() == kWhitespaceToken) ++lead;
  tokens.erase(tokens.begin(), tokens.begin() + static_cast<ptrdiff_t>(lead));
  // Joins are indexes into `tokens`, so they shift by the number of tokens dropped in front: with
  // two leading spaces, joins 1 and 3 become 0 and 1. Joins left beyond the new end are harmless,
  // because Serialize never reaches them.
  for (size_t& join : builder->joins) join = join >= lead ? join - lead : 0;
}

// Appends `range` to the builder, or nothing (false) when either substitution limit would be
// passed.
bool AppendWithinLimits(StyleTokenRange range, CustomPropertyResolver::TokenBuilder* out) {
  // Both limits are checked before anything is inserted, so a refused range leaves the builder as
  // it was. The total is cumulative over the whole builder, which is what stops values that keep
  // doubling each other, such as `--b: var(--a) var(--a)`.
  if (out->tokens.size() + range.size() > kMaximumSubstitutedTokens) return false;
  size_t bytes = out->bytes;
  for (const StyleToken& token : range) bytes += SubstitutedBytes(token);
  if (bytes > kMaximumSubstitutedBytes) return false;
  out->tokens.insert(out->tokens.end(), range.begin(), range.end());
  out->bytes = bytes;
  return true;
}

// The range only borrows the vector's storage; it must not be used after the vector grows, shrinks
// or is destroyed.
StyleTokenRange RangeOf(const std::vector<StyleToken>& tokens) {
  return StyleTokenRange(tokens.data(), tokens.data() + tokens.size());
}

// A lone CSS-wide keyword (the result of a fallback such as `var(--x, inherit)`).
const StyleValue* CssWideValueOf(const std::vector<StyleToken>& tokens) {
  // The keyword counts only when it is the whole value, so callers trim whitespace first. `inherit
  // 1px` has more than one token and goes on to the ordinary parser.
  if (tokens.size() != 1 || tokens[0].type() != kIdentToken) return nullptr;
  StyleValuePool& pool = StyleValuePool::Instance();
  switch (tokens[0].KeywordId()) {
    case kKeywordInherit:
      return pool.inherit_value();
    case kKeywordInitial:
      return pool.initial_value();
    case kKeywordUnset:
      return pool.unset_value();
    default:
      return nullptr;
  }
}

const PropertyRegistry* RegistryOf(const StyleResolutionState& state) {
  return PropertyRegistry::OfDocument(state.document());
}

const RegisteredCustomProperty* FindRegistration(const PropertyRegistry* registry,
                                                 const std::string& name) {
  // With no registrations the lookup ends here, before a string is built and interned for it.
  if (registry == nullptr || registry->size() == 0) return nullptr;
  RefString text;
  MakeRefStringFromUtf8(&text, name.data(), name.size());
  return registry->Find(InternedString(text));
}

// A registered value with relative lengths already resolved in its computed form: absolute
// lengths in px at zoom 1 (the form registered initial values are kept in), lists item by item.
const StyleValue* WithAbsoluteLengthsInPixels(const StyleValue* value,
                                              const LengthConversionData& unzoomed) {
  if (value == nullptr) return nullptr;
  if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    StyleValueList* computed = StyleValueList::Create(list.separator());
    // Items are converted recursively into a new list with the same separator, and `value` itself
    // is not modified.
    for (uint32_t i = 0; i < list.size(); ++i) {
      computed->Append(WithAbsoluteLengthsInPixels(list.item(i), unzoomed));
    }
    return computed;
  }
  if (!value->IsA(StyleValueClass::kNumeric)) return value;
  const auto& numeric = To<NumericStyleValue>(*value);
  const int32_t unit = numeric.UnitType();
  // Calculations, lengths already in px and numerics that are not lengths, such as percentages,
  // are returned as the same object.
  if (numeric.IsCalculated() || !IsLengthUnit(unit) || unit == kUnitPixels) return value;
  // For example, `1in` becomes 96px; the caller passes conversion data with zoom 1, so page zoom
  // is not baked into the stored value.
  return StyleValuePool::Instance().CreateNumeric(numeric.ComputeLengthDouble(unzoomed),
                                                  kUnitPixels);
}

}  // namespace

// Keeps a reference to `state` and looks the registry up once, so the state must outlive the
// resolver.
CustomPropertyResolver::CustomPropertyResolver(StyleResolutionState& state)
    : state_(state), registry_(RegistryOf(state)) {}

CustomPropertyResolver::~CustomPropertyResolver() {
  // Drops the one reference that Keep took for each cached value. Pointers returned by
  // ResolveCustomPropertyEntry are borrowed from this cache and must not be relied on after this.
  for (auto& [name, data] : resolved_) {
    if (data != nullptr) data->Release();
  }
}

const RegisteredCustomProperty* CustomPropertyResolver::RegistrationOf(
    const std::string& name) const {
  return FindRegistration(registry_, name);
}

void CustomPropertyResolver::ResolveDeclared() {
  auto& declared = state_.declared_custom_properties();
  while (!declared.empty()) {
    // The name is copied because resolving erases its map entry, and may erase others that it
    // refers to. For the same reason the loop starts again from `begin()` instead of advancing an
    // iterator.
    std::string name = declared.begin()->first;
    ResolveCustomPropertyEntry(name);
    // A name met past the depth limit stays declared; it is resolved here on a fresh stack.
    declared.erase(name);
  }
}

const TokenSequenceData* CustomPropertyResolver::ResolveCustomPropertyEntry(
    const std::string& name) {
  // A name met again while it is being resolved closes a cycle: it and every name resolved
  // inside it since are on the cycle.
  auto open = std::find(resolving_.begin(), resolving_.end(), name);
  if (open != resolving_.end()) {
    // Only the part of the stack from the repeated name onward is marked. With `--c: var(--a)`,
    // `--a: var(--b)` and `--b: var(--a)`, the stack is c, a, b when a is met again, so a and b
    // lose their values while c can still use a fallback.
    in_cycle_.insert(open, resolving_.end());
    return nullptr;
  }
  auto& declared = state_.declared_custom_properties();
  auto found = declared.find(name);
  if (found != declared.end()) {
    // Bounds the recursion through names. Nothing is cached or erased here, so the reference that
    // went too deep sees no value, but the name can still be resolved later.
    if (resolving_.size() >= kMaximumReferenceDepth) return nullptr;
    const TokenSequenceData* value = found->second;
    // The entry leaves the map before its value is resolved, since nested resolution changes the
    // same map. While the value is being substituted, the name is on `resolving_` instead, which
    // is how a second meeting is recognised.
    declared.erase(found);
    return ResolveDeclaredValue(name, *value, RegistrationOf(name));
  }
  auto cached = resolved_.find(name);
  if (cached != resolved_.end()) {
    // A cached null means the name was resolved and has no value of its own. References then see
    // the registered initial value, or null when the name is not registered.
    if (cached->second == nullptr) return InitialValueOf(RegistrationOf(name));
    return cached->second;
  }
  return FromTable(name);
}

TokenSequenceData* CustomPropertyResolver::ResolveCustomPropertyTokens(
    const std::string& name, const TokenSequenceData& data, std::string* text) {
  TokenBuilder builder;
  // Push and pop must enclose the substitution exactly: the stack serves both to detect cycles and
  // to measure depth.
  resolving_.push_back(name);
  bool ok = SubstituteTokenRange(data.Range(), &builder);
  resolving_.pop_back();
  // A name on a cycle has no value, whatever its substitution gave.
  if (in_cycle_.erase(name) != 0) ok = false;
  if (!ok) return nullptr;
  TrimWhitespace(&builder);
  *text = Serialize(builder);
  // `text` is filled only on this path. The new object comes with a reference that
  // ResolveDeclaredValue either releases or hands to Keep.
  return TokenSequenceData::CreateResolved(RangeOf(builder.tokens), data.backing(),
                                           data.syntax_flag());
}

const TokenSequenceData* CustomPropertyResolver::ResolveDeclaredValue(
    const std::string& name, const TokenSequenceData& declared,
    const RegisteredCustomProperty* registration) {
  std::string text;
  TokenSequenceData* result = nullptr;
  if (HasReferences(declared)) {
    result = ResolveCustomPropertyTokens(name, declared, &text);
  } else {
    // A value without references is its own resolved value.
    StyleTokenRange range = declared.Range();
    // The builder has no joins, so Serialize adds no separators and writes the tokens one after
    // another.
    TokenBuilder builder;
    builder.tokens.assign(range.begin(), range.end());
    text = Serialize(builder);
    result = TokenSequenceData::CreateResolved(range, declared.backing(), declared.syntax_flag());
  }
  // A registered property's value must match its syntax; one that does not is invalid and
  // takes the registered initial value.
  if (result != nullptr && registration != nullptr &&
      result->ParseForSyntax(registration->syntax()) == nullptr) {
    result->Release();
    result = nullptr;
  }
  // The table and the cache are updated together, so later readers of the style and later
  // references agree. A null text removes any entry under the name, so an invalid declaration does
  // not leave an older value showing through.
  WriteToTable(name, result != nullptr ? &text : nullptr);
  Keep(name, result);
  if (result == nullptr) return InitialValueOf(registration);
  return result;
}

const TokenSequenceData* CustomPropertyResolver::InitialValueOf(
    const RegisteredCustomProperty* registration) {
  return registration != nullptr ? registration->initial_tokens() : nullptr;
}

const TokenSequenceData* CustomPropertyResolver::FromTable(const std::string& name) {
  // A registered property that does not inherit is read from the style's own table: the style
  // holds it there only when a declaration of this element (or an explicit inherit) set it.
  const RegisteredCustomProperty* registration = RegistrationOf(name);
  const runtime_base::CustomPropertyTable* table =
      CustomPropertyTableOf(*state_.style(), registration == nullptr || registration->inherits());
  const std::string* text = table != nullptr ? table->Find(name) : nullptr;
  if (text == nullptr) {
    // The miss is cached too, so another reference to the same name does not search the table
    // again.
    Keep(name, nullptr);
    return InitialValueOf(registration);
  }
  RefString value_text;
  MakeRefStringFromUtf8(&value_text, text->data(), text->size());
  // The tables hold text, so the value has to be tokenized again here; Keep then caches the tokens
  // for the life of the resolver.
  StyleTokenizer tokenizer(value_text);
  return Keep(name, TokenSequenceData::Create(tokenizer.Range()));
}

const TokenSequenceData* CustomPropertyResolver::Keep(const std::string& name,
                                                      TokenSequenceData* data) {
  // Takes over the caller's reference to `data`, which may be null. If the name already has an
  // entry, `try_emplace` leaves it alone, and the old value is released before the new one
  // replaces it.
  auto [it, inserted] = resolved_.try_emplace(name, data);
  if (!inserted) {
    if (it->second != nullptr) it->second->Release();
    it->second = data;
  }
  return data;
}

namespace {

// Writes `text` (null: removes) under `name` in the table that `group(style)` gives the slot of,
// copying the group and the table only when the value changes.
template <typename Group>
void SetTableValue(const runtime_base::CustomPropertyTable* table, const std::string& name,
                   const std::string* text, Group group) {
  const std::string* current = table != nullptr ? table->Find(name) : nullptr;
  // Compares before `group()` is called, because asking for the mutable group is already enough to
  // copy it. Removing a missing name or setting an equal text therefore costs no copy.
  if (text == nullptr ? current == nullptr : current != nullptr && *current == *text) return;
  runtime_base::StyleGroupRef<runtime_base::CustomPropertyTable>* slot = group();
  // A style may have no table yet; one is created only when there is really something to write.
  if (!*slot) *slot = runtime_base::StyleGroupRef<runtime_base::CustomPropertyTable>::Create();
  runtime_base::CustomPropertyTable* mutable_table =
      runtime_base::CustomPropertyTable::MutableAccess(slot);
  if (text == nullptr) {
    mutable_table->Remove(name);
  } else {
    mutable_table->Set(name, *text);
  }
}

}  // namespace

// The current table is read through the const accessor, and the mutable one is wrapped in a lambda
// so that SetTableValue can put off calling it until a change is certain.
void SetInheritedCustomPropertyValue(ComputedStyle& style, const std::string& name,
                                     const std::string* text) {
  SetTableValue(style.inherited_extra().custom_properties.get(), name, text,
                [&style] { return &style.MutableInheritedExtra()->custom_properties; });
}

void SetNonInheritedCustomPropertyValue(ComputedStyle& style, const std::string& name,
                                        const std::string* text) {
  SetTableValue(style.extra().custom_properties.get(), name, text,
                [&style] { return &style.MutableExtra()->custom_properties; });
}

void SetCustomPropertyValue(ComputedStyle& style, const std::string& name, const std::string* text,
                            bool inherits) {
  if (inherits) {
    SetInheritedCustomPropertyValue(style, name, text);
  } else {
    SetNonInheritedCustomPropertyValue(style, name, text);
  }
}

void CustomPropertyResolver::WriteToTable(const std::string& name, const std::string* text) {
  // An unregistered name counts as inheriting. FromTable makes the same choice, and the two must
  // stay in step or a value would be written to one table and looked for in the other.
  const RegisteredCustomProperty* registration = RegistrationOf(name);
  SetCustomPropertyValue(*state_.style(), name, text,
                         registration == nullptr || registration->inherits());
}

// On false, `out` may hold a partial result, which callers must discard. A failed reference does
// not stop the walk, so references after it are still resolved and cycles through them found; only
// a literal token that passes a limit ends it at once.
bool CustomPropertyResolver::SubstituteTokenRange(StyleTokenRange range, TokenBuilder* out) {
  bool ok = true;
  while (!range.AtEnd()) {
    const StyleToken& token = range.Peek();
    if (IsReferenceFunction(token) && token.block_kind() == kTokenBlockStart) {
      StyleTokenRange contents = range.ConsumeBlock();
      if (!ResolveReferenceFunction(contents, out)) ok = false;
      continue;
    }
    if (IsNamedSetReference(token)) {
      // Has no result to check: an `@apply` that cannot be resolved adds nothing but does not make
      // the value invalid, unlike a failed `var()`.
      ResolveNamedSetReference(range, out);
      continue;
    }
    // Other functions and blocks are not taken whole. Their opening token is copied alone and the
    // loop walks on into the contents, so `var()` inside `calc()` is reached without special
    // handling.
    const StyleToken& next = range.Consume();
    if (!AppendWithinLimits(StyleTokenRange(&next, &next + 1), out)) return false;
  }
  return ok;
}

bool CustomPropertyResolver::ResolveReferenceFunction(StyleTokenRange contents, TokenBuilder* out) {
  // The name, then nothing or a comma and the fallback (its outer whitespace is no part of it).
  contents.ConsumeWhitespace();
  std::string name = StyleTextUtf8(contents.ConsumeIncludingWhitespace().TextString());
  bool has_fallback = contents.Peek().type() == kCommaToken;
  // Works on a copy of the range. For `var(--x, 4px )` the steps below skip the comma and the
  // space after it, then cut the space at the end, leaving just `4px`.
  StyleTokenRange fallback = contents;
  if (has_fallback) {
    fallback.Consume();
    fallback.ConsumeWhitespace();
    const StyleToken* end = fallback.end();
    while (end != fallback.begin() && end[-1].type() == kWhitespaceToken) --end;
    fallback = fallback.MakeSubRange(end);
  }
  const TokenSequenceData* value = ResolveCustomPropertyEntry(name);
  if (value != nullptr) {
    // The value's own result decides success. Whatever happens in the fallback pass below cannot
    // change `ok`.
    bool ok = AppendResolved(*value, out);
    // The fallback is resolved anyway, and the result dropped, so that a cycle through it is
    // found.
    if (has_fallback && fallback_depth_ < kMaximumReferenceDepth) {
      // Fallbacks nested in fallbacks, as in `var(--a, var(--b, var(--c)))`, recurse without
      // adding to `resolving_`, so they need a depth count of their own.
      ++fallback_depth_;
      TokenBuilder scratch;
      (void)SubstituteTokenRange(fallback, &scratch);
      --fallback_depth_;
    }
    return ok;
  }
  // An empty fallback still counts as one: `var(--x,)` substitutes no tokens and succeeds, while
  // `var(--x)` without a value fails.
  if (!has_fallback || fallback_depth_ >= kMaximumReferenceDepth) return false;
  ++fallback_depth_;
  // The positions before and after the fallback are recorded, since tokens that were not
  // neighbours in the source meet there.
  out->joins.push_back(out->tokens.size());
  bool ok = SubstituteTokenRange(fallback, out);
  out->joins.push_back(out->tokens.size());
  --fallback_depth_;
  return ok;
}

void CustomPropertyResolver::ResolveNamedSetReference(StyleTokenRange& range, TokenBuilder* out) {
  // The range is the caller's own, so the keyword, the name and an optional semicolon are consumed
  // before any check. A malformed reference is thus dropped from the output instead of being
  // copied.
  range.ConsumeIncludingWhitespace();
  const StyleToken& name_token = range.ConsumeIncludingWhitespace();
  if (range.Peek().type() == kSemicolonToken) range.Consume();
  if (name_token.type() != kIdentToken) return;
  const TokenSequenceData* value =
      ResolveCustomPropertyEntry(StyleTextUtf8(name_token.TextString()));
  if (value == nullptr) return;
  // Only a value that is one braced block contributes: the block's contents.
  StyleTokenRange tokens = value->Range();
  tokens.ConsumeWhitespace();
  if (tokens.Peek().type() != kLeftBraceToken) return;
  StyleTokenRange block = tokens.ConsumeBlock();
  tokens.ConsumeWhitespace();
  // Tokens after the closing brace disqualify the value: `{color: red}` is used, `{color: red}
  // 1px` is not.
  if (!tokens.AtEnd()) return;
  size_t start = out->tokens.size();
  // The joins are recorded only once the block has really been appended, so a refused block leaves
  // no trace in the builder.
  if (!AppendWithinLimits(block, out)) return;
  out->joins.push_back(start);
  out->joins.push_back(out->tokens.size());
}

bool CustomPropertyResolver::AppendResolved(const TokenSequenceData& data, TokenBuilder* out) {
  size_t start = out->tokens.size();
  if (!AppendWithinLimits(data.Range(), out)) return false;
  out->joins.push_back(start);
  out->joins.push_back(out->tokens.size());
  return true;
}

std::string CustomPropertyResolver::Serialize(const TokenBuilder& builder) {
  std::vector<size_t> joins = builder.joins;
  // The loop moves a single cursor forward through the joins, so they must be in ascending order.
  // An empty substitution records the same position twice, which the cursor simply passes over.
  std::sort(joins.begin(), joins.end());
  size_t next_join = 0;
  StringAccumulator text;
  for (size_t i = 0; i < builder.tokens.size(); ++i) {
    while (next_join < joins.size() && joins[next_join] < i) ++next_join;
    bool at_join = next_join < joins.size() && joins[next_join] == i;
    if (i > 0 && at_join && NeedsSeparator(builder.tokens[i - 1], builder.tokens[i])) {
      text.AppendCString("/**/");
    }
    builder.tokens[i].Serialize(&text);
  }
  RefString out;
  text.ToString(&out);
  return StyleTextUtf8(out);
}

const RegisteredCustomProperty* CustomPropertyRegistration(const StyleResolutionState& state,
                                                           const std::string& name) {
  return FindRegistration(RegistryOf(state), name);
}

void DropNonInheritedRegisteredProperties(StyleResolutionState& state) {
  const PropertyRegistry* registry = RegistryOf(state);
  if (registry == nullptr || registry->size() == 0) return;
  const runtime_base::CustomPropertyTable* table =
      state.style()->inherited_extra().custom_properties.get();
  if (table == nullptr) return;
  // The names are collected first, because removing entries while iterating would disturb the
  // loop. When there are none, the function returns before it asks for mutable access to the
  // shared group.
  std::vector<std::string> dropped;
  for (const auto& [name, text] : table->entries) {
    const RegisteredCustomProperty* registration = FindRegistration(registry, name);
    if (registration != nullptr && !registration->inherits()) dropped.push_back(name);
  }
  if (dropped.empty()) return;
  runtime_base::InheritedExtraData* extra = state.style()->MutableInheritedExtra();
  runtime_base::CustomPropertyTable* mutable_table =
      runtime_base::CustomPropertyTable::MutableAccess(&extra->custom_properties);
  for (const std::string& name : dropped) mutable_table->Remove(name);
}

void ResolveCustomPropertyReferences(StyleResolutionState& state) {
  // Optimization: with nothing declared the table is as the keywords left it, and a resolver is
  // made only when a standard property asks for one.
  if (state.declared_custom_properties().empty()) {
    // Discarding the resolver keeps results cached from earlier values out of later lookups.
    state.DiscardCustomPropertyResolver();
    return;
  }
  // Starts from a new resolver, so its cache, cycle marks and stack are empty when the
  // declarations are drained.
  state.ResetCustomPropertyResolver().ResolveDeclared();
}

namespace {

void ComputeRegisteredValuesOf(StyleResolutionState& state, const PropertyRegistry& registry,
                               const runtime_base::CustomPropertyTable& table, bool inherited,
                               std::vector<std::tuple<std::string, std::string, bool>>* computed) {
  for (const auto& [name, text] : table.entries) {
    const RegisteredCustomProperty* registration = FindRegistration(&registry, name);
    // A property of the universal syntax keeps its tokens as they are.
    if (registration == nullptr || registration->syntax().IsUniversal()) continue;
    RefString value_text;
    MakeRefStringFromUtf8(&value_text, text.data(), text.size());
    StyleTokenizer tokenizer(value_text);
    TokenSequenceData* data = TokenSequenceData::Create(tokenizer.Range());
    const StyleValue* parsed = data->ParseForSyntax(registration->syntax());
    data->Release();
    // Text that does not match the syntax is left in the table unchanged.
    if (parsed == nullptr) continue;
    // Font-relative and viewport lengths, and calculations of lengths, become px now that the
    // element's font is known.
    const StyleValue* resolved = ResolveRelativeLengthValue(state.conversion_data(), parsed);
    LengthConversionData unzoomed = state.conversion_data();
    // Changes only this local copy; the state's conversion data keeps its zoom.
    unzoomed.zoom = 1;
    resolved = WithAbsoluteLengthsInPixels(resolved, unzoomed);
    if (resolved == nullptr) continue;
    std::string resolved_text = StyleTextUtf8(resolved->ToText());
    // Only texts that differ are gathered, so a value already in computed form causes no write.
    // The flag records which of the two tables the value came from, so it goes back to the same
    // one.
    if (resolved_text != text) {
      computed->emplace_back(name, std::move(resolved_text), inherited);
    }
  }
}

}  // namespace

void ComputeRegisteredCustomPropertyValues(StyleResolutionState& state) {
  const PropertyRegistry* registry = RegistryOf(state);
  if (registry == nullptr || registry->size() == 0 || state.style() == nullptr) return;
  // The computed texts are gathered first: writing may copy the shared tables.
  std::vector<std::tuple<std::string, std::string, bool>> computed;
  for (bool inherited : {true, false}) {
    const runtime_base::CustomPropertyTable* table =
        CustomPropertyTableOf(*state.style(), inherited);
    if (table != nullptr) {
      ComputeRegisteredValuesOf(state, *registry, *table, inherited, &computed);
    }
  }
  for (const auto& [name, text, inherits] : computed)
    SetCustomPropertyValue(*state.style(), name, &text, inherits);
}

const StyleValue* SubstituteValueReferences(StyleResolutionState& state, int32_t id,
                                            const StyleValue* value) {
  // Every failure below, from a missing reference to a parse error, ends in `unset`, so the caller
  // always gets a value.
  const StyleValue* unset = StyleValuePool::Instance().unset_value();
  if (value == nullptr || !value->IsA(StyleValueClass::kVariableReference)) return unset;
  const TokenSequenceData* data = To<ValueWithReferences>(*value).data();
  if (data == nullptr) return unset;
  CustomPropertyResolver::TokenBuilder builder;
  if (!state.custom_property_resolver().SubstituteTokenRange(data->Range(), &builder)) {
    return unset;
  }
  TrimWhitespace(&builder);
  // Checked before parsing, so that `var(--x, inherit)` gives the keyword's own value object when
  // `--x` has no value.
  if (const StyleValue* wide = CssWideValueOf(builder.tokens)) return wide;
  PropertySetEntryVector unused;
  StylePropertyParser parser(RangeOf(builder.tokens), *StyleParserContext::Default(), &unused);
  const StyleValue* parsed = parser.ParseSingleValue(id, 0);
  // The parser must have used up all tokens. If it reads one value from `1px 2px` and stops, the
  // rest makes the whole declaration `unset`.
  return parsed != nullptr && parser.range().AtEnd() ? parsed : unset;
}

const StyleValue* ResolvePendingSubstitution(StyleResolutionState& state, int32_t id,
                                             const StyleValue* pending) {
  const StyleValue* unset = StyleValuePool::Instance().unset_value();
  if (pending == nullptr || !pending->IsA(StyleValueClass::kPendingSubstitution)) return unset;
  // The cache is keyed by the pending object itself, so longhands that share it have the shorthand
  // substituted and parsed once. The entry is made before the attempt, so a failure stays behind
  // as an empty map and is not tried again.
  auto [entry, inserted] = state.pending_substitution_cache().try_emplace(pending);
  PropertyIdValueMap& values = entry->second;
  if (inserted) {
    const auto& substitution = To<PendingSubstitutionValue>(*pending);
    const ValueWithReferences* reference = substitution.value();
    CustomPropertyResolver::TokenBuilder builder;
    if (reference != nullptr && reference->data() != nullptr &&
        state.custom_property_resolver().SubstituteTokenRange(reference->data()->Range(),
                                                              &builder)) {
      TrimWhitespace(&builder);
      PropertySetEntryVector parsed;
      if (StylePropertyParser::ParseDeclarationValue(
              substitution.shorthand(), false, RangeOf(builder.tokens),
              *StyleParserContext::Default(), &parsed, kRuleTypeStyle)) {
        // A later pair for the same longhand replaces an earlier one.
        for (const PropertySetEntry& longhand : parsed) {
          // The alias bit is cleared here and again in the lookup below, so an alias and its
          // property find the same entry.
          values[longhand.id() & ~kPropertyIdAliasBit] = longhand.value;
        }
      }
    }
  }
  auto found = values.find(id & ~kPropertyIdAliasBit);
  return found != values.end() && found->second != nullptr ? found->second : unset;
}

}  // namespace engine
