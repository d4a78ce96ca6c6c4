// The style agent's media records: the media lists that decide whether a rule applies, with the
// numeric feature values of their queries and whether each query holds now.

#include <memory>
#include <string>
#include <utility>

#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/media/cached_media_values.h"
#include "engine/css/media/media_query.h"
#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/dom/nodes/document.h"
#include "engine/inspector/cascade_agent.h"
#include "engine/inspector/style_rule_lists.h"
#include "engine/inspector/tracked_style_sheet.h"

namespace engine {
namespace {

// Where a media list comes from.
enum MediaSourceKind : int32_t {
  kMediaOfOwnedSheet = 0,  // a sheet that has an owner node
  kMediaOfOwnerlessSheet = 1,
  kMediaOfMediaRule = 2,
  kMediaOfImportRule = 3,
};

const char* MediaSourceWord(int32_t kind) {
  switch (kind) {
    case kMediaOfOwnedSheet:
      return "nodeSheet";
    case kMediaOfMediaRule:
      return "mediaRule";
    case kMediaOfImportRule:
      return "importRule";
    default:
      return "freeSheet";
  }
}

RefString Utf8(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

// The base URL of the sheet's parsed contents (empty when it has none).
RefString BaseUrlOf(StyleSheet* sheet) {
  return Utf8(sheet->contents()->context()->base_url().text());
}

RefString DocumentUrlOf(StyleSheet* sheet) {
  Document* document = sheet->OwnerDocument();
  return document != nullptr ? Utf8(document->url()) : Utf8("");
}

// The media list of a media or import rule, with its kind; null for other rules and for rules
// without queries.
const ParsedMediaQueryList* RuleMedia(RuleWrapper* rule, int32_t* kind) {
  if (rule->type() == kRuleTypeMedia) {
    *kind = kMediaOfMediaRule;
    return static_cast<MediaRuleWrapper*>(rule)->media_rule()->media();
  }
  if (rule->type() == kRuleTypeImport) {
    *kind = kMediaOfImportRule;
    return static_cast<ImportRuleWrapper*>(rule)->import_rule()->media();
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<CascadeMediaEntry> CascadeAgent::MakeMediaRecord(const ParsedMediaQueryList& list,
                                                                 int32_t kind,
                                                                 const RefString& source_url,
                                                                 StyleSheet* sheet,
                                                                 RuleWrapper* rule) {
  auto entry = std::make_unique<CascadeMediaEntry>();
  MakeRefString(&entry->source, MediaSourceWord(kind));
  // The media values of the sheet's frame, else the defaults of a document without one.
  Document* document = sheet != nullptr ? sheet->OwnerDocument() : nullptr;
  if (document != nullptr && document->frame() == nullptr) document = nullptr;
  std::unique_ptr<MediaEnvironment> values = CreateMediaValues(document);
  MediaEvaluator evaluator(RefString(), values.get());
  // A sheet the agent does not track yet is not bound here.
  TrackedStyleSheet* tracked = nullptr;
  if (sheet != nullptr) {
    auto it = tracked_.find(sheet);
    if (it != tracked_.end()) tracked = it->second.get();
  }

  auto queries = std::make_unique<std::vector<std::unique_ptr<CascadeMediaQuery>>>();
  for (uint32_t q = 0; q < list.size(); ++q) {
    const MediaQuery& query = list.query(q);
    auto record = std::make_unique<CascadeMediaQuery>();
    record->expressions = std::make_unique<std::vector<std::unique_ptr<CascadeMediaExpression>>>();
    for (const MediaFeatureExpression& expression : query.expressions()) {
      const MediaFeatureValue& value = expression.value();
      if (!value.is_number) continue;
      auto item = std::make_unique<CascadeMediaExpression>();
      item->value = value.number;
      item->unit = TypedUnitName(value.unit);
      item->feature = expression.feature().string();
      // FIXME: the source records keep no positions of media-query expressions, so no value
      // carries its range.
      double pixels = 0;
      if (values->ComputeLength(value.number, value.unit, &pixels)) {
        item->computed_length = static_cast<double>(static_cast<int32_t>(pixels));
      }
      record->expressions->push_back(std::move(item));
    }
    // A query without numeric values is left out of the list (its text stays in the list's).
    if (record->expressions->empty()) continue;
    const bool negated = query.restrictor() == kMediaRestrictorNot;
    if (!evaluator.MediaTypeMatches(query.media_type())) {
      record->active = negated;
    } else {
      uint32_t holding = 0;
      for (const MediaFeatureExpression& expression : query.expressions()) {
        if (!evaluator.EvaluateExpression(expression)) break;
        ++holding;
      }
      record->active = (holding == query.expressions().size()) != negated;
    }
    queries->push_back(std::move(record));
  }
  entry->text = list.ToText();
  if (!queries->empty()) entry->media_queries = std::move(queries);
  if (tracked != nullptr && kind != kMediaOfOwnedSheet) entry->sheet_id = tracked->id();
  if (source_url.IsEmpty()) return entry;
  entry->source_url = source_url;
  // A rule's list stands in its header.
  if (rule != nullptr && rule->ParentStyleSheet() != nullptr) {
    TrackedStyleSheet* holder = TrackSheet(rule->ParentStyleSheet());
    if (const RuleSourceRecord* source = holder->RecordForLiveRule(rule)) {
      entry->range = holder->BuildSourceRange(source->header);
    }
  }
  return entry;
}

void CascadeAgent::AddSheetMedia(StyleSheet* sheet, MediaEntryList* out) {
  const ParsedMediaQueryList* list = sheet->media_queries();
  if (list == nullptr || list->size() == 0) return;
  RefString url = sheet->OwnerDocument() != nullptr ? DocumentUrlOf(sheet) : BaseUrlOf(sheet);
  int32_t kind = sheet->owner_node() != nullptr ? kMediaOfOwnedSheet : kMediaOfOwnerlessSheet;
  out->push_back(MakeMediaRecord(*list, kind, url, sheet, nullptr));
}

void CascadeAgent::AddRuleMedia(RuleWrapper* rule, MediaEntryList* out) {
  int32_t kind = 0;
  const ParsedMediaQueryList* list = RuleMedia(rule, &kind);
  if (list == nullptr || list->size() == 0) return;
  StyleSheet* sheet = rule->ParentStyleSheet();
  RefString url;
  if (sheet != nullptr) {
    url = BaseUrlOf(sheet);
    if (url.IsEmpty()) url = DocumentUrlOf(sheet);
  } else {
    MakeRefString(&url, "");
  }
  out->push_back(MakeMediaRecord(*list, kind, url, sheet, rule));
}

std::unique_ptr<CascadeAgent::MediaEntryList> CascadeAgent::CollectEnclosingMedia(
    RuleWrapper* rule) {
  if (rule == nullptr) return nullptr;
  auto out = std::make_unique<MediaEntryList>();
  for (RuleWrapper* current = rule; current != nullptr;) {
    AddRuleMedia(current, out.get());
    if (RuleWrapper* parent = current->ParentRule()) {
      current = parent;
      continue;
    }
    StyleSheet* sheet = current->ParentStyleSheet();
    if (sheet == nullptr) break;
    AddSheetMedia(sheet, out.get());
    current = sheet->owner_rule();
  }
  return out;
}

ResponseStatus CascadeAgent::ListMediaEntries(std::unique_ptr<MediaEntryList>* out_media_entries) {
  auto out = std::make_unique<MediaEntryList>();
  for (Document* document : FrameDocuments()) {
    for (StyleSheet* sheet : AnnouncedSheets(document)) {
      AddSheetMedia(sheet, out.get());
      std::vector<RuleWrapper*> rules;
      FlattenLiveRules(sheet, &rules);
      for (RuleWrapper* rule : rules) AddRuleMedia(rule, out.get());
    }
  }
  *out_media_entries = std::move(out);
  return ResponseStatus::Success();
}

}  // namespace engine
