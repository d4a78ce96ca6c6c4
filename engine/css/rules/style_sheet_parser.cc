#include "engine/css/rules/style_sheet_parser.h"

#include <string.h>

#include <optional>

#include "base/check/check.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/open_hash_table.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {

namespace {

constexpr uint32_t kMaximumEntries = 0x800000;

// The range up to the next semicolon at nesting depth 0 (whole component values).
StyleTokenRange ConsumeUpToSemicolon(StyleTokenRange& range) {
  return range.ConsumeUpTo(kSemicolonToken, kSemicolonToken);
}

}  // namespace

SourceRangeRecorder::SourceRangeRecorder(StyleSourceObserver* observer,
                                         const StyleTokenizer& tokenizer,
                                         const StyleTokenOffsets& offsets)
    : observer_(observer), first_token_(tokenizer.tokens()), offsets_(offsets) {}

uint32_t SourceRangeRecorder::IndexOf(const StyleToken* token) const {
  return static_cast<uint32_t>(token - first_token_);
}

uint32_t SourceRangeRecorder::OffsetOf(const StyleToken* token) const {
  uint32_t index = IndexOf(token);
  KILN_CHECK(index < offsets_.token_starts.size(), "token offset out of range");
  return offsets_.token_starts[index];
}

void SourceRangeRecorder::ReportCommentsUpTo(uint32_t index) {
  while (comment_cursor_ < offsets_.comments.size() &&
         offsets_.comments[comment_cursor_].next_token <= index) {
    const StyleCommentRecord& comment = offsets_.comments[comment_cursor_++];
    observer_->OnComment(comment.start, comment.end);
  }
}

void SourceRangeRecorder::SkipCommentsUpTo(uint32_t index) {
  while (comment_cursor_ < offsets_.comments.size() &&
         offsets_.comments[comment_cursor_].next_token <= index) {
    ++comment_cursor_;
  }
}

StyleSheetParser::StyleSheetParser(const StyleParserContext& context, SourceRangeRecorder* recorder,
                                   ParsedStyleSheet* sheet)
    : context_(context), recorder_(recorder), sheet_(sheet) {}

void StyleSheetParser::ConsumeDeclarationList(StyleTokenRange range, int32_t rule_type) {
  bool observe =
      recorder_ != nullptr && (rule_type == kRuleTypeStyle || rule_type == kRuleTypeKeyframe);
  if (observe) {
    uint32_t start_index = recorder_->IndexOf(range.begin());
    uint32_t brace = start_index == 0 ? 0 : recorder_->OffsetOf(range.begin() - 1);
    recorder_->observer()->OnRuleBodyStart(brace);
    if (start_index > 0) recorder_->SkipCommentsUpTo(start_index - 1);
  }
  while (!range.AtEnd()) {
    const StyleToken& token = range.Peek();
    switch (token.type()) {
      case kWhitespaceToken:
      case kSemicolonToken:
        range.Consume();
        break;
      case kIdentToken: {
        if (observe) recorder_->ReportCommentsUpTo(recorder_->IndexOf(range.begin()));
        StyleTokenRange declaration = ConsumeUpToSemicolon(range);
        ConsumeDeclaration(declaration, rule_type);
        if (observe) recorder_->SkipCommentsUpTo(recorder_->IndexOf(declaration.end()));
        break;
      }
      case kAtKeywordToken: {
        // At-rules inside a block are consumed whole and dropped; only a named-set reference
        // ("@apply --name;") in a style block has an effect, through the entry it adds.
        int32_t allowed = rule_type == kRuleTypeStyle && IsStyleSwitchOn(StyleSwitch::kApplyRule)
                              ? kAllowApplyRules
                              : kAllowNoRules;
        (void)ConsumeAtRule(range, allowed);
        break;
      }
      default:
        ConsumeUpToSemicolon(range);
        break;
    }
  }
  if (observe) {
    recorder_->ReportCommentsUpTo(recorder_->IndexOf(range.end()));
    recorder_->observer()->OnRuleBodyEnd(recorder_->OffsetOf(range.end()));
  }
}

