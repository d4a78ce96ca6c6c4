#include "engine/css/style_engine_state.h"

#include <algorithm>

#include "base/check/check.h"
#include "base/process/logging.h"
#include "engine/css/cssom/document_font_selector.h"
#include "engine/css/cssom/document_media_matcher.h"
#include "engine/css/cssom/font_face.h"
#include "engine/css/cssom/font_face_set.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/cssom/style_sheet_list.h"
#include "engine/css/media/cached_media_values.h"
#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/parser/selector_parser.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/resolver/scoped_rule_data.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_statistics.h"
#include "engine/css/rules/matched_rule_recorder.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/shadow_style_sheet_collection.h"
#include "engine/css/style_sheet_collection.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/dom/rendering/selector_watch.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "runtime_base/fonts/font_cache_purge.h"

namespace engine {
namespace {

const StyleResolutionEngineHooks* g_resolution_hooks = nullptr;

// The document's body: the first body child of its html element.
Element* BodyOf(const Document& document) {
  Element* root = document.documentElement();
  if (root == nullptr) return nullptr;
  const InternedString& html = GetDomNames().html_namespace;
  for (Node* child = root->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!child->IsElementNode()) continue;
    auto* element = static_cast<Element*>(child);
    if (element->namespaceURI() == html &&
        (element->localName().string().EqualsCString("body") ||
         element->localName().string().EqualsCString("frameset"))) {
      return element;
    }
  }
  return nullptr;
}

bool InUpdateRange(int32_t state) {
  return state >= kLifecycleUpdatePending && state <= kLifecyclePaintClean;
}

// Media evaluation through the interface rule sets take.
class EvaluatorAdapter final : public MediaQueryEvaluator {
 public:
  explicit EvaluatorAdapter(const MediaEvaluator& evaluator) : evaluator_(evaluator) {}
  bool Evaluate(const ParsedMediaQueryList& list, BufferVector<MediaQueryResult>* viewport,
                BufferVector<MediaQueryResult>* device) const override {
    return list.Evaluate(evaluator_, viewport, device);
  }

 private:
  const MediaEvaluator& evaluator_;
};

// Decrements a pending counter, which must be above 0.
void DecrementPending(int32_t* counter, const char* name) {
  KILN_DCHECK(*counter > 0, "a pending style sheet was removed without being added");
  if (*counter <= 0) {
    KILN_LOG(base::kLogError) << "style sheet load ended without its start (" << name
                              << "); the count stays at 0";
    *counter = 0;
    return;
  }
  --*counter;
}

}  // namespace

void SetStyleResolutionEngineHooks(const StyleResolutionEngineHooks* hooks) {
  g_resolution_hooks = hooks;
}

StyleEngineState* StyleEngineState::Construct(Document& document) {
  return MakeGarbageCollected<StyleEngineState>(document);
}

StyleEngineState::StyleEngineState(Document& document)
    : document_(&document), document_record_(std::make_unique<ScopeStyleRecord>(&document)) {
  // The code below (the rules, the resolver, the object model) finds a document's state through
  // these lookups.
  DocumentRulesState::InstallLookup(
      [](const Document& of) -> DocumentRulesState* { return of.style_engine(); });
  DocumentResolutionState::InstallLookup(
      [](const Document& of) -> DocumentResolutionState* { return of.style_engine(); });
  DocumentStyleObjectsState::InstallLookup(
      [](const Document& of) -> DocumentStyleObjectsState* { return of.style_engine(); });
}

StyleEngineState::~StyleEngineState() {
  // The selector may outlive the state: it never calls a state that is gone.
  if (font_link_ != nullptr) font_link_->client = nullptr;
  // A document collected without being detached still gives its engine back, through the hooks
  // that made it (they may have been taken away since).
  if (resolution_engine_ != nullptr && resolution_engine_drop_ != nullptr) {
    resolution_engine_drop_(resolution_engine_);
  }
}

bool StyleEngineState::IsDocumentScope(const NodeScope* scope) const {
  return scope == static_cast<const NodeScope*>(document_);
}

// --- Pending sheets ---

void StyleEngineState::AddPendingSheet(PendingSheetFlag* flag) {
  ++pending_sheets_;
  if ((*flag & kPendingSheetRenderBlocking) == 0 && BodyOf(*document_) == nullptr) {
    *flag |= kPendingSheetRenderBlocking;
  }
  if ((*flag & kPendingSheetRenderBlocking) != 0) {
    ++pending_render_blocking_;
    return;
  }
  // The page counts its first in-body sheet (only a document in a frame has a page).
  if (document_->frame() != nullptr) document_->CountFeatureOnPage(kFeatureInBodyStyleSheet);
  ++pending_in_body_;
  // The parser stops before its next token while in-body sheets load: told of every one.
  if (MarkupDocumentParser* parser = document_->parser()) parser->DidAddPendingStylesheetInBody();
}

void StyleEngineState::RemovePendingSheet(Node* owner, PendingSheetFlag flag) {
  if (owner != nullptr && owner->IsConnected() &&
      (InUpdateRange(document_->lifecycle_state()) || !IsMaster())) {
    MarkNodeScopeDirty(owner->scope());
  }
  if ((flag & kPendingSheetRenderBlocking) != 0) {
    DecrementPending(&pending_render_blocking_, "render-blocking");
  } else {
    bool was_pending = pending_in_body_ > 0;
    DecrementPending(&pending_in_body_, "in body");
    // The parser waits no longer for in-body sheets once the last one ended; it goes on when
    // the document runs the scripts that waited for every pending sheet.
    if (was_pending && pending_in_body_ == 0) {
      if (MarkupDocumentParser* parser = document_->parser()) parser->DidLoadAllBodyStylesheets();
    }
  }
  int32_t before = pending_sheets_;
  DecrementPending(&pending_sheets_, "total");
  if (before > 0 && pending_sheets_ == 0) document_->DidRemoveAllPendingSheets();
}

