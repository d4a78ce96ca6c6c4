/*
 * Ties a style sheet's source text to its live rule objects, so that a tool can see where a rule
 * lies in the text and edit it there. The text is parsed again into a private sheet, whose
 * flattened rules share their indexes with the recorded source ranges; canonical rule texts then
 * pair those rules with the live ones. A range edit finds the live rule through that pairing,
 * changes it, then splices and reparses the text and tells the listener. Rules must be looked up
 * before they are changed, and record pointers must not be kept across a reparse.
 */
#include "engine/inspector/tracked_style_sheet.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_set>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/media_list.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/selectors/selector.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/edited_text_store.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/style_rule_lists.h"
#include "engine/inspector/tracked_declaration.h"

namespace engine {
namespace {

bool IsSpace(char16_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Cuts [start, end) out of the text without the white space at its two ends. An end past the text
// is clamped, and a range of nothing but spaces gives an empty slice. In "a , b" the range 0 to 2
// gives "a".
RefString StrippedSlice(const RefString& text, uint32_t start, uint32_t end) {
  if (end > text.Length()) end = text.Length();
  while (start < end && IsSpace(text[start])) ++start;
  while (end > start && IsSpace(text[end - 1])) --end;
  return SliceText(text, start, end);
}

// The messages of refused edits.
constexpr char kBadSelectorOrMediaText[] = "The selector or media text is not valid";
constexpr char kBadKeyText[] = "The keyframe key text is not valid";
constexpr char kBadDeclarationText[] = "The declaration text is not valid";
constexpr char kNoRuleAtRange[] = "No rule starts at the given range";
constexpr char kCannotEditRule[] = "The rule at the given range cannot take this edit";
constexpr char kBadRuleText[] = "The rule text is not valid";
// The refused rule's own text goes between this prefix and one of the two endings below, which
// differ by whether the place was in the sheet or in a media rule.
constexpr char kNotAStyleRulePrefix[] = "The rule \"";
constexpr char kNotAStyleRuleInSheet[] = "\" is not a style rule; only style rules can be added";
constexpr char kNotAStyleRuleInMedia[] =
    "\" is not a style rule; only style rules can be added to a media rule";
constexpr char kLocationNotEmpty[] = "The location for a new rule must be an empty range";
constexpr char kNoSourceText[] = "The style sheet has no source text";
constexpr char kLocationInsideHeader[] = "The location for a new rule lies inside a rule's header";
constexpr char kContainerNotMedia[] = "Rules can only be added inside a media rule";
constexpr char kNothingToDelete[] = "No rule lies wholly inside the given range";
constexpr char kDeletedRuleDetached[] = "The rule to delete no longer belongs to a style sheet";
constexpr char kDeleteParentNotMedia[] =
    "Only rules of a media rule or of the sheet can be deleted";

// Where a rule's text begins: its header, or the at-keyword before the header of an at-rule
// (whose recorded header is its prelude).
uint32_t RuleTextStart(const RuleSourceRecord& record, const RefString& text) {
  // In "@media print{}" the recorded header starts at 7. The walk skips the space to 6, then the
  // letters back to 1, finds '@' at 0 and returns 0. For the second rule of "a{} b{}" it stops at
  // the brace, finds no '@' and returns the header start, 4.
  uint32_t at = std::min(record.header.start, text.Length());
  while (at > 0 && IsSpace(text[at - 1])) --at;
  while (at > 0 && (text[at - 1] == '-' || text[at - 1] == '_' ||
                    (text[at - 1] >= 'a' && text[at - 1] <= 'z') ||
                    (text[at - 1] >= 'A' && text[at - 1] <= 'Z'))) {
    --at;
  }
  // Without an '@' the words walked over are not an at-keyword, so the steps back are dropped and
  // the recorded start is used.
  return at > 0 && text[at - 1] == '@' ? at - 1 : record.header.start;
}

// The position of `rule` among `count` rules that `item` reads; `count` when it is not there.
template <typename ItemAt>
uint32_t IndexAmong(RuleWrapper* rule, uint32_t count, ItemAt item) {
  // A null rule gives `count`, which as an insertion index means "append at the end".
  if (rule == nullptr) return count;
  for (uint32_t i = 0; i < count; ++i) {
    if (item(i) == rule) return i;
  }
  return count;
}

}  // namespace

TrackedStyleSheet::TrackedStyleSheet(StyleSheet* sheet, const char* origin) : sheet_(sheet) {
  MakeRefString(&origin_, origin);
}

std::unique_ptr<TrackedStyleSheet> TrackedStyleSheet::Create(SheetContentSource* source,
                                                             StyleSheet* sheet, const char* origin,
                                                             EditedTextStore* store) {
  auto tracked = std::make_unique<TrackedStyleSheet>(sheet, origin);
  // Must be set before FetchFromResources below, which looks for edited text in the store first.
  tracked->store_ = store;
  RefString text;
  Document* document = sheet != nullptr ? sheet->OwnerDocument() : nullptr;
  if (tracked->origin_.EqualsCString(kInspectionSheetOrigin) && document != nullptr) {
    // An inspection sheet has no text elsewhere to read, so without stored text it starts as an
    // empty text, not as a sheet without text. Range edits therefore work on it from the start.
    if (store == nullptr ||
        !store->TextForNodeId(NodeIdRegistry::Get().IdForNode(document), &text)) {
      MakeRefString(&text, "");
    }
  } else if (Element* element = tracked->OwnerStyleElement()) {
    if (store == nullptr ||
        !store->TextForNodeId(NodeIdRegistry::Get().IdForNode(element), &text)) {
      // Text edited earlier wins over the element's content, since edits go to the live sheet and
      // the store and are not written into the element here.
      text = element->TextContent();
    }
  } else if (!tracked->FetchFromResources(source, &text)) {
    // Reported without text: no ranges, no edits that need the text.
    return tracked;
  }
  tracked->InnerSetText(text);
  return tracked;
}

// Gives the text of a sheet loaded from a URL: stored edited text first, then the resource
// content. Fails for built-in origins, a sheet that is gone, no document or no URL, and for base64
// content, which is not the sheet's text as such and would make the offsets meaningless.
bool TrackedStyleSheet::FetchFromResources(SheetContentSource* source, RefString* out) const {
  StyleSheet* sheet = sheet_.Get();
  if (IsBuiltInOrigin() || sheet == nullptr) return false;
  Document* document = sheet->OwnerDocument();
  if (document == nullptr) return false;
  const RefString& url = sheet->contents()->url();
  if (url.IsNull() || url.IsEmpty()) return false;
  if (store_ != nullptr && store_->TextForUrl(url, out)) return true;
  bool base64 = false;
  return source != nullptr && source->FetchResourceContent(document, url, out, &base64) && !base64;
}

// The element whose content is this sheet's text, or null. The local name alone is not enough: the
// element must also be an HTML element or carry the flag tested below, so a "style" element of
// some other vocabulary does not count.
Element* TrackedStyleSheet::OwnerStyleElement() const {
  StyleSheet* sheet = sheet_.Get();
  Node* owner = sheet != nullptr ? sheet->owner_node() : nullptr;
  if (owner == nullptr || !owner->IsElementNode()) return nullptr;
  auto* element = static_cast<Element*>(owner);
  if (!element->IsHtmlElement() && !element->HasFlag(kNodeIsSecondKindElement)) return nullptr;
  return element->localName().string().EqualsCString("style") ? element : nullptr;
}

bool TrackedStyleSheet::IsBuiltInOrigin() const {
  return origin_.EqualsCString(kOwnerlessSheetOrigin) ||
         origin_.EqualsCString(kDocumentOwnedSheetOrigin);
}

// Reparses the text and replaces the private sheet, the flattened rules, the source records and
// the stored text together. The live sheet is not touched; callers change it themselves.
// RuleSourceRecord pointers obtained earlier must not be used after this call, because the list
// that holds them is cleared.
void TrackedStyleSheet::InnerSetText(const RefString& text, bool store_as_edited) {
  StyleSheet* sheet = sheet_.Get();
  const StyleParserContext* context =
      sheet != nullptr ? sheet->contents()->context() : StyleParserContext::Default();
  Document* document = context->owner();
  // A fresh rule container under the live sheet's parser context, so that the text is read by the
  // same rules as the live sheet and the canonical texts can be compared.
  ParsedStyleSheet* contents = ParsedStyleSheet::Create(nullptr, RefString(), context);
  RuleSourceRecordList list;
  StyleSourceRecorder recorder(text, document, &list);
  ParseStyleSheetTextForInspection(text, *context, contents, &recorder);
  // The private sheet gets the same owner as the live one: its owner rule if there is one, else
  // its owner node, which may be null.
  StyleSheet* parsed = sheet != nullptr && sheet->owner_rule() != nullptr
                           ? StyleSheet::CreateWithOwnerRule(contents, sheet->owner_rule())
                           : StyleSheet::CreateWithOwnerNode(
                                 contents, sheet != nullptr ? sheet->owner_node() : nullptr);
  parsed_sheet_ = parsed;
  parsed_rules_.clear();
  FlattenLiveRules(parsed, &parsed_rules_);
  records_.clear();
  // Both lists are flattened from the same parse, and lookups rely on parsed_rules_[i] and
  // records_[i] being the same rule. A change to how one list is flattened needs the same change
  // in the other.
  FlattenRuleSourceRecords(list, &records_);
  StoreText(text);
  if (!store_as_edited || store_ == nullptr) return;
  // Kept where the sheet's first text is read from: a sheet the agent made under its document
  // (even when a style element holds it), a style element's under the element, others by URL.
  Document* owner_document = sheet != nullptr ? sheet->OwnerDocument() : nullptr;
  if (origin_.EqualsCString(kInspectionSheetOrigin) && owner_document != nullptr) {
    store_->SetTextForNodeId(NodeIdRegistry::Get().IdForNode(owner_document), text);
  } else if (Element* element = OwnerStyleElement()) {
    store_->SetTextForNodeId(NodeIdRegistry::Get().IdForNode(element), text);
  } else {
    store_->SetTextForUrl(FinalUrl(), text);
  }
}

// Rebuilds the pairing when the live rule objects differ from those it was made for, in identity
// or in order. A rule whose content changed but whose object stayed is not noticed here; the
// lookups catch that by comparing texts.
void TrackedStyleSheet::EnsureRuleMapping() {
  std::vector<RuleWrapper*> current;
  FlattenLiveRules(sheet_.Get(), &current);
  // An empty list is not taken as up to date, since it is also the state before the first build.
  if (current == live_rules_ && !live_rules_.empty()) return;
  RebuildRuleMapping();
}

void TrackedStyleSheet::RebuildRuleMapping() {
  // Cleared before the early return for a sheet without text, so that no pair from an earlier
  // build stays behind.
  maps_.Clear();
  live_rules_.clear();
  FlattenLiveRules(sheet_.Get(), &live_rules_);
  RefString text;
  if (!GetText(&text)) return;
  std::vector<RefString> live_texts, parsed_texts;
  for (RuleWrapper* rule : live_rules_) live_texts.push_back(CanonicalRuleText(rule));
  for (RuleWrapper* rule : parsed_rules_) parsed_texts.push_back(CanonicalRuleText(rule));
  // The maps hold indexes into live_rules_ and parsed_rules_, not pointers, so they mean something
  // only together with the lists they were made from.
  AlignRuleTexts(live_texts, parsed_texts, &maps_);
}

// Goes from a live rule to its index, through the map to the parsed index, and from there to the
// record. Null means that the rule has no known place in the text; the builders then leave out its
// ranges.
const RuleSourceRecord* TrackedStyleSheet::RecordForLiveRule(RuleWrapper* rule) {
  RefString text;
  if (!GetText(&text) || rule == nullptr) return nullptr;
  EnsureRuleMapping();
  uint32_t index = 0;
  while (index < live_rules_.size() && live_rules_[index] != rule) ++index;
  if (index == live_rules_.size()) return nullptr;
  auto found = maps_.live_to_parsed.find(index);
  // The map may be older than the parsed lists, which a reparse replaces without rebuilding it, so
  // its index is checked against both lists before use.
  if (found == maps_.live_to_parsed.end() || found->second >= parsed_rules_.size() ||
      found->second >= records_.size()) {
    return nullptr;
  }
  // A pair made before the text or the rule changed counts only while the texts still agree.
  if (!(CanonicalRuleText(parsed_rules_[found->second]) == CanonicalRuleText(rule))) return nullptr;
  return records_[found->second].get();
}

// The reverse of RecordForLiveRule, with the same check of texts. It has to run before the live
// rule is edited: once the canonical texts differ it returns null, until the reparse brings them
// together again.
RuleWrapper* TrackedStyleSheet::LiveRuleForRecord(const RuleSourceRecord* record) {
  RefString text;
  if (!GetText(&text) || record == nullptr) return nullptr;
  EnsureRuleMapping();
  uint32_t index = 0;
  while (index < records_.size() && records_[index].get() != record) ++index;
  if (index == records_.size() || index >= parsed_rules_.size()) return nullptr;
  auto found = maps_.parsed_to_live.find(index);
  if (found == maps_.parsed_to_live.end() || found->second >= live_rules_.size()) return nullptr;
  RuleWrapper* live = live_rules_[found->second];
  if (!(CanonicalRuleText(live) == CanonicalRuleText(parsed_rules_[index]))) return nullptr;
  return live;
}

// With a source record, gives the selectors as written, with their ranges. Without one, each
// selector is serialized from the parsed form and has no range.
std::unique_ptr<CascadeSelectorList> TrackedStyleSheet::BuildSelectorList(StyleRuleWrapper* rule) {
  auto list = std::make_unique<CascadeSelectorList>();
  list->selectors = std::make_unique<std::vector<std::unique_ptr<CascadeTextSpan>>>();
  list->text = rule->SelectorText();
  const RuleSourceRecord* record = RecordForLiveRule(rule);
  RefString text;
  if (record != nullptr && GetText(&text)) {
    for (const SourceOffsetRange& range : record->selectors) {
      auto span = std::make_unique<CascadeTextSpan>();
      // Only the text is stripped; the range stays as recorded, so it may span white space that
      // the text lacks.
      span->text = StrippedSlice(text, range.start, range.end);
      span->range = BuildSourceRange(range);
      list->selectors->push_back(std::move(span));
    }
    return list;
  }
  RefString empty;
  MakeRefString(&empty, "");
  for (const Selector* s = rule->style_rule()->selectors().First(); s != nullptr;
       s = SelectorArray::NextComplex(s)) {
    auto span = std::make_unique<CascadeTextSpan>();
    span->text = Selector::SerializeText(s, empty);
    list->selectors->push_back(std::move(span));
  }
  return list;
}

std::unique_ptr<CascadeRule> TrackedStyleSheet::BuildRuleObject(StyleRuleWrapper* rule) {
  auto out = std::make_unique<CascadeRule>();
  out->selector_list = BuildSelectorList(rule);
  out->origin = origin_;
  // The id is left out for built-in origins, which tells the tool that it has no sheet to address
  // an edit to.
  if (!IsBuiltInOrigin() && !id().IsEmpty()) out->sheet_id = id();
  out->declaration = BuildStyleObject(this, TrackedDeclaration::ForRuleStyle(rule->Style()),
                                      RecordForLiveRule(rule));
  return out;
}

std::unique_ptr<CascadeKeyframe> TrackedStyleSheet::BuildKeyframeObject(
    KeyframeRuleWrapper* keyframe) {
  auto out = std::make_unique<CascadeKeyframe>();
  const RuleSourceRecord* record = RecordForLiveRule(keyframe);
  if (!IsBuiltInOrigin() && !id().IsEmpty()) out->sheet_id = id();
  out->origin = origin_;
  out->key_text = std::make_unique<CascadeTextSpan>();
  // The key text comes from the live rule, so it is there even without a record; only its range
  // depends on the source text.
  out->key_text->text = keyframe->KeyText();
  if (record != nullptr) out->key_text->range = BuildSourceRange(record->header);
  out->declaration =
      BuildStyleObject(this, TrackedDeclaration::ForRuleStyle(keyframe->Style()), record);
  return out;
}

std::unique_ptr<CascadeRuleUsage> TrackedStyleSheet::BuildRuleUsage(RuleWrapper* rule) {
  const RuleSourceRecord* record = RecordForLiveRule(rule);
  if (record == nullptr) return nullptr;
  auto usage = std::make_unique<CascadeRuleUsage>();
  usage->sheet_id = id();
  usage->start_offset = record->header.start;
  // The body ends at the closing brace, and one more takes the brace in. For "a{color:red}" the
  // body ends at 11, so the usage runs from 0 to 12.
  usage->end_offset = static_cast<double>(record->body.end) + 1;
  usage->used = true;
  return usage;
}

// Lists the class names in the selectors of the private sheet's style rules, each name once, in
// the order first met. The live rules are not read, so a sheet without text gives an empty list.
std::unique_ptr<std::vector<RefString>> TrackedStyleSheet::CollectSelectorClassNames() const {
  auto names = std::make_unique<std::vector<RefString>>();
  std::unordered_set<std::string> seen;
  for (RuleWrapper* rule : parsed_rules_) {
    if (rule->type() != kRuleTypeStyle) continue;
    auto* style_rule = static_cast<StyleRuleWrapper*>(rule);
    for (const Selector* complex = style_rule->style_rule()->selectors().First();
         complex != nullptr; complex = SelectorArray::NextComplex(complex)) {
      // The simple selectors of one complex selector lie next to each other in memory, and the
      // flag on the last one is the only end mark. Stepping past it would run into the next
      // complex selector.
      for (const Selector* simple = complex;; ++simple) {
        if (simple->match() == kMatchClass &&
            seen.insert(RefStringToUtf8(simple->SerializingValue())).second) {
          names->push_back(simple->SerializingValue());
        }
        if (simple->IsLastInComplexSelector()) break;
      }
    }
  }
  return names;
}

// The parser context's base URL when it has one, else the owner document's URL. The result is a
// null string when the sheet is gone or neither can be had.
RefString TrackedStyleSheet::FinalUrl() const {
  StyleSheet* sheet = sheet_.Get();
  if (sheet == nullptr) return RefString();
  const StyleParserContext* context = sheet->contents()->context();
  const std::string& base = context->base_url().text();
  if (!base.empty()) {
    RefString url;
    MakeRefStringFromUtf8(&url, base.data(), base.size());
    return url;
  }
  Document* document = sheet->OwnerDocument();
  if (document == nullptr) return RefString();
  const std::string& spec = document->url();
  RefString url;
  MakeRefStringFromUtf8(&url, spec.data(), spec.size());
  return url;
}

RefString TrackedStyleSheet::CommentSourceUrl() {
  // An empty result is kept as well: the optional tells "not looked for yet" from "no directive in
  // the text".
  if (comment_source_url_) return *comment_source_url_;
  RefString value;
  MakeRefString(&value, "");
  RefString text;
  if (origin_.EqualsCString(kRegularSheetOrigin) && GetText(&text)) {
    value = ExtractCommentDirectiveValue(text, kSourceUrlDirective);
  }
  comment_source_url_ = value;
  return value;
}

std::optional<RefString> TrackedStyleSheet::SourceUrl() {
  StyleSheet* sheet = sheet_.Get();
  if (!origin_.EqualsCString(kRegularSheetOrigin) || sheet == nullptr) return std::nullopt;
  RefString comment = CommentSourceUrl();
  if (!comment.IsEmpty()) return comment;
  if (sheet->is_inline() && sheet->start_line() == 0 && sheet->start_column() == 0) {
    return std::nullopt;
  }
  return FinalUrl();
}

std::optional<RefString> TrackedStyleSheet::MapUrl() const {
  RefString text;
  if (!origin_.EqualsCString(kRegularSheetOrigin) || !GetText(&text)) return std::nullopt;
  RefString value = ExtractCommentDirectiveValue(text, kSourceMapDirective);
  if (value.IsEmpty()) return std::nullopt;
  return value;
}

// Null when the live sheet is gone. Fields that must hold a string get an empty one in place of a
// null one; the source map URL and the owner node are set only when they exist.
std::unique_ptr<CascadeSheetHeader> TrackedStyleSheet::BuildHeaderObject() {
  StyleSheet* sheet = sheet_.Get();
  if (sheet == nullptr) return nullptr;
  auto header = std::make_unique<CascadeSheetHeader>();
  header->sheet_id = id();
  Document* document = sheet->OwnerDocument();
  if (document != nullptr && document->frame() != nullptr) {
    header->frame_id = ProtocolIdOfFrame(document->frame());
  } else {
    MakeRefString(&header->frame_id, "");
  }
  std::optional<RefString> source_url = SourceUrl();
  if (source_url && !source_url->IsNull()) {
    header->source_url = *source_url;
  } else {
    MakeRefString(&header->source_url, "");
  }
  std::optional<RefString> map_url = MapUrl();
  if (map_url) header->source_map_url = *map_url;
  header->origin = origin_;
  header->title = sheet->title();
  if (header->title.IsNull()) MakeRefString(&header->title, "");
  if (sheet->owner_node() != nullptr) {
    header->owner_node = static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(sheet->owner_node()));
  }
  header->disabled = sheet->disabled();
  if (!CommentSourceUrl().IsEmpty()) header->has_source_url = true;
  header->is_inline =
      sheet->is_inline() && (sheet->start_line() != 0 || sheet->start_column() != 0);
  header->start_line = sheet->start_line();
  header->start_column = sheet->start_column();
  RefString text;
  // Counted in UTF-16 units, like the source offsets; 0 stands for both an empty text and no text.
  header->length = GetText(&text) ? text.Length() : 0;
  return header;
}

// Edits.

const RuleSourceRecord* TrackedStyleSheet::RecordWithRange(SourceOffsetRange range,
                                                           bool body) const {
  // Both ends must match exactly, so a tool that sends a range from before an edit gets null,
  // unless another rule now has that very range.
  for (const std::shared_ptr<RuleSourceRecord>& record : records_) {
    const SourceOffsetRange& own = body ? record->body : record->header;
    if (own.start == range.start && own.end == range.end) return record.get();
  }
  return nullptr;
}

// Finds the live rule whose header has exactly this range, or reports why not. The record's kind
// is checked first, then the live rule's type, because several kinds of rule have declarations. A
// rule that has left its sheet is refused, as an edit to it would not reach the sheet.
RuleWrapper* TrackedStyleSheet::FindHeaderRule(SourceOffsetRange range, bool declaration_kinds,
                                               int32_t rule_type, BindingErrorState* errors) {
  const RuleSourceRecord* record = RecordWithRange(range, /*body=*/false);
  bool kind_fits = record != nullptr &&
                   (declaration_kinds ? record->HasDeclarations() : record->kind == kRuleTypeMedia);
  if (!kind_fits) {
    errors->ThrowDomException(kNotFoundErrorCode, kNoRuleAtRange);
    return nullptr;
  }
  RuleWrapper* rule = LiveRuleForRecord(record);
  if (rule == nullptr || rule->ParentStyleSheet() == nullptr || rule->type() != rule_type) {
    errors->ThrowDomException(kNotFoundErrorCode, kCannotEditRule);
    return nullptr;
  }
  return rule;
}

// The order matters: the text is checked before anything changes, the rule is found while live and
// parsed texts still agree, the live rule is changed, and the source text is spliced last. A
// refusal thus leaves both the sheet and its text as they were.
RuleWrapper* TrackedStyleSheet::ReplaceSelectorText(SourceOffsetRange range, const RefString& text,
                                                    SourceOffsetRange* new_range,
                                                    RefString* old_text,
                                                    BindingErrorState* errors) {
  StyleSheet* sheet = sheet_.Get();
  if (!IsValidSelectorText(sheet != nullptr ? sheet->OwnerDocument() : nullptr, text)) {
    errors->ThrowDomException(kSyntaxErrorCode, kBadSelectorOrMediaText);
    return nullptr;
  }
  RuleWrapper* rule = FindHeaderRule(range, /*declaration_kinds=*/true, kRuleTypeStyle, errors);
  if (rule == nullptr) return nullptr;
  static_cast<StyleRuleWrapper*>(rule)->SetSelectorText(text);
  ReplaceTextInRange(range, text, new_range, old_text);
  OnTextChanged();
  return rule;
}

RuleWrapper* TrackedStyleSheet::ReplaceKeyText(SourceOffsetRange range, const RefString& text,
                                               SourceOffsetRange* new_range, RefString* old_text,
                                               BindingErrorState* errors) {
  StyleSheet* sheet = sheet_.Get();
  if (!IsValidKeyframeKeyText(sheet != nullptr ? sheet->OwnerDocument() : nullptr, text)) {
    errors->ThrowDomException(kSyntaxErrorCode, kBadKeyText);
    return nullptr;
  }
  RuleWrapper* rule = FindHeaderRule(range, /*declaration_kinds=*/true, kRuleTypeKeyframe, errors);
  if (rule == nullptr) return nullptr;
  // The setter reports into its own error state, so the caller sees the same message whether the
  // check above or the setter refuses the key.
  NonThrowingErrorState key_errors;
  static_cast<KeyframeRuleWrapper*>(rule)->SetKeyText(text, &key_errors);
  if (key_errors.HadError()) {
    errors->ThrowDomException(kSyntaxErrorCode, kBadKeyText);
    return nullptr;
  }
  ReplaceTextInRange(range, text, new_range, old_text);
  OnTextChanged();
  return rule;
}

RuleWrapper* TrackedStyleSheet::SetStyleText(SourceOffsetRange range, const RefString& text,
                                             SourceOffsetRange* new_range, RefString* old_text,
                                             BindingErrorState* errors) {
  StyleSheet* sheet = sheet_.Get();
  if (!IsValidDeclarationText(sheet != nullptr ? sheet->OwnerDocument() : nullptr, text)) {
    errors->ThrowDomException(kSyntaxErrorCode, kBadDeclarationText);
    return nullptr;
  }
  const RuleSourceRecord* record = RecordWithRange(range, /*body=*/true);
  // Found through the body range, not the header range as in the other replacing edits. A rule
  // that has declarations but is neither a style rule nor a keyframe leaves `style` null and is
  // refused below.
  RuleWrapper* rule =
      record != nullptr && record->HasDeclarations() ? LiveRuleForRecord(record) : nullptr;
  RuleStyleDeclaration* style = nullptr;
  if (rule != nullptr && rule->ParentStyleSheet() != nullptr) {
    // Rules shared with other sheets are copied first, so the block made below is the copy's.
    rule->ParentStyleSheet()->WillMutateRules();
    if (rule->type() == kRuleTypeStyle) style = static_cast<StyleRuleWrapper*>(rule)->Style();
    if (rule->type() == kRuleTypeKeyframe) style = static_cast<KeyframeRuleWrapper*>(rule)->Style();
  }
  if (style == nullptr) {
    errors->ThrowDomException(kNotFoundErrorCode, kCannotEditRule);
    return nullptr;
  }
  style->SetCssText(text);
  ReplaceTextInRange(range, text, new_range, old_text);
  OnTextChanged();
  return rule;
}

RuleWrapper* TrackedStyleSheet::ReplaceConditionText(SourceOffsetRange range, const RefString& text,
                                                     SourceOffsetRange* new_range,
                                                     RefString* old_text,
                                                     BindingErrorState* errors) {
  StyleSheet* sheet = sheet_.Get();
  if (!IsValidMediaText(sheet != nullptr ? sheet->OwnerDocument() : nullptr, text)) {
    errors->ThrowDomException(kSyntaxErrorCode, kBadSelectorOrMediaText);
    return nullptr;
  }
  RuleWrapper* rule = FindHeaderRule(range, /*declaration_kinds=*/false, kRuleTypeMedia, errors);
  if (rule == nullptr) return nullptr;
  MediaList* media = static_cast<MediaRuleWrapper*>(rule)->Media();
  if (media == nullptr) {
    // A rule without queries has no list to set.
    errors->ThrowDomException(kNotFoundErrorCode, kCannotEditRule);
    return nullptr;
  }
  // The list is changed in place, so the rule object stays the same and can be returned to the
  // caller after the text is replaced.
  media->SetMediaText(text);
  ReplaceTextInRange(range, text, new_range, old_text);
  OnTextChanged();
  return rule;
}

// Turns a text offset into a place among the live rules: the media rule to insert into (null for
// the sheet itself) and the rule to insert before (null for the end). In "@media print{a{}}"
// offset 13 gives the media rule and `a`; offset 15, inside the body of `a`, is refused.
bool TrackedStyleSheet::FindInsertionPlace(uint32_t offset, RuleWrapper** container,
                                           RuleWrapper** before, BindingErrorState* errors) {
  *container = nullptr;
  *before = nullptr;
  // The innermost rule whose body holds the offset contains the new rule; an offset inside a
  // header has no place.
  const RuleSourceRecord* holder = nullptr;
  for (const std::shared_ptr<RuleSourceRecord>& record : records_) {
    // Both comparisons are strict, so an offset right at a header's start is allowed and means
    // "before this rule", and one right after the opening brace counts as inside the body.
    if (record->header.start < offset && offset < record->body.start) {
      errors->ThrowDomException(kNotFoundErrorCode, kLocationInsideHeader);
      return false;
    }
    if (record->body.start <= offset && offset <= record->body.end &&
        (holder == nullptr ||
         record->body.end - record->body.start < holder->body.end - holder->body.start)) {
      holder = record.get();
    }
  }
  for (const std::shared_ptr<RuleSourceRecord>& record : records_) {
    // Records are in text order, so the first one that starts at or after the offset is the next
    // rule. It may lie outside the container; InsertRuleAt allows for that.
    if (record->header.start >= offset) {
      *before = LiveRuleForRecord(record.get());
      break;
    }
  }
  if (holder == nullptr) return true;
  RuleWrapper* rule = LiveRuleForRecord(holder);
  if (rule == nullptr || rule->type() != kRuleTypeMedia) {
    errors->ThrowDomException(kNotFoundErrorCode, kContainerNotMedia);
    return false;
  }
  *container = rule;
  return true;
}

// Adds one style rule at an empty range, first to the live sheet or media rule, then to the text.
// Putting "b{}" at 3 in "a{}c{}" finds `c` as the next rule, inserts at index 1, makes the text
// "a{}b{}c{}" and sets new_range to 3 to 6.
RuleWrapper* TrackedStyleSheet::InsertRuleAt(const RefString& text, SourceOffsetRange location,
                                             SourceOffsetRange* new_range,
                                             BindingErrorState* errors) {
  if (location.start != location.end) {
    errors->ThrowDomException(kNotFoundErrorCode, kLocationNotEmpty);
    return nullptr;
  }
  StyleSheet* sheet = sheet_.Get();
  if (!IsValidRuleText(sheet != nullptr ? sheet->OwnerDocument() : nullptr, text)) {
    errors->ThrowDomException(kSyntaxErrorCode, kBadRuleText);
    return nullptr;
  }
  RefString current;
  if (sheet == nullptr || !GetText(&current)) {
    errors->ThrowDomException(kNotFoundErrorCode, kNoSourceText);
    return nullptr;
  }
  RuleWrapper* container = nullptr;
  RuleWrapper* before = nullptr;
  if (!FindInsertionPlace(location.start, &container, &before, errors)) return nullptr;
  // Insert into the live sheet (or media rule) at the place of the rule it goes before.
  RuleWrapper* added = nullptr;
  NonThrowingErrorState insert_errors;
  if (container != nullptr) {
    auto* media = static_cast<GroupingRuleWrapper*>(container);
    // When the next rule in the text lies outside this media rule, it is not found among the rules
    // here and the new rule is appended. In "@media print{a{}}b{}" offset 16 has `b` as next rule,
    // so the index is 1, after `a`.
    uint32_t index =
        IndexAmong(before, media->Length(), [&](uint32_t i) { return media->Item(i); });
    media->InsertRule(text, index, &insert_errors);
    if (!insert_errors.HadError()) {
      added = media->Item(index);
      // The check of the text accepts other kinds of rule too, so the kind is judged from the
      // inserted object. A wrong kind is taken out again before the source text is touched.
      if (added == nullptr || added->type() != kRuleTypeStyle) {
        NonThrowingErrorState ignored;
        media->DeleteRule(index, &ignored);
        added = nullptr;
      }
    }
  } else {
    uint32_t index =
        IndexAmong(before, sheet->RuleCount(), [&](uint32_t i) { return sheet->RuleAt(i); });
    sheet->InsertRule(text, index, &insert_errors);
    if (!insert_errors.HadError()) {
      added = sheet->RuleAt(index);
      if (added == nullptr || added->type() != kRuleTypeStyle) {
        NonThrowingErrorState ignored;
        sheet->DeleteRule(index, &ignored);
        added = nullptr;
      }
    }
  }
  // An insertion error is passed on with its own code and message. A null `added` without such an
  // error means that the rule was inserted but was not a style rule.
  if (insert_errors.HadError()) {
    errors->ThrowDomException(insert_errors.code(), insert_errors.message());
    return nullptr;
  }
  if (added == nullptr) {
    std::string message = kNotAStyleRulePrefix;
    message += RefStringToUtf8(text);
    message += container != nullptr ? kNotAStyleRuleInMedia : kNotAStyleRuleInSheet;
    errors->ThrowDomException(kSyntaxErrorCode, message.c_str());
    return nullptr;
  }
  ReplaceTextInRange(location, text, new_range, nullptr);
  OnTextChanged();
  return added;
}

// Removes one rule from the live sheet, then cuts its text. When the range covers nested rules
// whole, the innermost goes: for "@media print{a{}}" and range 0 to 17 both rules fit, `a` has the
// smaller body, and "@media print{}" remains.
bool TrackedStyleSheet::DeleteRule(SourceOffsetRange range, BindingErrorState* errors) {
  StyleSheet* sheet = sheet_.Get();
  RefString current;
  if (sheet == nullptr || !GetText(&current)) {
    errors->ThrowDomException(kNotFoundErrorCode, kNoSourceText);
    return false;
  }
  // The innermost rule that the range covers whole; the walk ends at a rule it covers in part.
  const RuleSourceRecord* found = nullptr;
  for (const std::shared_ptr<RuleSourceRecord>& record : records_) {
    bool starts_inside = range.start <= record->header.start && record->header.start < range.end;
    // The 1 added to the body's end takes in the closing brace, so a range that stops just short
    // of the brace does not cover the rule.
    bool ends_inside = range.start < record->body.end + 1 && record->body.end + 1 <= range.end;
    if (starts_inside != ends_inside) break;
    // The comparison is strict, so of two rules with bodies of equal length the earlier one is
    // deleted.
    if (starts_inside && (found == nullptr || record->body.end - record->body.start <
                                                  found->body.end - found->body.start)) {
      found = record.get();
    }
  }
  RuleWrapper* rule = found != nullptr ? LiveRuleForRecord(found) : nullptr;
  if (rule == nullptr) {
    errors->ThrowDomException(kNotFoundErrorCode, kNothingToDelete);
    return false;
  }
  if (rule->ParentStyleSheet() == nullptr) {
    errors->ThrowDomException(kNotFoundErrorCode, kDeletedRuleDetached);
    return false;
  }
  NonThrowingErrorState delete_errors;
  if (RuleWrapper* parent = rule->ParentRule()) {
    if (parent->type() != kRuleTypeMedia) {
      errors->ThrowDomException(kNotFoundErrorCode, kDeleteParentNotMedia);
      return false;
    }
    auto* media = static_cast<GroupingRuleWrapper*>(parent);
    // The index is the position in the parent's own list; the flattened index would also count
    // rules nested elsewhere.
    media->DeleteRule(IndexAmong(rule, media->Length(), [&](uint32_t i) { return media->Item(i); }),
                      &delete_errors);
  } else {
    sheet->DeleteRule(
        IndexAmong(rule, sheet->RuleCount(), [&](uint32_t i) { return sheet->RuleAt(i); }),
        &delete_errors);
  }
  if (delete_errors.HadError()) {
    errors->ThrowDomException(delete_errors.code(), delete_errors.message());
    return false;
  }
  // Note: only the deleted rule's text and what lies around it inside the range goes; the text of
  // a rule that stays (one the range covers in part, another whole rule beside the deleted one, a
  // media rule around it) is kept, so the text keeps matching the live rules.
  uint32_t end = range.end < current.Length() ? range.end : current.Length();
  uint32_t start = range.start < end ? range.start : end;
  // Starts are taken with the at-keyword, so that a neighbour keeps it. With "a{}@media print{}"
  // and range 0 to 8, the cut ends at 3, where "@media" begins; the recorded header start, 10,
  // would not have held it back.
  const uint32_t own_start = RuleTextStart(*found, current);
  const uint32_t own_end = found->body.end + 1;
  for (const std::shared_ptr<RuleSourceRecord>& record : records_) {
    if (record.get() == found) continue;
    const uint32_t other_start = RuleTextStart(*record, current);
    const uint32_t other_end = record->body.end + 1;
    if (other_start >= own_start && other_end <= own_end) continue;  // goes with the rule
    if (other_start <= own_start && other_end >= own_end) {
      // A rule around it keeps its header and braces.
      start = std::max(start, record->body.start);
      end = std::min(end, record->body.end);
    } else if (other_end <= own_start) {
      start = std::max(start, other_end);
    } else if (other_start >= own_end) {
      // A rule after the deleted one ends the cut where its text begins, as one before it starts
      // the cut after its brace. For "a{}b{}" and range 0 to 5, `a` is deleted and the end moves
      // from 5 to 3, which leaves "b{}" whole.
      end = std::min(end, other_start);
    }
  }
  std::u16string rest;
  rest.reserve(current.Length() - (end - start));
  for (uint32_t i = 0; i < start; ++i) rest.push_back(current[i]);
  for (uint32_t i = end; i < current.Length(); ++i) rest.push_back(current[i]);
  // `found` and the other records must not be used from here on, since the reparse clears the list
  // that owns them.
  InnerSetText(MakeRefString16(rest.data(), static_cast<uint32_t>(rest.size())),
               /*store_as_edited=*/true);
  OnTextChanged();
  return true;
}

// Replaces a range of the source text and reparses the result; the live sheet must already hold
// the change. An empty range inserts, and a sheet without text is treated as an empty one.
// old_text and new_range may be null.
void TrackedStyleSheet::ReplaceTextInRange(SourceOffsetRange range, const RefString& text,
                                           SourceOffsetRange* new_range, RefString* old_text) {
  RefString current;
  if (!GetText(&current)) MakeRefString(&current, "");
  uint32_t length = current.Length();
  uint32_t end = range.end < length ? range.end : length;
  // The end is clamped to the text and the start to the end. In a text of 10 units, range 4 to 20
  // becomes 4 to 10, and range 15 to 20 becomes 10 to 10, which appends.
  uint32_t start = range.start < end ? range.start : end;
  if (old_text != nullptr) *old_text = SliceText(current, start, end);
  std::u16string spliced;
  spliced.reserve(length - (end - start) + text.Length());
  for (uint32_t i = 0; i < start; ++i) spliced.push_back(current[i]);
  for (uint32_t i = 0; i < text.Length(); ++i) spliced.push_back(text[i]);
  for (uint32_t i = end; i < length; ++i) spliced.push_back(current[i]);
  // Built from the clamped start, so the range covers exactly the new text in the spliced result.
  if (new_range != nullptr) *new_range = SourceOffsetRange{start, start + text.Length()};
  InnerSetText(MakeRefString16(spliced.data(), static_cast<uint32_t>(spliced.size())),
               /*store_as_edited=*/true);
}

// Replaces everything without checking the text first: what the parser cannot read yields no
// rules, but the text is kept as given. If the live sheet is gone, only the stored text changes.
bool TrackedStyleSheet::SetText(const RefString& text, BindingErrorState*) {
  StyleSheet* sheet = sheet_.Get();
  InnerSetText(text, /*store_as_edited=*/true);
  if (sheet != nullptr) {
    // The rule objects handed out so far belong to the rules about to go.
    sheet->DropRuleObjects();
    sheet->WillMutateRules();
    // Read after WillMutateRules, which copies rules shared with other sheets; contents fetched
    // earlier could be the shared ones, and clearing those would empty the other sheets.
    ParsedStyleSheet* contents = sheet->contents();
    contents->ClearRules();
    ParseStyleSheetText(text, *StyleParserContext::ForStyleSheet(*contents->context(), contents),
                        contents);
    sheet->DidMutateRules();
  }
  OnTextChanged();
  return true;
}

}  // namespace engine