void StyleSheetParser::ConsumeDeclaration(StyleTokenRange range, int32_t rule_type) {
  const StyleToken* start = range.begin();
  const StyleToken& name = range.ConsumeIncludingWhitespace();
  int32_t id = PropertyIdOfName(name);
  if (range.Consume().type() != kColonToken) return;
  // "! important" at the end, with any whitespace around its parts.
  const StyleToken* value_end = range.end();
  const StyleToken* last = value_end;
  while (last != range.begin() && last[-1].type() == kWhitespaceToken) --last;
  bool important = false;
  // Optimization: the length is compared first, sparing the call for most values' last words.
  if (last != range.begin() && last[-1].type() == kIdentToken && last[-1].length == 9 &&
      last[-1].TextEqualsIgnoringCase("important")) {
    const StyleToken* bang = last - 1;
    while (bang != range.begin() && bang[-1].type() == kWhitespaceToken) --bang;
    if (bang != range.begin() && bang[-1].IsDelimiter('!')) {
      important = true;
      value_end = bang - 1;
    }
  }
  if (important && (rule_type == kRuleTypeFontFace || rule_type == kRuleTypeKeyframe)) return;
  uint32_t before = parsed_.size();
  StyleTokenRange value = range.MakeSubRange(value_end);
  if (id == kPropertyVariable) {
    if (rule_type != kRuleTypeStyle && rule_type != kRuleTypeKeyframe) return;
    InternedString custom_name = CustomPropertyName(name);
    const StyleValue* custom = CustomPropertyValue(custom_name, value);
    if (custom != nullptr) {
      uint32_t metadata =
          kPropertyVariable | kMetadataInherited | (important ? kMetadataImportant : 0u);
      AppendPropertySetEntry(&parsed_, metadata, custom);
      context_.CountPropertyUse(kPropertyVariable);
    }
  } else if (id != 0) {
    // FIXME: the once-per-page console warning for deprecated properties. The value parser
    // counts the property's use on the page.
    // Optimization: the end of the value is known here; only values that end in a parenthesis
    // go to the shared ones (see ParseSharedReferenceValue), without a call for the others.
    bool shared = !reference_scan_off_ && last != range.begin() &&
                  last[-1].type() == kRightParenthesisToken &&
                  ParseSharedReferenceValue(id, important, value, rule_type);
    if (!shared) shared = ParseSharedPlainValue(id, important, value, rule_type);
    if (!shared) {
      (void)StylePropertyParser::ParseDeclarationValue(id, important, value, context_, &parsed_,
                                                       rule_type, source_text_);
    }
  }
  if (recorder_ != nullptr && (rule_type == kRuleTypeStyle || rule_type == kRuleTypeKeyframe)) {
    recorder_->observer()->OnDeclaration(recorder_->OffsetOf(start),
                                         recorder_->OffsetOf(range.end()), important,
                                         parsed_.size() != before);
  }
}

int32_t StyleSheetParser::PropertyIdOfName(const StyleToken& name) {
  if (!name.Is8Bit()) return StylePropertyIdFromName(name.characters16(), name.length);
  const char* text = reinterpret_cast<const char*>(name.characters8());
  uint32_t length = name.length;
  if (length < 8 || length > 16) return StylePropertyIdFromName(text, length);
  // Optimization: a sheet names the same few properties in block after block; a name met lately
  // is found by its two words, without lower-casing, hashing and the table's loads. The enabled
  // properties do not change during a parse, so neither does a name's id.
  uint64_t first;
  uint64_t last;
  memcpy(&first, text, 8);
  memcpy(&last, text + length - 8, 8);
  uint64_t mix = (first ^ (last * 0x9E3779B97F4A7C15ull) ^ length) * 0xBF58476D1CE4E5B9ull;
  RecentPropertyName& recent = recent_property_names_[mix >> (64 - kRecentPropertyNameBits)];
  if (recent.length == length && recent.first == first && recent.last == last) return recent.id;
  int32_t id = StylePropertyIdFromName(text, length);
  recent = RecentPropertyName{first, last, length, id};
  return id;
}