bool StyleEngineState::HasRenderBlockingSheets() const {
  return !ignore_pending_sheets_ && pending_render_blocking_ > 0;
}

// --- Owners and dirty scopes ---

ScopeStyleRecord* StyleEngineState::EnsureScopeStyleRecord(NodeScope* scope) {
  if (IsDocumentScope(scope)) return document_record_.get();
  std::unique_ptr<ScopeStyleRecord>& slot = scope_records_[scope];
  if (slot == nullptr) slot = std::make_unique<ScopeStyleRecord>(scope);
  return slot.get();
}

ScopeStyleRecord* StyleEngineState::FindScopeStyleRecord(NodeScope* scope) const {
  if (IsDocumentScope(scope)) return document_record_.get();
  auto found = scope_records_.find(scope);
  return found == scope_records_.end() ? nullptr : found->second.get();
}

const std::vector<Node*>* StyleEngineState::StyleSheetOwnersOf(NodeScope* scope) const {
  ScopeStyleRecord* record = FindScopeStyleRecord(scope);
  return record != nullptr ? &record->candidates() : nullptr;
}

void StyleEngineState::AddCandidateNode(Node* node) {
  if (!node->IsConnected() || document_->lifecycle_state() >= kLifecycleTeardownRunning) return;
  NodeScope* scope = node->scope();
  ScopeStyleRecord* record = EnsureScopeStyleRecord(scope);
  if (std::find(record->candidates_.begin(), record->candidates_.end(), node) ==
      record->candidates_.end()) {
    // Tree order: after the last candidate that precedes the node.
    auto position = std::find_if(
        record->candidates_.begin(), record->candidates_.end(),
        [node](Node* other) { return (node->CompareDocumentPosition(other) & 4) != 0; });
    record->candidates_.insert(position, node);
  }
  if (InUpdateRange(document_->lifecycle_state()) || !IsMaster()) MarkNodeScopeDirty(scope);
  if (!IsDocumentScope(scope)) active_scopes_.insert(scope);
}

void StyleEngineState::RemoveCandidateNode(Node* node, NodeScope* former_scope) {
  NodeScope* scope = former_scope != nullptr ? former_scope : node->scope();
  ScopeStyleRecord* record = FindScopeStyleRecord(scope);
  if (record == nullptr) return;
  auto found = std::find(record->candidates_.begin(), record->candidates_.end(), node);
  if (found != record->candidates_.end()) record->candidates_.erase(found);
  if (InUpdateRange(document_->lifecycle_state()) || !IsMaster()) MarkNodeScopeDirty(scope);
}

void StyleEngineState::MarkNodeScopeDirty(NodeScope* scope) {
  if (IsDocumentScope(scope)) return MarkDocumentScopeDirty();
  dirty_scopes_.insert(scope);
  ScheduleAfterMarking();
}

void StyleEngineState::MarkDocumentScopeDirty() {
  document_scope_dirty_ = true;
  // An imported document's sheets take part in its master's style: the master's state is marked
  // too, and decides whether to schedule.
  if (!IsMaster()) {
    StyleEngineState* master = MasterDocument().style_engine();
    if (master != nullptr && master != this) {
      master->document_scope_dirty_ = true;
      return master->ScheduleAfterMarking();
    }
  }
  ScheduleAfterMarking();
}

void StyleEngineState::ImportsChanged() {
  Document& master = MasterDocument();
  StyleEngineState* state = master.style_engine();
  if (state == nullptr) return;
  state->imports_changed_ = true;
  state->MarkDocumentScopeDirty();
  master.MarkForStyleRecalc(kNodeSubtreeStyleChange, "imports changed");
}

void StyleEngineState::MarkAllScopesDirty() {
  all_scopes_dirty_ = true;
  ScheduleAfterMarking();
}

void StyleEngineState::ScheduleAfterMarking() {
  int32_t state = document_->lifecycle_state();
  if (!InUpdateRange(state) || state == kLifecycleUpdatePending ||
      state == kLifecycleStyleRecalcRunning || state == kLifecyclePreLayoutStyleRunning) {
    return;
  }
  if (document_->ShouldScheduleLayout() && document_->NeedsLayoutTreeUpdate()) {
    document_->ScheduleFrameUpdate();
  }
}

bool StyleEngineState::IsMaster() const {
  Document* master = document_->imports_master();
  return master == nullptr || master == document_;
}

Document& StyleEngineState::MasterDocument() const {
  Document* master = document_->imports_master();
  return master != nullptr ? *master : *document_;
}

ScopeStyleRecord* StyleEngineState::StyleSheetsForScope(NodeScope* scope) {
  Document& master = MasterDocument();
  if (InUpdateRange(master.lifecycle_state()) && master.style_engine() != nullptr) {
    master.style_engine()->UpdateActiveStyle();
  }
  return EnsureScopeStyleRecord(scope);
}

bool StyleEngineState::HasPendingStyleWork() const {
  return document_scope_dirty_ || all_scopes_dirty_ || scopes_removed_ || !dirty_scopes_.empty() ||
         global_rules_dirty_;
}

// --- Active sheets ---

