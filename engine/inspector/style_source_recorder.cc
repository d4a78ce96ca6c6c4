/*
 * Turns the parser's callbacks into a tree of rule records, and judges offered texts by the shape
 * of the tree they yield. A rule's record goes on a stack when its header starts, gathers offsets,
 * selectors and properties while on top, and moves to its parent or the result list when its body
 * ends. Selectors have to arrive before the header end, which trims the last one. Comments are
 * parsed again as declaration lists by a recorder of their own. The recorder keeps references to
 * the text and the result list, so both must outlive it.
 */
#include "engine/inspector/style_source_recorder.h"

#include <string>
#include <utility>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

bool IsStyleSpace(char16_t c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// [start, end) narrowed past white space at both ends.
void StripRange(const RefString& text, uint32_t* start, uint32_t* end) {
  while (*start < *end && IsStyleSpace(text[*start])) ++*start;
  while (*end > *start && IsStyleSpace(text[*end - 1])) --*end;
}

RefString StrippedSlice(const RefString& text, uint32_t start, uint32_t end) {
  StripRange(text, &start, &end);
  return SliceText(text, start, end);
}

// Commented-out declarations the parser refuses still count when their names carry one of these
// prefixes (compared without regard to ASCII case): properties of other engines or of ours.
constexpr const char* kDisabledNamePrefixes[] = {"-app-", "-x-", "-engine-", "-ui-"};

// A name shorter than the prefix leaves the inner loop before the prefix's terminator and does not
// match; a name equal to the prefix does. Only the name is folded, so the prefixes in the table
// must stay lower case: "-ENGINE-thing" matches "-engine-" after eight characters.
bool HasKnownPrefix(const RefString& name) {
  for (const char* prefix : kDisabledNamePrefixes) {
    uint32_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
      if (i >= name.Length()) break;
      char16_t c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
      if (c != static_cast<unsigned char>(prefix[i])) break;
    }
    if (prefix[i] == '\0') return true;
  }
  return false;
}

const StyleParserContext& ContextFor(Document* document) {
  return document != nullptr ? *StyleParserContext::ForDocument(*document)
                             : *StyleParserContext::Default();
}

// The property every validator's probe text ends with, and the texts around it.
constexpr char kProbeName[] = "inspection-probe";
constexpr char kProbeTail[] = ": none }";

RefString Concatenate(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) joined += part;
  RefString text;
  MakeRefStringFromUtf8(&text, joined.data(), joined.size());
  return text;
}

// parsed_ok is not looked at: the probe counts as soon as it is recorded as a declaration, whether
// or not the parser accepts its name.
bool HoldsOnlyTheProbe(const RuleSourceRecord& record) {
  return record.HasDeclarations() && record.properties.size() == 1 &&
         record.properties[0].name.EqualsCString(kProbeName);
}

}  // namespace

bool RuleSourceRecord::HasDeclarations() const {
  return kind == kRuleTypeStyle || kind == kRuleTypeFontFace || kind == kRuleTypePage ||
         kind == kRuleTypeKeyframe;
}