InternedString StyleSheetParser::CustomPropertyName(const StyleToken& name) {
  // Optimization: a sheet declares the same few custom properties over and over (a generated one
  // sets "--tw-border-opacity" in thousands of rules); a name met lately is found by comparing
  // its text, without hashing it and looking it up in the intern table.
  if (!name.Is8Bit() || name.length == 0) return InternedString(name.InternedText());
  const uint8_t* text = name.characters8();
  uint32_t slot = (name.length ^ text[name.length - 1] ^ (uint32_t{text[name.length / 2]} << 2)) %
                  kRecentCustomNames;
  InternedString& recent = recent_custom_names_[slot];
  const RefStringRecord* record = recent.record();
  if (record != nullptr && record->length == name.length && record->Is8Bit() &&
      runtime_base::ShortTextsEqual(record->Characters8(), text, name.length)) {
    return recent;
  }
  recent = InternedString(name.InternedText());
  return recent;
}

namespace {

// The token types whose text a token sequence keeps: those whose payload leaves room for the
// text's hash, and dimensions (whose text is their unit).
bool IsTextToken(StyleTokenType type) {
  return (((kTokenTypesWithTextHash | (uint64_t{1} << kDimensionToken)) >> type) & 1) != 0;
}

// Whether two tokens are the same as far as anything made from them can tell: the same header
// (type, flags, width), the same text, and the same payload but for what is read from the text
// again (an identifier's or function name's keyword id, a text's hash, both cached in place).
// Stricter than StyleToken::Equals: numbers compare by their bits, and a brace its block length.
bool SameToken(const StyleToken& a, const StyleToken& b) {
  if (a.header != b.header || a.length != b.length) return false;
  if (IsTextToken(a.type()) && a.length != 0) {
    if (a.Is8Bit()) {
      if (!runtime_base::ShortTextsEqual(a.characters8(), b.characters8(), a.length)) return false;
    } else if (memcmp(a.characters, b.characters, uint64_t{a.length} * sizeof(char16_t)) != 0) {
      return false;
    }
  }
  if (a.CanCacheTextHash()) {
    return a.type() == kIdentToken || a.type() == kFunctionToken ||
           a.payload.text.low == b.payload.text.low;
  }
  return memcmp(&a.payload, &b.payload, sizeof(a.payload)) == 0;
}

// A hash of what SameToken compares (equal tokens hash alike): the header, the length, a text's
// first and last two bytes and the payload but for what is read from the text again. Each token
// is mixed on its own, so that the tokens of a value are hashed side by side; Find joins them.
uint64_t TokenHash(const StyleToken& token) {
  uint64_t mix = token.header | (uint64_t{token.length} << 32);
  if (IsTextToken(token.type()) && token.length != 0) {
    const auto* text = static_cast<const uint8_t*>(token.characters);
    uint64_t last = uint64_t{token.length} * (token.Is8Bit() ? 1 : 2) - 1;
    mix += (uint64_t{text[0]} | uint64_t{text[last / 2]} << 8 | uint64_t{text[last]} << 16) << 40;
  }
  if (!token.CanCacheTextHash()) {
    uint64_t bits;
    memcpy(&bits, &token.payload, sizeof(bits));
    mix ^= bits;
  } else if (token.type() != kIdentToken && token.type() != kFunctionToken) {
    mix ^= uint64_t{token.payload.text.low} << 7;
  }
  return (mix ^ (mix >> 29)) * 0x94D049BB133111EBull;
}

// The tokens of a range without the whitespace at its ends.
void TrimWhitespace(const StyleToken** first, const StyleToken** last) {
  while (*first != *last && (*first)->type() == kWhitespaceToken) ++*first;
  while (*last != *first && (*last)[-1].type() == kWhitespaceToken) --*last;
}

}  // namespace