bool StyleEngineState::ActiveRulesUseId(const InternedString& id) const {
  auto record_uses_id = [&id](const ScopeStyleRecord* record) {
    if (record == nullptr) return false;
    for (const ActiveSheetEntry& entry : record->active_sheets()) {
      if (entry.rules == nullptr) continue;
      // Rules a sheet received since its last compaction are not in the buckets yet.
      if (entry.rules->HasPendingRules()) entry.rules->CompactPendingRules();
      if (entry.rules->IdRules(id) != nullptr) return true;
    }
    return false;
  };
  if (record_uses_id(document_record_.get())) return true;
  for (const auto& [scope, record] : scope_records_) {
    if (record_uses_id(record.get())) return true;
  }
  return false;
}

void StyleEngineState::UpdateActiveStyle() {
  UpdateActiveStyleSheets();
  // The document-wide rule data is the scopes' rule data itself: nothing more to rebuild.
  global_rules_dirty_ = false;
}

void StyleEngineState::UpdateActiveStyleSheets() {
  if (!all_scopes_dirty_ && !scopes_removed_ && !document_scope_dirty_ && dirty_scopes_.empty()) {
    return;
  }
  if (all_scopes_dirty_ || document_scope_dirty_) {
    UpdateScopeActiveSheets(document_record_.get());
    UpdateFontFaceRules();
  }
  if (all_scopes_dirty_ || !dirty_scopes_.empty()) {
    const std::unordered_set<NodeScope*>& scopes =
        all_scopes_dirty_ ? active_scopes_ : dirty_scopes_;
    std::vector<NodeScope*> emptied;
    for (NodeScope* scope : std::vector<NodeScope*>(scopes.begin(), scopes.end())) {
      ScopeStyleRecord* record = FindScopeStyleRecord(scope);
      if (record == nullptr) continue;
      UpdateScopeActiveSheets(record);
      if (record->candidates_.empty()) emptied.push_back(scope);
    }
    for (NodeScope* scope : emptied) active_scopes_.erase(scope);
  }
  dirty_scopes_.clear();
  document_scope_dirty_ = false;
  all_scopes_dirty_ = false;
  scopes_removed_ = false;
}

void StyleEngineState::UpdateScopeActiveSheets(ScopeStyleRecord* record) {
  if (!IsDocumentScope(record->scope_)) return UpdateShadowScopeActiveSheets(record);
  std::vector<ParsedStyleSheet*> sheets;
  std::vector<ActiveSheetEntry> active;
  for (Node* node : record->candidates_) {
    if (!HasSheetOwnerQuery()) break;
    const ParsedMediaQueryList* media = nullptr;
    ParsedStyleSheet* sheet = QuerySheetOwner(node, &media);
    if (sheet == nullptr) {
      // An owner whose sheet cannot take part in style (a disabled one) still lists it.
      StyleSheet* object = StyleSheetObjectOf(node);
      if (object != nullptr && object->contents() != nullptr) sheets.push_back(object->contents());
      continue;
    }
    sheets.push_back(sheet);
    StyleSheet* object = StyleSheetObjectOf(node);
    if (object != nullptr && object->contents() != sheet) object = nullptr;
    active.push_back({sheet, RuleSetForSheet(sheet, media), object});
  }
  if (record == document_record_.get()) {
    for (ParsedStyleSheet* sheet : injected_sheets_) {
      sheets.push_back(sheet);
      active.push_back({sheet, RuleSetForSheet(sheet, nullptr)});
    }
    if (inspector_sheet_ != nullptr) {
      ParsedStyleSheet* sheet = inspector_sheet_->contents();
      sheets.push_back(sheet);
      active.push_back({sheet, RuleSetForSheet(sheet, nullptr), inspector_sheet_});
    }
  }
  std::vector<ActiveSheetEntry> old_active = std::move(record->active_);
  ApplyActiveSheetChanges(record, old_active, active);
  record->sheets_ = std::move(sheets);
  record->active_ = std::move(active);
  DropUnusedSheetData(*record, old_active);
}

void StyleEngineState::UpdateShadowScopeActiveSheets(ScopeStyleRecord* record) {
  ShadowStyleSheetCollection* fresh = ShadowStyleSheetCollection::Create();
  CollectShadowTreeStyleSheets(*record, *this, fresh);
  std::vector<ActiveSheetEntry> active(fresh->active_sheets().begin(),
                                       fresh->active_sheets().end());
  std::vector<ActiveSheetEntry> old_active = std::move(record->active_);
  ApplyActiveSheetChanges(record, old_active, active);
  if (record->shadow_sheets_ == nullptr) {
    record->shadow_sheets_ = ShadowStyleSheetCollection::Create();
    HeapWriteBarrier(this, record->shadow_sheets_);
  }
  // The tree keeps its collection; what it held before goes with the fresh one.
  ShadowStyleSheetCollection::Swap(*record->shadow_sheets_, *fresh);
  record->sheets_.clear();
  for (const ShadowStyleSheetCollection::ListSheet& entry : record->shadow_sheets_->list_sheets()) {
    if (entry.sheet->contents() != nullptr) record->sheets_.push_back(entry.sheet->contents());
  }
  record->active_ = std::move(active);
  DropUnusedSheetData(*record, old_active);
}

