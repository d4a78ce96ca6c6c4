/*
 * Holds a parsed sheet's rules in three lists that together form one index space, and follows the
 * loading of its imports. Parsing delivers rules through ParserAppendRule, while the Wrapper calls
 * edit them by index under the ordering rules. Imported sheets reach their parents through the
 * owner rule, and questions about owner document, clients and load state are answered at the root
 * of that chain. When an import finishes, OnImportFinished records errors and invalidates the
 * indexed rules, and NotifyLoadCompleted tells the root's clients once nothing in the tree is
 * loading.
 */
#include "engine/css/rules/parsed_style_sheet.h"

#include <atomic>
#include <vector>

#include "base/check/check.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/document_rules_state.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/rules/style_sheet_resource.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"

namespace engine {

namespace {

// One table shared by all sheets, null until SetClientCalls runs. Relaxed order gives no ordering
// for other data, so the table must be fully built before it is installed.
std::atomic<const ParsedStyleSheet::ClientCalls*> g_client_calls{nullptr};

}  // namespace

void ParsedStyleSheet::SetClientCalls(const ClientCalls* calls) {
  g_client_calls.store(calls, std::memory_order_relaxed);
}

namespace {

void DeclareNamespace(StyleNamespaceMap* map, const StyleRuleNamespace& rule) {
  map->Declare(rule.prefix(), rule.uri());
}

}  // namespace

ParsedStyleSheet* ParsedStyleSheet::Create(StyleRuleImport* owner_rule, const RefString& url,
                                           const StyleParserContext* context) {
  return MakeGarbageCollected<ParsedStyleSheet>(owner_rule, url, context);
}

ParsedStyleSheet::ParsedStyleSheet(StyleRuleImport* owner_rule, const RefString& url,
                                   const StyleParserContext* context)
    : owner_rule_(owner_rule), url_(url), context_(context) {}

// The copy has no owner rule, so it is the root of its own chain, and it starts with no clients
// and no owner document.
ParsedStyleSheet* ParsedStyleSheet::CopyConstruct(const ParsedStyleSheet& other) {
  ParsedStyleSheet* copy = Create(nullptr, other.url_, other.context_);
  for (const StyleRuleImport* rule : other.import_rules_) {
    StyleRuleImport* import = rule->CopySharingSheet();
    import->set_parent_sheet(copy);
    copy->import_rules_.Append(import);
  }
  for (const StyleRuleNamespace* rule : other.namespace_rules_) {
    copy->namespace_rules_.Append(CreateNamespaceRule(rule->prefix(), rule->uri()));
  }
  for (const StyleRule* rule : other.child_rules_) {
    // A null entry stays null in the copy, so later rules keep the same index in both sheets.
    copy->child_rules_.Append(rule == nullptr ? nullptr : StyleRule::Copy(*rule));
  }
  copy->namespaces_ = other.namespaces_;
  copy->downloaded_text_ = other.downloaded_text_;
  constexpr uint8_t kCopied =
      kFirstRuleValid | kHasFontFaceRule | kHasViewportRule | kHasMediaQueries;
  // Load error, mutable and text-cached are left behind, and single owner is set whatever the
  // source had, as the copy has no clients yet. For example, 0x23 (valid, load error, media
  // queries) becomes 0x21 | 0x40 = 0x61.
  copy->flags_ = (other.flags_ & kCopied) | kSingleOwnerDocument;
  return copy;
}

void ParsedStyleSheet::ParseText(const RefString& text, bool defer_declarations) {
  ParseStyleSheetText(text, *context_, this, defer_declarations);
}

void ParsedStyleSheet::set_owner_document(Document* document) { owner_document_ = document; }

Document* ParsedStyleSheet::SingleOwnerDocument() const {
  // Iterative: an import chain may be long.
  const ParsedStyleSheet* root = this;
  while (ParsedStyleSheet* parent = root->ParentSheet()) root = parent;
  // Both the flag and the document are read from the root; an imported sheet's own values play no
  // part.
  return (root->flags_ & kSingleOwnerDocument) != 0 ? root->owner_document_ : nullptr;
}

ParsedStyleSheet* ParsedStyleSheet::ParentSheet() const {
  // Removing an import rule clears its parent sheet, so the chain then ends here and the imported
  // sheet counts as its own root.
  return owner_rule_ == nullptr ? nullptr : owner_rule_->parent_sheet();
}

void ParsedStyleSheet::SetHasMediaQueries() {
  // Iterative: an import chain may be long.
  for (ParsedStyleSheet* sheet = this; sheet != nullptr; sheet = sheet->ParentSheet()) {
    sheet->flags_ |= kHasMediaQueries;
  }
}

ParsedStyleSheet* ParsedStyleSheet::RootSheet() {
  ParsedStyleSheet* root = this;
  while (ParsedStyleSheet* parent = root->ParentSheet()) root = parent;
  return root;
}

void ParsedStyleSheet::ParseResourceText(const StyleSheetResource& resource) {
  // FIXME: a response whose type is not a style sheet's is refused (taken only by a quirks-mode
  // sheet from its document's own origin) once resources carry their response's type and the
  // loader's fetcher delivers them; the test fetcher's files have no type.
  downloaded_text_ = resource.text();
  ParseText(resource.text());
}

void ParsedStyleSheet::OnImportFinished(const StyleSheetResource& resource) {
  if (resource.IsError()) {
    // Recorded before the early return below, so a chain without a document still remembers the
    // failure and NotifyLoadCompleted can pass it on.
    for (ParsedStyleSheet* sheet = this; sheet != nullptr; sheet = sheet->ParentSheet()) {
      sheet->flags_ |= kLoadError;
    }
  }
  Document* document = SingleOwnerDocument();
  if (document == nullptr) return;
  DomServices::Current().probes->DidLoadImportedSheet(document);
  if (DocumentRulesState* state = DocumentRulesState::Of(*document)) {
    // The change is reported for the root even when a deeply nested import finished, as the index
    // is dropped by root sheet.
    state->SheetRulesChanged(RootSheet());
    state->MarkAllScopesDirty();
  }
}

bool ParsedStyleSheet::IsLoadingImports() const {
  // Iterative: an import tree may be deep.
  std::vector<const ParsedStyleSheet*> pending = {this};
  while (!pending.empty()) {
    const ParsedStyleSheet* sheet = pending.back();
    pending.pop_back();
    for (const StyleRuleImport* import : sheet->import_rules_) {
      if (import->loading()) return true;
      if (import->imported_sheet() != nullptr) pending.push_back(import->imported_sheet());
    }
  }
  return false;
}

void ParsedStyleSheet::NotifyLoadCompleted() {
  ParsedStyleSheet* root = RootSheet();
  // Checked from the root, so with two imports under way the first to finish returns here and the
  // second carries on to the notifications.
  if (root->IsLoadingImports()) return;
  if (Document* document = root->SingleOwnerDocument()) {
    if (DocumentRulesState* state = DocumentRulesState::Of(*document)) state->MarkAllScopesDirty();
  }
  const ClientCalls* calls = g_client_calls.load(std::memory_order_relaxed);
  if (calls == nullptr || root->loading_clients_.empty()) return;
  // The callback receives the member vector itself, not a copy. Clients that have loaded move out
  // of it during the call, so the callee must allow for it changing.
  calls->notify_loaded(root->loading_clients_, (root->flags_ & kLoadError) != 0);
}

void ParsedStyleSheet::NotifyImportStarted() {
  // LoadCompleted is also true for a sheet with no clients at all, which is why the completed list
  // is checked for being empty as well.
  if (ParentSheet() != nullptr || !LoadCompleted()) return;
  const ClientCalls* calls = g_client_calls.load(std::memory_order_relaxed);
  if (calls == nullptr || completed_clients_.empty()) return;
  calls->notify_import_started(completed_clients_);
}

Document* ParsedStyleSheet::ClientDocument() const {
  const GcHeapVector<StyleSheet*>& clients =
      !loading_clients_.empty() ? loading_clients_ : completed_clients_;
  if (clients.empty()) return nullptr;
  // Needs no null check on the calls: a client in either list implies that they were installed
  // before it was registered.
  return g_client_calls.load(std::memory_order_relaxed)->owner_document(*clients.data()[0]);
}

bool ParsedStyleSheet::LoadCompleted() const {
  const ParsedStyleSheet* root = this;
  while (const ParsedStyleSheet* parent = root->ParentSheet()) root = parent;
  return root->loading_clients_.empty();
}

void ParsedStyleSheet::ParserAppendRule(StyleRule* rule) {
  switch (rule->type()) {
    case kRuleTypeImport: {
      auto* import = static_cast<StyleRuleImport*>(rule);
      if (import->media() != nullptr && import->media()->size() > 0) SetHasMediaQueries();
      import->set_parent_sheet(this);
      // The import is linked to this sheet and stored before its sheet is requested, so anything
      // the request sets off can already walk from the import up to the root.
      import_rules_.Append(import);
      import->RequestSheet();
      return;
    }
    case kRuleTypeNamespace: {
      auto* ns = static_cast<StyleRuleNamespace*>(rule);
      // The rule list serves the rule indexes, while lookups of a prefix go through the map, so
      // both have to be updated.
      DeclareNamespace(&namespaces_, *ns);
      namespace_rules_.Append(ns);
      return;
    }
    default:
      child_rules_.Append(rule);
      return;
  }
}

// Take 2 imports, 1 namespace rule and 3 others, at indexes 0-1, 2 and 3-5. A style rule at 2 is
// refused, because it would precede the namespace rule, and at 3 it becomes the first of the
// others. An import is accepted at 2, the end of the imports, but refused at 3.
bool ParsedStyleSheet::WrapperInsertRule(StyleRule* rule, uint32_t index) {
  KILN_CHECK(index <= RuleCount(), "rule index out of range");
  uint32_t imports = import_rules_.size();
  if (index < imports || (index == imports && rule->type() == kRuleTypeImport)) {
    if (rule->type() != kRuleTypeImport) return false;
    auto* import = static_cast<StyleRuleImport*>(rule);
    if (import->media() != nullptr && import->media()->size() > 0) SetHasMediaQueries();
    import->set_parent_sheet(this);
    import_rules_.Insert(index, import);
    import->RequestSheet();
    return true;
  }
  if (rule->type() == kRuleTypeImport) return false;
  uint32_t j = index - imports;
  uint32_t namespaces = namespace_rules_.size();
  if (rule->type() == kRuleTypeNamespace) {
    // Any other rule in the sheet blocks a new namespace rule, even at a valid position, since it
    // could change what the selectors already parsed refer to.
    if (j > namespaces || child_rules_.size() > 0) return false;
    auto* ns = static_cast<StyleRuleNamespace*>(rule);
    namespace_rules_.Insert(j, ns);
    DeclareNamespace(&namespaces_, *ns);
    return true;
  }
  // Being equal to the namespace count is allowed and means the front of the other rules.
  if (j < namespaces) return false;
  child_rules_.Insert(j - namespaces, rule);
  return true;
}

bool ParsedStyleSheet::WrapperDeleteRule(uint32_t index) {
  KILN_CHECK(index < RuleCount(), "rule index out of range");
  uint32_t imports = import_rules_.size();
  if (index < imports) {
    // The download is cancelled while the rule is still linked to this sheet; after the next line
    // the imported sheet no longer finds its way up here.
    import_rules_[index]->CancelLoad();
    import_rules_[index]->set_parent_sheet(nullptr);
    import_rules_.RemoveAt(index);
    return true;
  }
  index -= imports;
  if (index < namespace_rules_.size()) {
    if (child_rules_.size() > 0) return false;
    // The declaration stays in force, as it does for rules already parsed under it.
    namespace_rules_.RemoveAt(index);
    return true;
  }
  child_rules_.RemoveAt(index - namespace_rules_.size());
  return true;
}

// Only the three rule lists are emptied. The namespace map, the flags and the downloaded text stay
// as they were.
void ParsedStyleSheet::ClearRules() {
  for (StyleRuleImport* import : import_rules_) {
    import->CancelLoad();
    import->set_parent_sheet(nullptr);
  }
  import_rules_.Clear();
  namespace_rules_.Clear();
  child_rules_.Clear();
}

StyleRule* ParsedStyleSheet::RuleAt(uint32_t index) const {
  KILN_CHECK(index < RuleCount(), "rule index out of range");
  if (index < import_rules_.size()) return import_rules_.data()[index];
  // The index is made relative to each following list in turn; with 2 imports and 1 namespace
  // rule, index 4 becomes 2 and then 1, the second of the other rules.
  index -= import_rules_.size();
  if (index < namespace_rules_.size()) return namespace_rules_.data()[index];
  return child_rules_.data()[index - namespace_rules_.size()];
}

// Six rules without imported sheets give 184 + 112 * 6 = 856. Each imported sheet adds its own
// estimate by recursion, so a sheet imported twice is counted twice.
uint32_t ParsedStyleSheet::EstimatedSizeInBytes() const {
  uint32_t size = 184 + 112 * RuleCount();
  for (const StyleRuleImport* import : import_rules_) {
    if (import->imported_sheet() != nullptr)
      size += import->imported_sheet()->EstimatedSizeInBytes();
  }
  return size;
}

void ParsedStyleSheet::Trace(GcTracer* tracer) const {
  // The owner rule is held strongly, so a live imported sheet keeps the rule that imported it
  // alive, whereas the owner document below is weak and may die first.
  tracer->TraceMember(owner_rule_);
  TraceVectorMember(import_rules_, tracer);
  TraceVectorMember(namespace_rules_, tracer);
  TraceVectorMember(child_rules_, tracer);
  tracer->TraceMember(context_);
  tracer->TraceWeakMember(&owner_document_);
  // Clients are only ever registered by sheet objects, which install the calls first.
  if (const ClientCalls* calls = g_client_calls.load(std::memory_order_relaxed)) {
    calls->trace(tracer, loading_clients_);
    calls->trace(tracer, completed_clients_);
  }
}

// Declared with the context (engine/css/parser/style_parser_context.h): a sheet's single owner
// document is known here.
const StyleParserContext* StyleParserContext::ForStyleSheet(const StyleParserContext& context,
                                                            const ParsedStyleSheet* sheet) {
  Document* owner = nullptr;
  if (sheet != nullptr) {
    const ParsedStyleSheet* root = sheet;
    while (const ParsedStyleSheet* parent = root->ParentSheet()) root = parent;
    // Loading and completed clients are counted together, and exactly one must exist. With none,
    // or with two even of the same document, the context is copied with a null owner.
    if (root->loading_clients().size() + root->completed_clients().size() == 1 &&
        (root->flags() & ParsedStyleSheet::kSingleOwnerDocument) != 0) {
      owner = root->ClientDocument();
    }
  }
  return Copy(context, owner);
}

bool HasFailedResourceInRules(const StyleRuleVector& rules) {
  for (const StyleRule* rule : rules) {
    switch (rule->type()) {
      case kRuleTypeStyle: {
        const auto* style = static_cast<const StyleRuleStyle*>(rule);
        // Asking for the properties is avoided while the block is deferred, so this search relies
        // only on values that are already parsed.
        if (style->HasDeferredProperties()) break;
        const PropertySet* properties = style->properties();
        if (properties != nullptr && properties->HasValueWithFailedResource()) return true;
        break;
      }
      case kRuleTypeFontFace: {
        const PropertySet* properties =
            static_cast<const StyleRuleDeclarations*>(rule)->properties();
        if (properties != nullptr && properties->HasValueWithFailedResource()) return true;
        break;
      }
      case kRuleTypeMedia:
        // Media blocks nest at most StyleSheetParser::kMaxRuleNesting deep.
        if (HasFailedResourceInRules(static_cast<const GroupRule*>(rule)->children())) return true;
        break;
      // Only media blocks are searched inside; a rule of any other kind counts as holding no
      // failed resource.
      default:
        break;
    }
  }
  return false;
}

}  // namespace engine