StyleSheetParser::SharedTokenValues::Slot* StyleSheetParser::SharedTokenValues::Find(
    uintptr_t key, const StyleToken* first, const StyleToken* last) {
  if (!slots_ || (size_ + 1) * 2 > mask_ + 1) Grow();
  uint32_t count = static_cast<uint32_t>(last - first);
  uint64_t mix = key * 0x9E3779B97F4A7C15ull ^ count;
  // Optimization: the tokens' own hashes do not depend on one another, and joining them takes a
  // rotation and an addition, so the processor works on several tokens at once; a multiplication
  // per token in the join would make every token wait for the one before.
  for (const StyleToken* token = first; token != last; ++token) {
    mix = ((mix << 23) | (mix >> 41)) + TokenHash(*token);
  }
  mix = (mix ^ (mix >> 31)) * 0xBF58476D1CE4E5B9ull;
  uint32_t hash = static_cast<uint32_t>(mix >> 32);
  if (hash == 0) hash = 1;
  pending_hash_ = hash;
  for (uint32_t index = hash & mask_;; index = (index + 1) & mask_) {
    Slot* slot = &slots_[index];
    if (slot->hash == 0) return slot;
    if (slot->hash != hash || slot->key != key || slot->count != count) continue;
    uint32_t i = 0;
    while (i < count && SameToken(slot->tokens[i], first[i])) ++i;
    if (i == count) return slot;
  }
}

void StyleSheetParser::SharedTokenValues::Fill(Slot* slot, uintptr_t key, const StyleToken* first,
                                               const StyleToken* last) {
  *slot = Slot{key, first, static_cast<uint32_t>(last - first), pending_hash_, nullptr, 0, 0};
  ++size_;
}

void StyleSheetParser::SharedTokenValues::Grow() {
  constexpr uint32_t kFirstSlots = 64;
  uint32_t old_slots = slots_ ? mask_ + 1 : 0;
  uint32_t slots = old_slots != 0 ? old_slots * 2 : kFirstSlots;
  std::unique_ptr<Slot[]> old = std::move(slots_);
  slots_.reset(new Slot[slots]());
  mask_ = slots - 1;
  for (uint32_t i = 0; i < old_slots; ++i) {
    if (old[i].hash == 0) continue;
    uint32_t index = old[i].hash & mask_;
    while (slots_[index].hash != 0) index = (index + 1) & mask_;
    slots_[index] = old[i];
  }
}

const StyleValue* StyleSheetParser::CustomPropertyValue(const InternedString& name,
                                                        StyleTokenRange value) {
  const StyleToken* first = value.begin();
  const StyleToken* last = value.end();
  TrimWhitespace(&first, &last);
  // Only the tokenizer's own tokens stay where they are for the whole parse.
  if (tokens_first_ == nullptr || first == last || first < tokens_first_ || last > tokens_last_) {
    return ParseCustomPropertyDeclaration(name, value, source_text_);
  }
  if (!shared_custom_values_.has_value()) shared_custom_values_.emplace();
  auto key = reinterpret_cast<uintptr_t>(name.record());
  SharedTokenValues::Slot* slot = shared_custom_values_->Find(key, first, last);
  if (slot->hash != 0) return slot->value;
  const StyleValue* parsed = ParseCustomPropertyDeclaration(name, value, source_text_);
  if (parsed != nullptr) {
    shared_custom_values_->Fill(slot, key, first, last);
    slot->value = parsed;
  }
  return parsed;
}