void StyleEngineState::DropUnusedSheetData(const ScopeStyleRecord& record,
                                           const std::vector<ActiveSheetEntry>& old_active) {
  // Rule sets of sheets no scope uses any more are dropped.
  for (auto it = rule_sets_.begin(); it != rule_sets_.end();) {
    bool used = false;
    auto uses = [&](const ScopeStyleRecord& r) {
      for (const ActiveSheetEntry& entry : r.active_) used |= entry.sheet == it->first;
    };
    uses(record);
    uses(*document_record_);
    for (const auto& [scope, other] : scope_records_) uses(*other);
    bool in_old = false;
    for (const ActiveSheetEntry& entry : old_active) in_old |= entry.sheet == it->first;
    it = (!used && in_old) ? rule_sets_.erase(it) : std::next(it);
  }
  // So do the media results of owners that are gone.
  for (auto it = owner_media_results_.begin(); it != owner_media_results_.end();) {
    bool listed = false;
    auto lists = [&](const ScopeStyleRecord& r) {
      for (const ParsedStyleSheet* sheet : r.sheets_) listed |= sheet == it->first.first;
    };
    lists(*document_record_);
    for (const auto& [scope, other] : scope_records_) lists(*other);
    it = listed ? std::next(it) : owner_media_results_.erase(it);
  }
}

int32_t StyleEngineState::CompareActiveSheets(const std::vector<ActiveSheetEntry>& old_sheets,
                                              const std::vector<ActiveSheetEntry>& new_sheets) {
  if (old_sheets == new_sheets) return 0;
  if (old_sheets.size() < new_sheets.size() &&
      std::equal(old_sheets.begin(), old_sheets.end(), new_sheets.begin())) {
    return 2;
  }
  return 1;
}

void StyleEngineState::ApplyActiveSheetChanges(ScopeStyleRecord* record,
                                               const std::vector<ActiveSheetEntry>& old_sheets,
                                               const std::vector<ActiveSheetEntry>& new_sheets) {
  ScopedRuleData* data = record->rule_data_;
  bool rebuild = data != nullptr && data->full_rebuild();
  int32_t change = CompareActiveSheets(old_sheets, new_sheets);
  if (change == 0 && !rebuild) {
    // The same rules; the sheet objects that show them may be new.
    if (data != nullptr) data->RefreshSheetObjects(new_sheets);
    return;
  }
  global_rules_dirty_ = true;
  uint32_t append_from = 0;
  if (data != nullptr) {
    if (new_sheets.empty()) {
      if (IsDocumentScope(record->scope_)) {
        data->Clear();
      } else {
        record->rule_data_ = data = nullptr;
      }
    } else if (change == 2 && !rebuild) {
      append_from = static_cast<uint32_t>(old_sheets.size());
    } else {
      data->Clear();
    }
  }
  if (!new_sheets.empty()) {
    if (record->rule_data_ == nullptr) record->rule_data_ = ScopedRuleData::Create(record->scope_);
    record->rule_data_->AppendActiveSheets(append_from, new_sheets);
    record->rule_data_->RefreshSheetObjects(new_sheets);
  }
  rule_features_dirty_ = true;
  if (document_->lifecycle_state() == kLifecycleUpdatePending &&
      document_->StyleChangeType() >= kNodeSubtreeStyleChange) {
    return;
  }
  // The rule sets that came or went are followed by their features when they can be: only the
  // elements their rules could match are restyled. Before the body exists (most sheets arrive
  // then) the document is restyled whole, a walk over every element costing more than it saves.
  if (BodyOf(*document_) != nullptr) {
    std::vector<RuleIndex*> changed;
    auto add_missing = [&changed](const std::vector<ActiveSheetEntry>& from,
                                  const std::vector<ActiveSheetEntry>& in) {
      for (const ActiveSheetEntry& entry : from) {
        if (entry.rules == nullptr) continue;
        bool kept = std::any_of(in.begin(), in.end(), [&entry](const ActiveSheetEntry& other) {
          return other.rules == entry.rules;
        });
        if (!kept && std::find(changed.begin(), changed.end(), entry.rules) == changed.end()) {
          changed.push_back(entry.rules);
        }
      }
    };
    add_missing(old_sheets, new_sheets);
    add_missing(new_sheets, old_sheets);
    if (!rebuild && RuleSetChangesAreTargetable(changed)) {
      InvalidateForRuleSetChanges(record->scope_, changed);
      return;
    }
  }
  // A shadow tree's sheets style its host too (:host rules): the host's subtree is restyled.
  Node* target = record->scope_->root_node();
  if (!IsDocumentScope(record->scope_) && target != nullptr &&
      target->ParentOrShadowHostNode() != nullptr) {
    target = target->ParentOrShadowHostNode();
  }
  if (BodyOf(*document_) == nullptr) target = document_;
  if (target == nullptr || target->StyleChangeType() >= kNodeSubtreeStyleChange) return;
  ++sheet_restyles_;
  target->MarkForStyleRecalc(kNodeSubtreeStyleChange, "active style sheets changed");
}

RuleIndex* StyleEngineState::RuleSetForSheet(ParsedStyleSheet* sheet,
                                             const ParsedMediaQueryList* media) {
  const MediaEvaluator& evaluator = EnsureMediaQueryEvaluator();
  if (media != nullptr) {
    OwnerMediaResults& results = owner_media_results_[{sheet, media}];
    results.viewport.ClearAndFree();
    results.device.ClearAndFree();
    if (!media->Evaluate(evaluator, &results.viewport, &results.device)) return nullptr;
  }
  RuleIndex*& rules = rule_sets_[sheet];
  if (rules == nullptr) {
    rules = RuleIndex::Create();
    rules->AddRulesFromSheet(*sheet, EvaluatorAdapter(evaluator), 0);
    rules->CompactPendingRules();
  }
  return rules;
}

void StyleEngineState::SheetRulesChanged(const ParsedStyleSheet* sheet) {
  // The active entries keep the old set until their scope's next update, which then sees a
  // different set and rebuilds the scope's rule data.
  rule_sets_.erase(sheet);
}

