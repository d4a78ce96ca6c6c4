#include "engine/inspector/cascade_agent.h"

#include <string>
#include <utility>

#include <algorithm>
#include <unordered_set>

#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/cssom/style_sheet_list.h"
#include "engine/css/property_predicates.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/style_ids.h"
#include "engine/css/style_rule.h"
#include "engine/css/style_tables.h"
#include "engine/dom/document.h"
#include "engine/dom/document_lifecycle.h"
#include "engine/dom/element.h"
#include "engine/dom/node.h"
#include "engine/frame/local_frame.h"
#include "engine/inspector/inspected_frames.h"
#include "engine/inspector/style_rule_lists.h"
#include "engine/inspector/tracked_style_sheet.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The property ids the listing runs over.
constexpr int32_t kFirstListedProperty = 3;
constexpr int32_t kLastListedProperty = 421;

RefString Utf8Text(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

constexpr char kStateKey[] = "cascade";
constexpr char kEnabledKey[] = "enabled";

// The document's sheets in document order.
std::vector<StyleSheet*> SheetsOf(Document* document) {
  std::vector<StyleSheet*> sheets;
  if (document == nullptr) return sheets;
  StyleSheetList* list = StyleSheetList::Create(document);
  for (uint32_t i = 0; i < list->Length(); ++i) {
    if (StyleSheet* sheet = list->Item(i)) sheets.push_back(sheet);
  }
  return sheets;
}

}  // namespace

CascadeAgent::CascadeAgent(NodeIdResolver* node_ids, InspectedFrames* frames)
    : ProtocolAgent(AgentKind::kCascade, kStateKey), node_ids_(node_ids), frames_(frames) {}

CascadeAgent::~CascadeAgent() {
  if (instrumenting_agents() != nullptr) instrumenting_agents()->RemoveAgent(kind(), this);
}

void CascadeAgent::WireDomain(ProtocolRouter* router) {
  WireCascadeDispatcher(router, this);
  notifier_ = std::make_unique<CascadeNotifier>(channel());
}

ResponseStatus CascadeAgent::DisableDomain() { return Disable(); }

bool CascadeAgent::IsEnabled() const {
  return state() != nullptr && GetAgentStateBoolean(kEnabledKey);
}

Document* CascadeAgent::InspectedDocument() const {
  if (frames_ == nullptr || frames_->root() == nullptr) return nullptr;
  return frames_->root()->document();
}

void CascadeAgent::Restore() {
  if (IsEnabled()) UpdateDocumentSheets();
}

void CascadeAgent::Enable(std::unique_ptr<EnableCallback> callback) {
  if (state() != nullptr) MarkEnabled(kEnabledKey);
  UpdateDocumentSheets();
  callback->SendSuccess();
}

ResponseStatus CascadeAgent::Disable() {
  if (!IsEnabled()) return ResponseStatus::ServerError("Cascade agent is not enabled");
  MarkDisabled(kEnabledKey);
  ForgetSheets();
  return ResponseStatus::Success();
}

void CascadeAgent::ForgetSheets() {
  announced_.clear();
  tracked_.clear();
}

TrackedStyleSheet* CascadeAgent::TrackSheet(StyleSheet* sheet, bool* made) {
  auto it = tracked_.find(sheet);
  if (made != nullptr) *made = it == tracked_.end();
  if (it != tracked_.end()) return it->second.get();
  Node* owner = sheet->owner_node();
  auto tracked = std::make_unique<TrackedStyleSheet>(
      sheet, owner == nullptr ? kOwnerlessSheetOrigin : kDocumentOwnedSheetOrigin);
  // The text the client sees is the owner's source text.
  if (owner != nullptr) tracked->InnerSetText(owner->TextContent());
  TrackedStyleSheet* out = tracked.get();
  tracked_.emplace(sheet, std::move(tracked));
  return out;
}

void CascadeAgent::UpdateDocumentSheets() {
  std::vector<StyleSheet*> current = SheetsOf(InspectedDocument());
  std::unordered_set<StyleSheet*> now(current.begin(), current.end());
  for (StyleSheet* sheet : announced_) {
    if (now.count(sheet) != 0) continue;
    auto it = tracked_.find(sheet);
    if (it == tracked_.end()) continue;
    RefString id = it->second->id();
    tracked_.erase(it);
    if (notifier_) notifier_->SheetRemoved(id);
  }
  std::unordered_set<StyleSheet*> before(announced_.begin(), announced_.end());
  for (StyleSheet* sheet : current) {
    TrackedStyleSheet* tracked = TrackSheet(sheet);
    if (before.count(sheet) == 0 && notifier_) notifier_->SheetAdded(tracked->BuildHeaderObject());
  }
  announced_ = std::move(current);
}