bool StyleSheetParser::ShareOrParseValue(SharedTokenValues& shared, uintptr_t key,
                                         const StyleToken* first, const StyleToken* last,
                                         int32_t id, bool important, StyleTokenRange value,
                                         int32_t rule_type, bool substitutions_only) {
  SharedTokenValues::Slot* slot = shared.Find(key, first, last);
  if (slot->hash != 0) {
    for (uint32_t i = 0; i < slot->entry_count; ++i) {
      parsed_.Append(shared.entries()[slot->first_entry + i]);
    }
    // As the value parser does for a declaration it accepts.
    context_.CountPropertyUse(id);
    return true;
  }
  uint32_t before = parsed_.size();
  if (!StylePropertyParser::ParseDeclarationValue(id, important, value, context_, &parsed_,
                                                  rule_type, source_text_)) {
    return false;
  }
  if (substitutions_only) {
    // Values of references are shared only when kept as tokens for substitution: those are made
    // from the tokens alone.
    for (uint32_t i = before; i < parsed_.size(); ++i) {
      const StyleValue* parsed = parsed_[i].value;
      if (parsed == nullptr || (!parsed->IsA(StyleValueClass::kVariableReference) &&
                                !parsed->IsA(StyleValueClass::kPendingSubstitution))) {
        return false;
      }
    }
  }
  shared.Fill(slot, key, first, last);
  slot->first_entry = shared.entries().size();
  slot->entry_count = parsed_.size() - before;
  for (uint32_t i = before; i < parsed_.size(); ++i) shared.entries().Append(parsed_[i]);
  return false;
}

bool StyleSheetParser::ParseSharedReferenceValue(int32_t id, bool important, StyleTokenRange value,
                                                 int32_t rule_type) {
  // The value parser skips the whitespace before the value, not the whitespace after it, which
  // a value kept as tokens keeps.
  const StyleToken* first = value.begin();
  const StyleToken* last = value.end();
  while (first != last && first->type() == kWhitespaceToken) ++first;
  if (reference_scan_off_ || tokens_first_ == nullptr || first == last || first < tokens_first_ ||
      last > tokens_last_) {
    return false;
  }
  // Optimization: only values that end in a parenthesis are looked through for var() (values of
  // generated sheets with references end in one: "rgba(17, 24, 39, var(--tw-text-opacity))"),
  // and a sheet in which few of those have references stops looking: the look costs a pass over
  // the value's tokens, which a sheet of transforms and few references would pay for nothing.
  const StyleToken* end = last;
  while (end != first && end[-1].type() == kWhitespaceToken) --end;
  if (end == first || end[-1].type() != kRightParenthesisToken) return false;
  ++reference_scans_;
  bool references = false;
  for (const StyleToken* token = first; token != end && !references; ++token) {
    references = token->type() == kFunctionToken && token->length == 3 &&
                 token->TextEqualsIgnoringCase("var");
  }
  if (!references) {
    constexpr uint32_t kScansBeforeStopping = 256;
    if (reference_scans_ >= kScansBeforeStopping && references_found_ * 8 < reference_scans_) {
      reference_scan_off_ = true;
    }
    return false;
  }
  ++references_found_;
  if (!shared_reference_values_.has_value()) shared_reference_values_.emplace();
  SharedTokenValues& shared = *shared_reference_values_;
  auto key = (static_cast<uintptr_t>(static_cast<uint32_t>(id)) << 8) |
             (static_cast<uintptr_t>(rule_type & 0x7F) << 1) | (important ? 1 : 0);
  ShareOrParseValue(shared, key, first, last, id, important, value, rule_type, true);
  return true;
}

namespace {

// The token types of the values shared by ParseSharedPlainValue: words, numbers, colours and
// their separators; no string, url or block but a colour function's.
constexpr uint64_t kPlainValueTokenTypes =
    (uint64_t{1} << kIdentToken) | (uint64_t{1} << kNumberToken) |
    (uint64_t{1} << kPercentageToken) | (uint64_t{1} << kDimensionToken) |
    (uint64_t{1} << kWhitespaceToken) | (uint64_t{1} << kCommaToken) |
    (uint64_t{1} << kDelimiterToken) | (uint64_t{1} << kHashToken) |
    (uint64_t{1} << kRightParenthesisToken);

// Whether a function token is rgb(), rgba(), hsl() or hsla().
bool IsColorFunction(const StyleToken& token) {
  if (token.length != 3 && token.length != 4) return false;
  return token.TextEqualsIgnoringCase("rgb") || token.TextEqualsIgnoringCase("rgba") ||
         token.TextEqualsIgnoringCase("hsl") || token.TextEqualsIgnoringCase("hsla");
}

}  // namespace