void StyleEngineState::SheetRulesEditedInPlace(const ParsedStyleSheet* sheet) {
  SheetRulesChanged(sheet);
  // The edited rules keep their declaration sets, so the styles the matched-style cache keeps
  // under those sets are stale.
  if (resolution_engine_ != nullptr) resolution_engine_->matched_style_cache().Clear();
}

ScopedRuleData* StyleEngineState::RuleDataForScope(NodeScope* scope) const {
  ScopeStyleRecord* record = FindScopeStyleRecord(scope);
  return record == nullptr ? nullptr : record->rule_data_;
}

std::vector<NodeScope*> StyleEngineState::BoundaryCrossingScopeList() const {
  std::vector<std::pair<std::vector<const Node*>, NodeScope*>> found;
  auto add = [&found](const ScopeStyleRecord* record) {
    if (record == nullptr || record->rule_data_ == nullptr) return;
    if (!record->rule_data_->HasCrossingRules()) return;
    // The scope's place in tree order: the hosts of the trees it is nested in, outermost first.
    std::vector<const Node*> hosts;
    for (NodeScope* scope = record->scope_; scope != nullptr; scope = scope->parent_scope()) {
      const Node* root = scope->root_node();
      if (root != nullptr && root->IsShadowRoot()) {
        hosts.push_back(static_cast<const ShadowRoot*>(root)->host());
      }
    }
    std::reverse(hosts.begin(), hosts.end());
    found.emplace_back(std::move(hosts), record->scope_);
  };
  add(document_record_.get());
  for (const auto& [scope, record] : scope_records_) add(record.get());
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const std::vector<const Node*>& x = a.first;
    const std::vector<const Node*>& y = b.first;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
      if (x[i] == y[i]) continue;
      // 4: y's host follows x's.
      return (x[i]->CompareDocumentPosition(y[i]) & 4) != 0;
    }
    return x.size() < y.size();
  });
  std::vector<NodeScope*> scopes;
  scopes.reserve(found.size());
  for (const auto& entry : found) scopes.push_back(entry.second);
  return scopes;
}

// --- Sheets made for others ---

void StyleEngineState::AddInjectedSheet(ParsedStyleSheet* sheet) {
  injected_sheets_.push_back(sheet);
  // The list is traced; a sheet added while marking runs must be seen by the marker.
  HeapWriteBarrier(this, sheet);
  MarkDocumentScopeDirty();
}

StyleSheet* StyleEngineState::EnsureInspectorSheet() {
  if (inspector_sheet_ != nullptr) return inspector_sheet_;
  ParsedStyleSheet* contents =
      ParsedStyleSheet::Create(nullptr, RefString(), StyleParserContext::ForDocument(*document_));
  contents->set_owner_document(document_);
  inspector_sheet_ = StyleSheet::CreateWithOwnerNode(contents, document_);
  HeapWriteBarrier(this, inspector_sheet_);
  MarkDocumentScopeDirty();
  UpdateActiveStyle();
  return inspector_sheet_;
}

std::vector<ActiveSheetEntry> StyleEngineState::ActiveSheetsForInspector() {
  if (InUpdateRange(document_->lifecycle_state())) UpdateActiveStyle();
  std::vector<ActiveSheetEntry> sheets = document_record_->active_;
  for (NodeScope* scope : active_scopes_) {
    ScopeStyleRecord* record = FindScopeStyleRecord(scope);
    if (record == nullptr) continue;
    sheets.insert(sheets.end(), record->active_.begin(), record->active_.end());
  }
  return sheets;
}

void StyleEngineState::SetPreferredSheetSetName(const RefString& name) {
  if (!preferred_sheet_set_name_.IsEmpty()) return;
  preferred_sheet_set_name_ = name;
  selected_sheet_set_name_ = name;
  MarkDocumentScopeDirty();
}

void StyleEngineState::ShadowRootRemoved(NodeScope* scope) {
  if (IsDocumentScope(scope)) return;
  // The record holds the scope's rule data: reset it before the record goes.
  ResetScopedRules(scope);
  scope_records_.erase(scope);
  active_scopes_.erase(scope);
  dirty_scopes_.erase(scope);
  scopes_removed_ = true;
  // The merged features of every scope's rules no longer hold the removed scope's.
  global_rules_dirty_ = true;
}

void StyleEngineState::ResetScopedRules(NodeScope* scope) {
  // The boundary-crossing scopes are found from the records' rule data, so the scope leaves that
  // list with its rule data.
  ScopeStyleRecord* record =
      IsDocumentScope(scope) ? document_record_.get() : FindScopeStyleRecord(scope);
  if (record == nullptr || record->rule_data_ == nullptr) return;
  global_rules_dirty_ = true;
  rule_features_dirty_ = true;
  if (IsDocumentScope(scope)) {
    // The emptied data is filled again from the first active sheet at the next update.
    record->rule_data_->Clear();
    record->active_.clear();
    if (!record->candidates_.empty()) document_scope_dirty_ = true;
  } else {
    record->rule_data_ = nullptr;
  }
}

void StyleEngineState::ForceDocumentRulesRebuild() {
  StyleEngineState* master = MasterDocument().style_engine();
  if (master == nullptr) master = this;
  ScopedRuleData* rules = master->document_record_->rule_data_;
  if (rules == nullptr) return;
  master->MarkDocumentScopeDirty();
  rules->set_full_rebuild(true);
  master->document().MarkForStyleRecalc(kNodeSubtreeStyleChange, "document rules rebuilt");
}