// An end past the text is clamped, and an empty or reversed range gives an empty string, so
// callers need not check their offsets first.
RefString SliceText(const RefString& text, uint32_t start, uint32_t end) {
  if (end > text.Length()) end = text.Length();
  if (start >= end) {
    RefString empty;
    MakeRefString(&empty, "");
    return empty;
  }
  std::u16string units;
  units.reserve(end - start);
  for (uint32_t i = start; i < end; ++i) units.push_back(text[i]);
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

StyleSourceRecorder::StyleSourceRecorder(const RefString& text, Document* document,
                                         RuleSourceRecordList* result)
    : text_(text), document_(document), result_(result) {}

void StyleSourceRecorder::OnRuleHeaderStart(uint32_t kind, uint32_t offset) {
  // A header whose body never started is dropped.
  if (pending_ != nullptr && !stack_.empty() && stack_.back() == pending_) stack_.pop_back();
  auto record = std::make_shared<RuleSourceRecord>();
  record->kind = static_cast<int32_t>(kind);
  record->header.start = offset;
  // pending_ and the top of the stack share this record. That identity is how the next header
  // start tells an abandoned header from an enclosing rule whose body is open.
  pending_ = record;
  stack_.push_back(std::move(record));
}

void StyleSourceRecorder::OnRuleHeaderEnd(uint32_t offset) {
  if (stack_.empty()) return;
  while (offset > 1 && offset <= text_.Length() && IsStyleSpace(text_[offset - 1])) --offset;
  // Trimming stops at 1, so a header end above 0 never becomes 0, which OnComment reads as a
  // header that has not ended. For "a , b  \n{" the offset 8 steps back to 5, just past the 'b'.
  RuleSourceRecord& top = *stack_.back();
  top.header.end = offset;
  if (!top.selectors.empty()) top.selectors.back().end = offset;
}

void StyleSourceRecorder::OnSelector(uint32_t start, uint32_t end) {
  if (stack_.empty()) return;
  stack_.back()->selectors.push_back({start, end});
}

void StyleSourceRecorder::OnRuleBodyStart(uint32_t offset) {
  // From here the record is an open block, so a header starting inside it must not pop it.
  pending_ = nullptr;
  if (stack_.empty()) return;
  // The body range begins after the brace: in " {}" the offset 1 becomes 2.
  if (offset < text_.Length() && text_[offset] == '{') ++offset;
  stack_.back()->body.start = offset;
}

void StyleSourceRecorder::OnRuleBodyEnd(uint32_t offset) {
  pending_ = nullptr;
  if (stack_.empty()) return;
  std::shared_ptr<RuleSourceRecord> record = std::move(stack_.back());
  stack_.pop_back();
  record->body.end = offset;
  // Records are handed over when they close, so children join their parent before the parent
  // itself reaches the result list.
  if (!stack_.empty()) {
    stack_.back()->children.push_back(std::move(record));
  } else {
    result_->push_back(std::move(record));
  }
}

void StyleSourceRecorder::OnDeclaration(uint32_t start, uint32_t end, bool important, bool parsed) {
  if (stack_.empty() || !stack_.back()->HasDeclarations()) return;
  // For "color: red;" heard as [0, 10), the recorded range grows to [0, 11) to take in the ';'.
  // The text range then drops it again, and the colon at 5 splits it into "color" and "red".
  if (end < text_.Length() && text_[end] == ';') ++end;
  uint32_t text_start = start;
  uint32_t text_end = end;
  StripRange(text_, &text_start, &text_end);
  if (text_end > text_start && text_[text_end - 1] == ';') --text_end;
  uint32_t colon = text_start;
  while (colon < text_end && text_[colon] != ':') ++colon;
  PropertySourceRecord property;
  // Without a colon the whole stripped text serves as both name and value.
  if (colon == text_end) {
    property.name = StrippedSlice(text_, text_start, text_end);
    property.value = property.name;
  } else {
    property.name = StrippedSlice(text_, text_start, colon);
    property.value = StrippedSlice(text_, colon + 1, text_end);
  }
  property.important = important;
  property.parsed_ok = parsed;
  property.range = {start, end};
  stack_.back()->properties.push_back(std::move(property));
}

void StyleSourceRecorder::OnComment(uint32_t start, uint32_t end) {
  if (stack_.empty()) return;
  RuleSourceRecord& top = *stack_.back();
  // Comments count inside rule blocks and inside declaration lists (whose header ends at 1).
  if (top.header.end == 0 || !top.HasDeclarations()) return;
  if (end > text_.Length() || end < start + 4) return;
  uint32_t inner_start = start + 2;
  uint32_t inner_end = end;
  if (text_[inner_end - 2] != '*' || text_[inner_end - 1] != '/') return;
  inner_end -= 2;
  StripRange(text_, &inner_start, &inner_end);
  if (inner_start >= inner_end) return;
  RefString inner = SliceText(text_, inner_start, inner_end);
  // The nested parse gets the text without its delimiters, so it is always shorter than the
  // comment and the recursion ends.
  RuleSourceRecordList nested = RecordDeclarationListSource(inner, document_);
  if (nested.empty() || nested[0]->properties.size() != 1) return;
  const PropertySourceRecord& only = nested[0]->properties[0];
  if (!only.parsed_ok && !HasKnownPrefix(only.name)) return;
  // The one declaration has to span the whole inner text, its ';' included; anything left over
  // beside it makes this an ordinary comment.
  if (only.range.length() != inner.Length()) return;
  PropertySourceRecord property;
  property.name = only.name;
  property.value = only.value;
  property.disabled = true;
  // The nested offsets count from the inner text, so the range is taken from the comment in the
  // outer text instead.
  property.range = {start, end};
  top.properties.push_back(std::move(property));
}

RuleSourceRecordList RecordDeclarationListSource(const RefString& text, Document* document) {
  RuleSourceRecordList list;
  StyleSourceRecorder recorder(text, document, &list);
  ParseDeclarationListForInspection(text, ContextFor(document), &recorder);
  return list;
}

RuleSourceRecordList RecordStyleSheetSource(const RefString& text, Document* document) {
  RuleSourceRecordList list;
  StyleSourceRecorder recorder(text, document, &list);
  // The sheet is just the parser's target; the result is read from the recorder's list.
  ParsedStyleSheet* sheet =
      ParsedStyleSheet::Create(nullptr, RefString(), StyleParserContext::Default());
  ParseStyleSheetTextForInspection(text, ContextFor(document), sheet, &recorder);
  return list;
}

// Appends to `out` without clearing it. Children of other kinds of rule are not visited, and
// namespace rules are left out.
void FlattenRuleSourceRecords(const RuleSourceRecordList& list, RuleSourceRecordList* out) {
  for (const std::shared_ptr<RuleSourceRecord>& record : list) {
    int32_t kind = record->kind;
    if (kind == kRuleTypeMedia || kind == kRuleTypeKeyframes || kind == kRuleTypeSupports) {
      out->push_back(record);
      FlattenRuleSourceRecords(record->children, out);
    } else if (kind >= 1 && kind <= 10 && kind != kRuleTypeNamespace) {
      out->push_back(record);
    }
  }
}

// Each wrapper goes on right after the text, as what follows it where the text is put may: a final
// escape or an open string then swallows the wrapper.
bool IsValidSelectorText(Document* document, const RefString& text) {
  // "a { color: red } b" closes a rule of its own and gives two records, so it fails the count.
  RuleSourceRecordList list = RecordStyleSheetSource(
      Concatenate({RefStringToUtf8(text), "{", kProbeName, kProbeTail}), document);
  return list.size() == 1 && list[0]->kind == kRuleTypeStyle && HoldsOnlyTheProbe(*list[0]);
}

// The added div must survive as a second, separate rule. "p {} q {}" gives three records, and an
// unclosed "p { color: red" draws the div into its own block.
bool IsValidRuleText(Document* document, const RefString& text) {
  RuleSourceRecordList list = RecordStyleSheetSource(
      Concatenate({RefStringToUtf8(text), "\ndiv {", kProbeName, kProbeTail}), document);
  return list.size() == 2 && HoldsOnlyTheProbe(*list[1]);
}

// A text that closes the block early, as "color: red } p { width: 1px" does, becomes two rules
// before the probe's div and fails the count there.
bool IsValidDeclarationText(Document* document, const RefString& text) {
  return IsValidRuleText(document, Concatenate({"div {", RefStringToUtf8(text), "}"}));
}

bool IsValidKeyframeKeyText(Document* document, const RefString& text) {
  RuleSourceRecordList list =
      RecordStyleSheetSource(Concatenate({"@keyframes inspection-probe { ", RefStringToUtf8(text),
                                          "{ ", kProbeName, ": none } }"}),
                             document);
  // The keyframe is expected as the second entry of the list, not among the children of the
  // keyframes record. "50% { } 60%" adds another keyframe and fails.
  return list.size() == 2 && list[0]->kind == kRuleTypeKeyframes &&
         list[1]->kind == kRuleTypeKeyframe && list[1]->properties.size() == 1;
}

bool IsValidMediaText(Document* document, const RefString& text) {
  RuleSourceRecordList list = RecordStyleSheetSource(
      Concatenate({"@media ", RefStringToUtf8(text), "{ div { ", kProbeName, ": none } }"}),
      document);
  // Here the probe's rule is looked for among the media record's children. "print { } @media
  // screen" makes two media records and is refused.
  return list.size() == 1 && list[0]->kind == kRuleTypeMedia && list[0]->children.size() == 1 &&
         HoldsOnlyTheProbe(*list[0]->children[0]);
}

}  // namespace engine