bool StyleSheetParser::ParseSharedPlainValue(int32_t id, bool important, StyleTokenRange value,
                                             int32_t rule_type) {
  if (rule_type != kRuleTypeStyle || tokens_first_ == nullptr || plain_sharing_off_) return false;
  const StyleToken* first = value.begin();
  const StyleToken* last = value.end();
  TrimWhitespace(&first, &last);
  if (first == last || first < tokens_first_ || last > tokens_last_) return false;
  if (last - first > kMaxSharedPlainTokens) return false;
  for (const StyleToken* token = first; token != last; ++token) {
    StyleTokenType type = token->type();
    if (((kPlainValueTokenTypes >> type) & 1) != 0) continue;
    if (type != kFunctionToken || !IsColorFunction(*token)) return false;
  }
  if (!shared_plain_values_.has_value()) shared_plain_values_.emplace();
  SharedTokenValues& shared = *shared_plain_values_;
  auto key = (static_cast<uintptr_t>(static_cast<uint32_t>(id)) << 1) | (important ? 1 : 0);
  if (ShareOrParseValue(shared, key, first, last, id, important, value, rule_type, false)) {
    ++plain_hits_;
  }
  // Optimization: a sheet whose first plain values hardly ever come again (a hand-written sheet
  // of one-off values) stops sharing them: a lookup that finds nothing costs a pass over the
  // tokens and a slot, and saves nothing.
  constexpr uint32_t kPlainLookupsBeforeStopping = 128;
  if (++plain_lookups_ == kPlainLookupsBeforeStopping && plain_hits_ * 8 < plain_lookups_) {
    plain_sharing_off_ = true;
  }
  return true;
}

uint32_t StyleSheetParser::CollectSurvivors(PropertySetEntry* out) const {
  uint32_t n = parsed_.size();
  KILN_CHECK(n <= kMaximumEntries, "too many parsed properties");
  uint32_t write = n;
  uint64_t seen[7] = {};
  // The custom property names kept so far: searched in a short list while there are few (a
  // rule's block names one or two), in a table from the seventeenth on.
  // Optimization: most blocks then keep no table, which would allocate on its first name.
  constexpr uint32_t kListedNames = 16;
  RefStringRecord* listed_names[kListedNames];
  uint32_t listed_count = 0;
  std::optional<OpenHashTable<InternedStringKeyTraits>> seen_custom;
  auto first_of_name = [&](RefStringRecord* name) {
    if (listed_count < kListedNames) {
      for (uint32_t i = 0; i < listed_count; ++i) {
        if (listed_names[i] == name) return false;
      }
      listed_names[listed_count++] = name;
      return true;
    }
    if (!seen_custom.has_value()) {
      seen_custom.emplace();
      for (RefStringRecord* listed : listed_names) seen_custom->Add(listed);
    }
    return seen_custom->Add(name).second;
  };
  // Important entries first (from the end), then normal ones, filling the output from its end.
  // Optimization: most blocks have no important entry, and their first pass is skipped.
  bool any_important = false;
  for (uint32_t i = 0; i < n && !any_important; ++i) any_important = parsed_[i].important();
  for (int pass = any_important ? 0 : 1; pass < 2; ++pass) {
    bool want_important = pass == 0;
    for (uint32_t i = n; i-- > 0;) {
      const PropertySetEntry& entry = parsed_[i];
      if (entry.important() != want_important) continue;
      int32_t id = entry.id();
      if (id == kPropertyVariable) {
        const InternedString* name = CustomPropertyNameOf(entry.value);
        if (name != nullptr && !first_of_name(name->record())) continue;
      } else if (id != kPropertyApplyAtRule) {
        uint32_t bit = static_cast<uint32_t>(id - kFirstPropertyId);
        KILN_CHECK(id >= kFirstPropertyId && bit <= 421, "property id out of range");
        if ((seen[bit / 64] >> (bit % 64)) & 1) continue;
        seen[bit / 64] |= uint64_t{1} << (bit % 64);
      }
      new (&out[--write]) PropertySetEntry(entry);
    }
  }
  return write;
}