void StyleEngineState::MarkMediaDependentScopesDirty(const std::vector<NodeScope*>& scopes) {
  for (NodeScope* scope : scopes) {
    ScopeStyleRecord* record =
        IsDocumentScope(scope) ? document_record_.get() : FindScopeStyleRecord(scope);
    if (record == nullptr || !record->HasMediaDependentSheets(*this)) continue;
    if (InUpdateRange(document_->lifecycle_state()) || !IsMaster()) MarkNodeScopeDirty(scope);
  }
}

bool ScopeStyleRecord::HasMediaDependentSheets(StyleEngineState& state) const {
  return StyleSheetCollection(active_.data(), static_cast<uint32_t>(active_.size()), state)
      .ResetFlaggedRuleData();
}

// --- Resolution and media ---

StyleResolutionEngine* StyleEngineState::EnsureStyleResolutionEngine() {
  UpdateActiveStyle();
  if (resolution_engine_ == nullptr && g_resolution_hooks != nullptr) {
    resolution_engine_ = g_resolution_hooks->create(*document_);
    resolution_engine_drop_ = g_resolution_hooks->clear_matched_style_cache;
    if (resolution_engine_ != nullptr) resolution_engine_->set_recalc_statistics(statistics_.get());
    if (resolution_engine_ != nullptr && g_resolution_hooks->set_matched_rule_recorder != nullptr) {
      g_resolution_hooks->set_matched_rule_recorder(resolution_engine_, matched_rule_recorder_);
    }
  }
  return resolution_engine_;
}

void StyleEngineState::SetMatchedRuleRecorder(MatchedRuleRecorder* recorder) {
  matched_rule_recorder_ = recorder;
  HeapWriteBarrier(this, recorder);
  if (resolution_engine_ != nullptr && g_resolution_hooks != nullptr &&
      g_resolution_hooks->set_matched_rule_recorder != nullptr) {
    g_resolution_hooks->set_matched_rule_recorder(resolution_engine_, recorder);
  }
}

void StyleEngineState::ClearResolvers() {
  document_record_->rule_data_ = nullptr;
  for (NodeScope* scope : active_scopes_) {
    if (ScopeStyleRecord* record = FindScopeStyleRecord(scope)) record->rule_data_ = nullptr;
  }
  // The active lists no longer have rule data: the next update rebuilds it from the first sheet.
  document_record_->active_.clear();
  for (auto& [scope, record] : scope_records_) record->active_.clear();
  rule_features_dirty_ = true;
  if (!document_record_->candidates_.empty()) document_scope_dirty_ = true;
  for (NodeScope* scope : active_scopes_) dirty_scopes_.insert(scope);
  if (resolution_engine_ != nullptr) {
    if (resolution_engine_drop_ != nullptr) resolution_engine_drop_(resolution_engine_);
    resolution_engine_ = nullptr;
  }
}

void StyleEngineState::Detach() {
  ClearResolvers();
  pending_invalidations_.Clear();
  global_rules_dirty_ = true;
  dirty_scopes_.clear();
  active_scopes_.clear();
  document_scope_dirty_ = false;
  rule_sets_.clear();
  owner_media_results_.clear();
  media_evaluator_.reset();
  media_values_.reset();
  // The faces of the sheets' font-face rules go with the selector; a later request (none is
  // expected once the document is torn down) makes a new one.
  if (font_selector_ != nullptr) {
    font_selector_->registry().ClearCssConnected();
    SetFontSelector(nullptr);
  }
  rule_faces_.clear();
}

void StyleEngineState::FontSettingsChanged() {
  // The selector's clients (the frame view) find every font again; styles matched before keep
  // fonts chosen with the old settings, so none is taken from the cache.
  if (font_selector_ != nullptr) font_selector_->FontFacesInvalidated();
  if (resolution_engine_ != nullptr) resolution_engine_->matched_style_cache().Clear();
  (void)runtime_base::PurgeFontCache();
}

void StyleEngineState::SetFontSelector(DocumentFontSelector* selector) {
  if (font_selector_ != nullptr && font_link_ != nullptr) {
    font_selector_->UnregisterClient(font_link_.get());
  }
  font_selector_ = selector;
  HeapWriteBarrier(this, selector);
  if (selector == nullptr) return;
  if (font_link_ == nullptr) {
    font_link_ = std::make_shared<FontSelectorClientLink>();
    font_link_->client = this;
  }
  selector->RegisterClient(font_link_);
}

void StyleEngineState::FontsNeedUpdate(DocumentFontSelector*) {
  if (filling_font_selector_ || !InUpdateRange(document_->lifecycle_state())) return;
  if (resolution_engine_ != nullptr) resolution_engine_->matched_style_cache().Clear();
  document_->MarkForStyleRecalc(kNodeSubtreeStyleChange, "fonts changed");
}

void StyleEngineState::SetStatisticsEnabled(bool on) {
  if (!on) {
    statistics_.reset();
  } else if (statistics_ != nullptr) {
    statistics_->Reset();
  } else {
    statistics_ = std::make_unique<StyleStatistics>();
  }
  // The resolution engine counts into the record as it resolves.
  if (resolution_engine_ != nullptr) resolution_engine_->set_recalc_statistics(statistics_.get());
}

const MediaEvaluator& StyleEngineState::EnsureMediaQueryEvaluator() {
  if (media_evaluator_ != nullptr) return *media_evaluator_;
  // With a frame: the frame's live values and their media type; without one, the screen type
  // and no values (every feature expression matches).
  if (document_->frame() != nullptr) {
    media_values_ = CreateMediaValues(document_);
    media_evaluator_ = std::make_unique<MediaEvaluator>(RefString(), media_values_.get());
  } else {
    RefString screen;
    MakeRefString(&screen, "screen");
    media_evaluator_ = std::make_unique<MediaEvaluator>(screen, nullptr);
  }
  return *media_evaluator_;
}