ResponseStatus CascadeAgent::CollectNodeMatches(
    int32_t node_id, std::unique_ptr<CascadeDeclaration>*, std::unique_ptr<CascadeDeclaration>*,
    std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleMatch>>>* out_matched_rules,
    std::unique_ptr<std::vector<std::unique_ptr<CascadePseudoElementMatches>>>*,
    std::unique_ptr<std::vector<std::unique_ptr<CascadeInheritedEntry>>>*,
    std::unique_ptr<std::vector<std::unique_ptr<CascadeKeyframesRule>>>*) {
  Node* node = node_ids_->NodeForId(node_id);
  if (node == nullptr) return ResponseStatus::ServerError("Node with given id not found");
  if (!node->IsElementNode()) return ResponseStatus::ServerError("Node is not an element");
  auto* element = static_cast<Element*>(node);
  Document* document = element->document();
  if (document == nullptr || !IsActiveLifecycleState(document->lifecycle_state())) {
    return ResponseStatus::ServerError("Document is not active");
  }
  StyleEngineState* engine = document->style_engine();
  if (engine != nullptr) engine->UpdateActiveStyle();
  // Sheets added to or gone from the document since are announced before the answer names them.
  if (IsEnabled() && document == InspectedDocument()) UpdateDocumentSheets();

  // The style engine's own matching gives the property sets of the matched rules in cascade
  // order; each set is traced back to the live rule of a document sheet that holds it.
  std::unordered_map<const PropertySet*, std::pair<StyleSheet*, StyleRuleWrapper*>> owners;
  for (StyleSheet* sheet : SheetsOf(document)) {
    std::vector<RuleWrapper*> rules;
    FlattenLiveRules(sheet, &rules);
    for (RuleWrapper* rule : rules) {
      if (rule->type() != kRuleTypeStyle) continue;
      auto* style_rule = static_cast<StyleRuleWrapper*>(rule);
      owners.emplace(style_rule->style_rule()->properties(), std::make_pair(sheet, style_rule));
    }
  }
  MatchedDeclarationList list;
  DeclarationCollector collector(*element, nullptr, &list);
  CollectAllDeclarations(engine, nullptr, &collector);
  std::vector<std::pair<StyleSheet*, StyleRuleWrapper*>> matched;
  for (uint32_t i = list.size(); i-- > 0;) {
    auto it = owners.find(list.entry(i).properties);
    if (it == owners.end()) continue;
    if (std::find(matched.begin(), matched.end(), it->second) != matched.end()) continue;
    matched.push_back(it->second);
  }
  std::reverse(matched.begin(), matched.end());

  auto out = std::make_unique<std::vector<std::unique_ptr<CascadeRuleMatch>>>();
  for (const auto& [sheet, rule] : matched) {
    auto entry = std::make_unique<CascadeRuleMatch>();
    entry->rule = TrackSheet(sheet)->BuildRuleObject(rule);
    entry->matching_selectors =
        std::make_unique<std::vector<int32_t>>(MatchingSelectorIndexes(*element, rule));
    out->push_back(std::move(entry));
  }
  *out_matched_rules = std::move(out);
  return ResponseStatus::Success();
}

ResponseStatus CascadeAgent::ListNodeComputedValues(
    int32_t node_id, std::unique_ptr<std::vector<std::unique_ptr<CascadeNameValue>>>* out_values) {
  Node* node = node_ids_->NodeForId(node_id);
  if (node == nullptr) return ResponseStatus::ServerError("Node with given id not found");
  ComputedStyleDeclaration* computed = ComputedStyleDeclaration::Construct(node, true, RefString());
  auto values = std::make_unique<std::vector<std::unique_ptr<CascadeNameValue>>>();
  for (int32_t id = kFirstListedProperty; id <= kLastListedProperty; ++id) {
    if (!IsPropertyEnabled(id) || ShorthandLonghands(id).count != 0 || !IsAssignableLonghand(id)) {
      continue;
    }
    auto entry = std::make_unique<CascadeNameValue>();
    entry->name = PropertyNameString(id);
    entry->value = computed->GetPropertyTextById(id);
    if (entry->value.IsNull()) MakeRefString(&entry->value, "");
    values->push_back(std::move(entry));
  }
  if (node->IsElementNode()) {
    ComputedStyle* style = static_cast<Element*>(node)->ComputedStyleForQuery(0);
    if (style != nullptr) {
      const auto& table = style->inherited_extra().custom_properties;
      if (table) {
        for (const auto& [name, text] : table->entries) {
          auto entry = std::make_unique<CascadeNameValue>();
          entry->name = Utf8Text(name);
          entry->value = Utf8Text(text);
          values->push_back(std::move(entry));
        }
      }
    }
  }
  *out_values = std::move(values);
  return ResponseStatus::Success();
}

}  // namespace engine