void StyleSheetParser::TakeSurvivingProperties(PropertySetEntryVector* out) {
  uint32_t n = parsed_.size();
  out->Resize(n);
  uint32_t first = CollectSurvivors(out->data());
  // Move the survivors to the front.
  uint32_t count = n - first;
  for (uint32_t i = 0; i < count; ++i) (*out)[i] = (*out)[first + i];
  out->Resize(count);
  parsed_.Clear();
}

bool StyleSheetParser::EveryParsedPropertySurvives(bool* any_important) const {
  uint32_t n = parsed_.size();
  uint64_t seen[7] = {};
  constexpr uint32_t kListedNames = 16;
  const RefStringRecord* listed_names[kListedNames];
  uint32_t listed_count = 0;
  bool important = false;
  for (uint32_t i = 0; i < n; ++i) {
    const PropertySetEntry& entry = parsed_[i];
    important |= entry.important();
    int32_t id = entry.id();
    if (id == kPropertyVariable) {
      const InternedString* name = CustomPropertyNameOf(entry.value);
      if (name == nullptr) continue;
      // Past the short list the general walk decides.
      if (listed_count == kListedNames) return false;
      for (uint32_t j = 0; j < listed_count; ++j) {
        if (listed_names[j] == name->record()) return false;
      }
      listed_names[listed_count++] = name->record();
    } else if (id != kPropertyApplyAtRule) {
      uint32_t bit = static_cast<uint32_t>(id - kFirstPropertyId);
      KILN_CHECK(id >= kFirstPropertyId && bit <= 421, "property id out of range");
      if ((seen[bit / 64] >> (bit % 64)) & 1) return false;
      seen[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }
  *any_important = important;
  return true;
}

ImmutablePropertySet* StyleSheetParser::BuildPropertySet(int32_t mode) {
  uint32_t n = parsed_.size();
  KILN_CHECK(n <= kMaximumEntries, "too many parsed properties");
  // Optimization: in most blocks no declaration is repeated, so every one survives: without
  // important ones in source order, and the set is made from the parsed entries as they stand.
  bool any_important = false;
  bool all_survive = EveryParsedPropertySurvives(&any_important);
  if (all_survive && !any_important) {
    ImmutablePropertySet* set = ImmutablePropertySet::Create(parsed_.data(), n, mode);
    parsed_.Clear();
    return set;
  }
  if (n > kStackEntries) return BuildPropertySetOfManyEntries(mode);
  // The set is made from the survivors where they were put in room on the stack that nothing
  // fills first: the normal ones and then the important ones, each in source order, when all
  // survive, else as CollectSurvivors leaves them at the end of the room.
  alignas(PropertySetEntry) unsigned char room[kStackEntries * sizeof(PropertySetEntry)];
  PropertySetEntry* out = reinterpret_cast<PropertySetEntry*>(room);
  uint32_t first = 0;
  if (all_survive) {
    uint32_t write = 0;
    for (int pass = 0; pass < 2; ++pass) {
      bool want_important = pass == 1;
      for (uint32_t i = 0; i < n; ++i) {
        if (parsed_[i].important() == want_important)
          new (&out[write++]) PropertySetEntry(parsed_[i]);
      }
    }
  } else {
    first = CollectSurvivors(out);
  }
  parsed_.Clear();
  return ImmutablePropertySet::Create(out + first, n - first, mode);
}

ImmutablePropertySet* StyleSheetParser::BuildPropertySetOfManyEntries(int32_t mode) {
  uint32_t n = parsed_.size();
  PropertySetEntryVector survivors;
  survivors.Resize(n);
  uint32_t first = CollectSurvivors(survivors.data());
  parsed_.Clear();
  return ImmutablePropertySet::Create(survivors.data() + first, n - first, mode);
}

ImmutablePropertySet* ParseDeferredDeclarations(StyleTokenRange range,
                                                const StyleParserContext& context) {
  StyleSheetParser parser(context, nullptr);
  parser.ConsumeDeclarationList(range, kRuleTypeStyle);
  return parser.BuildPropertySet(context.mode());
}

ImmutablePropertySet* ParsePropertySetFromBlockTokens(StyleTokenRange range) {
  range.ConsumeWhitespace();
  if (range.Peek().type() != kLeftBraceToken) return nullptr;
  StyleTokenRange block = range.ConsumeBlock();
  range.ConsumeWhitespace();
  if (!range.AtEnd()) return nullptr;
  const StyleParserContext& context = *StyleParserContext::Default();
  StyleSheetParser parser(context, nullptr);
  parser.ConsumeDeclarationList(block, kRuleTypeStyle);
  PropertySetEntryVector survivors;
  parser.TakeSurvivingProperties(&survivors);
  // Apply rules only mean something in a rule's own block: drop them, keeping the order.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < survivors.size(); ++i) {
    if (survivors[i].id() != kPropertyApplyAtRule) survivors[kept++] = survivors[i];
  }
  survivors.Resize(kept);
  return ImmutablePropertySet::Create(survivors.data(), survivors.size(), kStandardParserMode);
}

ImmutablePropertySet* ParseInlineStyleDeclarations(const RefString& text, Element& element) {
  Document& document = *element.document();
  bool standard = element.IsHtmlElement() && !document.InQuirksMode();
  const StyleParserContext* context = StyleParserContext::CopyWithMode(
      *StyleParserContext::ForDocumentStyleText(document),
      standard ? kStandardParserMode : kQuirksParserMode, &document);
  StyleTokenizer tokenizer(text);
  StyleSheetParser parser(*context, nullptr);
  parser.ConsumeDeclarationList(tokenizer.Range(), kRuleTypeStyle);
  return parser.BuildPropertySet(context->mode());
}

void ParseDeclarationListForInspection(const RefString& text, const StyleParserContext& context,
                                       StyleSourceObserver* observer) {
  StyleTokenOffsets offsets;
  StyleTokenizer tokenizer(text, &offsets);
  if (offsets.token_starts.size() == 0) offsets.token_starts.Append(0);
  SourceRangeRecorder recorder(observer, tokenizer, offsets);
  observer->OnRuleHeaderStart(kRuleTypeStyle, 0);
  observer->OnRuleHeaderEnd(1);
  StyleSheetParser parser(context, &recorder);
  parser.ConsumeDeclarationList(tokenizer.Range(), kRuleTypeStyle);
}

// Declared with the set (engine/css/values/property_set.h).
bool MutablePropertySet::ParseDeclarationList(const RefString& text,
                                              const StyleParserContext* sheet_context) {
  ClearEntries();
  // Unlike a single property's value, a declaration list keeps the owner of the context it is
  // given, so that what its text uses is counted on that document.
  const StyleParserContext* context =
      sheet_context != nullptr
          ? StyleParserContext::CopyWithMode(*sheet_context, parser_mode(), sheet_context->owner())
          : StyleParserContext::Create(parser_mode(), 0, nullptr);
  StyleTokenizer tokenizer(text);
  StyleSheetParser parser(*context, nullptr);
  // A descriptor set (a viewport or font-face rule's) reads its text as descriptors.
  int32_t rule_type = parser_mode() == kViewportDescriptorParserMode   ? kRuleTypeViewport
                      : parser_mode() == kFontFaceDescriptorParserMode ? kRuleTypeFontFace
                                                                       : kRuleTypeStyle;
  parser.ConsumeDeclarationList(tokenizer.Range(), rule_type);
  PropertySetEntryVector survivors;
  parser.TakeSurvivingProperties(&survivors);
  bool changed = false;
  entries_.ReserveCapacity(survivors.size());
  for (const PropertySetEntry& entry : survivors) changed |= SetEntry(entry);
  return changed;
}

}  // namespace engine