bool StyleEngineState::RecordedMediaResultsChanged(bool viewport) {
  // Results are recorded only through the evaluator: without one nothing was evaluated yet (and
  // making one now could bind it before the document has its frame).
  if (media_evaluator_ == nullptr) return false;
  const MediaEvaluator& evaluator = *media_evaluator_;
  for (const auto& [owner, results] : owner_media_results_) {
    if (evaluator.ResultsChanged(viewport ? results.viewport : results.device)) return true;
  }
  for (const auto& [sheet, rules] : rule_sets_) {
    const InvalidationFeatureSet& features = rules->features();
    if (evaluator.ResultsChanged(viewport ? features.viewport_dependent_results()
                                          : features.device_dependent_results())) {
      return true;
    }
  }
  return false;
}

bool StyleEngineState::ViewportMediaResultsChanged() { return RecordedMediaResultsChanged(true); }

bool StyleEngineState::SecondaryMediaResultsChanged() { return RecordedMediaResultsChanged(false); }

bool StyleEngineState::MediaQueryAffectingValueChanged() {
  if (!ViewportMediaResultsChanged() && !SecondaryMediaResultsChanged()) return false;
  // Which sheets see other results, read before their rule sets (which hold the results) go.
  const std::vector<const ParsedStyleSheet*> changed = SheetsWithChangedMediaResults();
  // The document's scope, then every other scope with sheets: a scope whose active sheets have a
  // media list of their own recomputes them at the next update; every scope drops the rule sets
  // of its sheets whose rules depend on media.
  std::vector<NodeScope*> scopes{document_record_->scope()};
  scopes.insert(scopes.end(), active_scopes_.begin(), active_scopes_.end());
  MarkMediaDependentScopesDirty(scopes);
  // The scopes holding a sheet whose results changed recompute theirs too: a sheet whose rules
  // hold the media queries, and a sheet that its owner's media list keeps inactive (it is in no
  // active list, so the pass above does not meet it).
  MarkScopesListingSheetsDirty(changed);
  DomServices::Current().probes->DidChangeMediaQueryResults(document_);
  return true;
}

std::vector<const ParsedStyleSheet*> StyleEngineState::SheetsWithChangedMediaResults() const {
  std::vector<const ParsedStyleSheet*> changed;
  const MediaEvaluator& evaluator = *media_evaluator_;
  for (const auto& [owner, results] : owner_media_results_) {
    if (evaluator.ResultsChanged(results.viewport) || evaluator.ResultsChanged(results.device)) {
      changed.push_back(owner.first);
    }
  }
  for (const auto& [sheet, rules] : rule_sets_) {
    const InvalidationFeatureSet& features = rules->features();
    if (evaluator.ResultsChanged(features.viewport_dependent_results()) ||
        evaluator.ResultsChanged(features.device_dependent_results())) {
      changed.push_back(sheet);
    }
  }
  return changed;
}

void StyleEngineState::MarkScopesListingSheetsDirty(
    const std::vector<const ParsedStyleSheet*>& sheets) {
  if (sheets.empty()) return;
  if (!InUpdateRange(document_->lifecycle_state()) && IsMaster()) return;
  auto listed = [&](const ParsedStyleSheet* sheet) {
    return std::find(sheets.begin(), sheets.end(), sheet) != sheets.end();
  };
  auto mark_if_listed = [&](const ScopeStyleRecord& record) {
    bool hit = std::any_of(record.sheets_.begin(), record.sheets_.end(), listed);
    for (const ActiveSheetEntry& entry : record.active_) hit = hit || listed(entry.sheet);
    if (hit) MarkNodeScopeDirty(record.scope_);
  };
  mark_if_listed(*document_record_);
  for (const auto& [scope, record] : scope_records_) mark_if_listed(*record);
}

void StyleEngineState::MediaEnvironmentReplaced() {
  rule_sets_.clear();
  MarkAllScopesDirty();
}

DocumentMediaMatcher* StyleEngineState::EnsureMediaMatcher() {
  if (media_matcher_ == nullptr) {
    media_matcher_ = MakeGarbageCollected<DocumentMediaMatcher>(document_);
  }
  return media_matcher_;
}

PaintTimingRecord* StyleEngineState::EnsurePaintTiming() {
  if (paint_timing_ == nullptr) paint_timing_ = std::make_unique<PaintTimingRecord>();
  return paint_timing_.get();
}

StyleTimingRecord* StyleEngineState::EnsureStyleTiming() {
  if (style_timing_ == nullptr) {
    style_timing_ = std::make_unique<StyleTimingRecord>(document_, EnsurePaintTiming());
  }
  return style_timing_.get();
}

DocumentFontSelector* StyleEngineState::EnsureFontSelector() {
  if (font_selector_ == nullptr) {
    SetFontSelector(MakeGarbageCollected<DocumentFontSelector>(document_));
    filling_font_selector_ = true;
    UpdateFontFaceRules();
    filling_font_selector_ = false;
  }
  return font_selector_;
}

FontFaceSet* StyleEngineState::EnsureFontFaceSet() {
  if (font_face_set_ == nullptr) font_face_set_ = MakeGarbageCollected<FontFaceSet>(document_);
  return font_face_set_;
}

void StyleEngineState::UpdateFontFaceRules() {
  // Nothing to do before anything asked for fonts: the selector takes the rules when made.
  if (font_selector_ == nullptr) return;
  std::vector<std::pair<const StyleRule*, FontFace*>> faces;
  for (const ActiveSheetEntry& entry : document_record_->active_sheets()) {
    if (entry.rules == nullptr) continue;
    const BufferVector<StyleRule*>& rules = entry.rules->font_face_rules();
    for (uint32_t i = 0; i < rules.size(); ++i) {
      const StyleRule* rule = rules[i];
      // Owners sharing a sheet list its rules twice: one face per rule.
      bool listed = false;
      for (const auto& [listed_rule, listed_face] : faces) listed |= listed_rule == rule;
      if (listed) continue;
      // A rule that stays active keeps its face (and the face's load status).
      FontFace* face = nullptr;
      for (const auto& [kept_rule, kept_face] : rule_faces_) {
        if (kept_rule == rule) face = kept_face;
      }
      if (face == nullptr) {
        const PropertySet* declarations =
            static_cast<const StyleRuleDeclarations*>(rule)->properties();
        if (declarations == nullptr) continue;
        face = FontFace::CreateFromRule(document_, *declarations);
      }
      if (face != nullptr) faces.emplace_back(rule, face);
    }
  }
  if (faces == rule_faces_) return;
  rule_faces_ = std::move(faces);
  FontFaceRegistry& registry = font_selector_->registry();
  registry.ClearCssConnected();
  for (const auto& [rule, face] : rule_faces_) registry.AddFontFace(face, true);
  font_selector_->FontFacesInvalidated();
}

PropertyRegistry* StyleEngineState::EnsurePropertyRegistry() {
  if (property_registry_ == nullptr) property_registry_ = PropertyRegistry::Create();
  return property_registry_;
}

void StyleEngineState::CustomPropertyRegistered() {
  // The matched-style cache keeps styles under their declaration sets, and those sets compute
  // differently now that the property has a syntax and may not inherit.
  if (resolution_engine_ != nullptr) resolution_engine_->matched_style_cache().Clear();
}

void StyleEngineState::SetWatchedSelectorRules(RuleIndex* rules) {
  if (rules == nullptr && watched_selector_rules_ == nullptr) return;
  watched_selector_rules_ = rules;
  rule_features_dirty_ = true;
  // Every element's list of watched selectors may change.
  document_->MarkForStyleRecalc(kNodeSubtreeStyleChange, "watched selectors changed");
}

void StyleEngineState::WatchSelectors(const std::vector<std::string>& texts) {
  std::vector<StyleRule*> rules;
  RuleIndex* index = nullptr;
  for (const std::string& text : texts) {
    RefString parsed_text;
    MakeRefStringFromUtf8(&parsed_text, text.data(), text.size());
    SelectorList selectors =
        SelectorParser::ParseSelector(parsed_text, *StyleParserContext::Default(), nullptr);
    if (!selectors.IsValid()) {
      KILN_LOG(base::kLogWarning) << "watched selector skipped: \"" << text
                                  << "\" is not a selector list";
      continue;
    }
    StyleRuleStyle* rule =
        CreateStyleRule(std::move(selectors), ImmutablePropertySet::Create(nullptr, 0, 0));
    if (index == nullptr) index = RuleIndex::Create();
    const Selector* array = rule->selectors().First();
    for (const Selector* s = array; s != nullptr; s = SelectorArray::NextComplex(s)) {
      (void)index->AddRule(rule, rule->selectors().IndexOf(s), 0);
    }
    rules.push_back(rule);
  }
  if (index != nullptr) index->CompactPendingRules();
  SelectorWatch::From(document_)->SetWatchedRules(std::move(rules));
  SetWatchedSelectorRules(index);
}

void StyleEngineState::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  rule_features_.Trace(tracer);
  pending_invalidations_.Trace(tracer);
  tracer->TraceMember(watched_selector_rules_);
  tracer->TraceMember(matched_rule_recorder_);
  tracer->TraceMember(media_matcher_);
  tracer->TraceMember(property_registry_);
  tracer->TraceMember(font_selector_);
  tracer->TraceMember(font_face_set_);
  for (const auto& [rule, face] : rule_faces_) {
    tracer->TraceMember(rule);
    tracer->TraceMember(face);
  }
  auto trace_record = [tracer](const ScopeStyleRecord& record) {
    for (Node* node : record.candidates_) tracer->TraceMember(node);
    for (ParsedStyleSheet* sheet : record.sheets_) tracer->TraceMember(sheet);
    for (const ActiveSheetEntry& entry : record.active_) entry.Trace(tracer);
    tracer->TraceMember(record.rule_data_);
    tracer->TraceMember(record.shadow_sheets_);
    if (record.scope_ != nullptr) tracer->TraceMember(record.scope_->root_node());
  };
  trace_record(*document_record_);
  for (ParsedStyleSheet* sheet : injected_sheets_) tracer->TraceMember(sheet);
  for (const auto& [scope, record] : scope_records_) trace_record(*record);
  for (const auto& [sheet, rules] : rule_sets_) {
    tracer->TraceMember(sheet);
    tracer->TraceMember(rules);
  }
  tracer->TraceMember(style_sheet_list_);
  tracer->TraceMember(inspector_sheet_);
  // Shared inline contents are held by their sheet objects; the cache forgets those that died.
  if (!inline_sheet_texts_.empty() && tracer->mode != runtime_base::kGcSkipWeakRegistrations) {
    tracer->heap()->RegisterWeakSlot(const_cast<StyleEngineState*>(this), &DropDeadInlineSheets);
  }
  if (resolution_engine_ != nullptr && g_resolution_hooks != nullptr) {
    g_resolution_hooks->trace(resolution_engine_, tracer);
  }
}

}  // namespace engine
