/*
 * Puts an editable sheet object over parsed contents that several sheet objects may share. Every
 * rule edit here runs between WillMutateRules, which moves this sheet to its own copy when the
 * contents are marked as cached, and DidMutateRules, which marks the owner node's scope dirty.
 * Rule objects are made on request in a cache that is either empty or has one slot for each rule,
 * in rule order. The contents in turn list their sheet objects as loading or completed, and reach
 * them through a table of functions when the load state changes.
 */
#include "engine/css/cssom/style_sheet.h"

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/document_style_objects_state.h"
#include "engine/css/cssom/media_list.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/document_rules_state.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// For an insertion at 5 into three rules the message names 5 and, as the largest allowed, 3.
void ReportIndexError(BindingErrorState* errors, uint32_t index, uint32_t largest) {
  std::string message = "The index " + std::to_string(index) +
                        " is larger than the largest allowed index, " + std::to_string(largest) +
                        ".";
  errors->ThrowDomException(kIndexSizeErrorCode, message.c_str());
}

}  // namespace

// There is no owner node here: the sheet finds its document by climbing through the rule's parent
// sheet.
StyleSheet* StyleSheet::CreateWithOwnerRule(ParsedStyleSheet* contents, RuleWrapper* owner_rule) {
  return MakeGarbageCollected<StyleSheet>(contents, nullptr, owner_rule, false);
}

StyleSheet* StyleSheet::CreateWithOwnerNode(ParsedStyleSheet* contents, Node* owner_node) {
  return MakeGarbageCollected<StyleSheet>(contents, owner_node, nullptr, false);
}

StyleSheet* StyleSheet::CreateInline(ParsedStyleSheet* contents, Node* owner_node, uint32_t line,
                                     uint32_t column) {
  // The inline flag set here makes CanAccessRules() answer true without looking at any URL.
  StyleSheet* sheet = MakeGarbageCollected<StyleSheet>(contents, owner_node, nullptr, true);
  sheet->start_line_ = line;
  sheet->start_column_ = column;
  return sheet;
}

StyleSheet* StyleSheet::CreateForElementOverContents(ParsedStyleSheet* contents, Node* owner_node,
                                                     uint32_t line, uint32_t column) {
  return CreateInline(contents, owner_node, line, column);
}

namespace {

// The calls a parsed sheet makes of its clients (ParsedStyleSheet::ClientCalls).
Document* ClientOwnerDocument(const StyleSheet& client) { return client.OwnerDocument(); }

void NotifyClientsLoaded(const GcHeapVector<StyleSheet*>& loading, bool load_error) {
  // Owners may replace or drop their sheet objects while they hear of the load: walk a copy.
  std::vector<GcRootHandle<StyleSheet>> clients(loading.begin(), loading.end());
  for (const GcRootHandle<StyleSheet>& handle : clients) {
    StyleSheet* client = handle.Get();
    // A callback for an earlier client may have completed this one or cleared its owner, so both
    // are checked at its turn and not when the copy is made.
    if (client->load_completed() || client->owner_node() == nullptr) continue;
    const StyleSheetOwnerCalls* calls = client->owner_calls();
    if (calls == nullptr) continue;
    Node* owner = client->owner_node();
    // The owner decides whether its load is complete. If it says no, the client stays in the
    // loading list and is not notified, so a later call can ask again.
    client->SetLoadCompleted(calls->sheet_loaded(*owner));
    if (client->load_completed()) calls->notify_loaded_sheet(*owner, load_error);
  }
}

// The reverse of the load notice: completed clients go back to loading. The copy is needed because
// SetLoadCompleted moves the client between the contents' lists.
void NotifyClientsImportStarted(const GcHeapVector<StyleSheet*>& completed) {
  std::vector<GcRootHandle<StyleSheet>> clients(completed.begin(), completed.end());
  for (const GcRootHandle<StyleSheet>& handle : clients) {
    StyleSheet* client = handle.Get();
    if (!client->load_completed()) continue;
    // The state changes even for a sheet without an owner node; only the call to the owner depends
    // on there being one.
    client->SetLoadCompleted(false);
    if (client->owner_node() == nullptr || client->owner_calls() == nullptr) continue;
    client->owner_calls()->start_loading_dynamic_sheet(*client->owner_node());
  }
}

void TraceClients(GcTracer* tracer, const GcHeapVector<StyleSheet*>& clients) {
  TraceVectorMember(clients, tracer);
}

constexpr ParsedStyleSheet::ClientCalls kClientCalls = {
    &ClientOwnerDocument, &NotifyClientsLoaded, &NotifyClientsImportStarted, &TraceClients};

}  // namespace

StyleSheet::StyleSheet(ParsedStyleSheet* contents, Node* owner_node, RuleWrapper* owner_rule,
                       bool inline_sheet)
    : contents_(contents), inline_(inline_sheet), owner_node_(owner_node), owner_rule_(owner_rule) {
  ParsedStyleSheet::SetClientCalls(&kClientCalls);
  // Registration asks for the sheet's document, so the owner fields must already be set, as the
  // initializers do. A sheet that reaches no document is not listed as a client.
  contents_->RegisterClient(this);
}

// The query list is counted and not collected, so the count held here has to be given back by
// hand.
StyleSheet::~StyleSheet() { ParsedMediaQueryList::Release(media_queries_); }

RefString StyleSheet::Type() const {
  RefString type;
  MakeRefString(&type, "text/css");
  return type;
}

RefString StyleSheet::Href() const { return contents_->url(); }

StyleSheet* StyleSheet::ParentStyleSheet() const {
  return owner_rule_ != nullptr ? owner_rule_->ParentStyleSheet() : nullptr;
}

Document* StyleSheet::OwnerDocument() const {
  const StyleSheet* current = this;
  // For a sheet imported by a sheet that is itself imported, this climbs two steps to the one with
  // the owner node. If an owner rule has lost its parent sheet, the climb stops at a sheet that
  // has no node, and the answer is null.
  while (current->owner_rule_ != nullptr && current->owner_rule_->ParentStyleSheet() != nullptr) {
    current = current->owner_rule_->ParentStyleSheet();
  }
  return current->owner_node_ != nullptr ? current->owner_node_->document() : nullptr;
}

// The tests run from cheapest to most specific: inline sheets, sheets without a base URL and
// sheets without a document are readable at once. Only then is the document asked whether it may
// request the base URL.
bool StyleSheet::CanAccessRules() const {
  if (inline_) return true;
  const StyleParserContext* context = contents_ != nullptr ? contents_->context() : nullptr;
  if (context == nullptr || context->base_url().is_empty()) return true;
  Document* document = OwnerDocument();
  if (document == nullptr) return true;
  RefString base_url;
  const std::string& text = context->base_url().text();
  MakeRefStringFromUtf8(&base_url, text.data(), text.size());
  if (document->CanRequest(base_url)) return true;
  // A document refused above can still read the rules if an allowed origin was recorded and the
  // document's origin can access it; with none recorded the answer is false.
  return allowed_origin_ && document->origin().CanAccess(*allowed_origin_);
}

MediaList* StyleSheet::Media() {
  // Checked before the kept list, so after the queries are set to null the old list object is no
  // longer returned.
  if (media_queries_ == nullptr) return nullptr;
  if (media_list_ == nullptr) {
    media_list_ = MakeGarbageCollected<MediaList>(media_queries_, this, nullptr);
  }
  return media_list_;
}

uint32_t StyleSheet::RuleCount() const { return contents_->RuleCount(); }

RuleWrapper* StyleSheet::RuleAt(uint32_t index) {
  uint32_t count = RuleCount();
  if (index >= count) return nullptr;
  // All slots are made at once, as nulls, on the first request. From then on the size must equal
  // the rule count, which is why InsertRule and DeleteRule change the cache along with the
  // contents.
  if (rule_cache_.size() == 0) {
    rule_cache_.ReserveCapacity(count);
    for (uint32_t i = 0; i < count; ++i) rule_cache_.Append(nullptr);
  }
  if (rule_cache_[index] == nullptr) {
    // The object is kept in its slot, so asking for the same rule again gives the same object.
    rule_cache_[index] = RuleWrapper::CreateForRule(contents_->RuleAt(index), this, nullptr);
  }
  return rule_cache_[index];
}

StyleSheetRuleList* StyleSheet::CssRules() {
  if (rule_list_ == nullptr) rule_list_ = MakeGarbageCollected<StyleSheetRuleList>(this);
  return rule_list_;
}

uint32_t StyleSheet::InsertRule(const RefString& text, uint32_t index, BindingErrorState* errors) {
  uint32_t count = RuleCount();
  // An index equal to the count is allowed and appends: with three rules, 0 to 3 are valid.
  if (index > count) {
    ReportIndexError(errors, index, count);
    return 0;
  }
  const StyleParserContext* context = StyleParserContext::ForStyleSheet(
      contents_->context() != nullptr ? *contents_->context() : *StyleParserContext::Default(),
      contents_);
  // Parsing comes before WillMutateRules, so a text that is no rule leaves shared contents
  // uncopied and no scope marked.
  StyleRule* rule = ParseSingleRule(text, *context, contents_, kAllowImportRules);
  if (rule == nullptr) {
    errors->ThrowDomException(kSyntaxErrorCode,
                              QuotedMessage("The text is not a valid rule: '", text));
    return 0;
  }
  WillMutateRules();
  uint32_t result = 0;
  // contents_ must be read after WillMutateRules, which may have replaced it. A refused insertion
  // still goes on to DidMutateRules, so the two calls stay paired.
  if (!contents_->WrapperInsertRule(rule, index)) {
    if (rule->type() == kRuleTypeNamespace) {
      errors->ThrowDomException(kInvalidStateErrorCode,
                                "A namespace rule may only follow import and namespace rules.");
    } else {
      errors->ThrowDomException(kHierarchyRequestErrorCode,
                                "The rule cannot be inserted at that index.");
    }
  } else {
    // The empty slot shifts later objects along with their rules: objects A, B with an insertion
    // at 1 become A, null, B. An unused cache stays empty and is sized on the first RuleAt().
    if (rule_cache_.size() != 0) rule_cache_.Insert(index, nullptr);
    result = index;
  }
  DidMutateRules();
  return result;
}

void StyleSheet::DeleteRule(uint32_t index, BindingErrorState* errors) {
  uint32_t count = RuleCount();
  if (index >= count) {
    // An empty sheet has no allowed index; its message names -1 as the largest.
    if (count == 0) {
      std::string message =
          "The index " + std::to_string(index) + " is larger than the largest allowed index, -1.";
      errors->ThrowDomException(kIndexSizeErrorCode, message.c_str());
    } else {
      // The count is at least 1 here, so count - 1 cannot wrap round.
      ReportIndexError(errors, index, count - 1);
    }
    return;
  }
  WillMutateRules();
  if (!contents_->WrapperDeleteRule(index)) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              "A namespace rule cannot be deleted while other rules follow it.");
  } else if (rule_cache_.size() != 0) {
    // The object may still be held by a caller, so it is detached before the slot that leads to it
    // is removed.
    if (rule_cache_[index] != nullptr) rule_cache_[index]->Detach();
    rule_cache_.RemoveAt(index);
  }
  DidMutateRules();
}

int32_t StyleSheet::AddRule(const RefString& selector, const RefString& declarations, int32_t index,
                            BindingErrorState* errors) {
  StringAccumulator out;
  out.AppendSpan(RefStringSpan::FromRefString(selector));
  out.AppendCString(" { ");
  if (!declarations.IsEmpty()) {
    out.AppendSpan(RefStringSpan::FromRefString(declarations));
    out.AppendCString(" ");
  }
  out.AppendCString("}");
  RefString text;
  out.ToString(&text);
  // A negative index turns into a huge one, -1 into 4294967295, and ends as an index error. The
  // result is -1 whether or not the insertion worked; failures show only in errors.
  InsertRule(text, static_cast<uint32_t>(index), errors);
  return -1;
}

// Takes over the caller's count on the queries: none is added here, and the old list's count is
// given back.
void StyleSheet::SetMediaQueries(ParsedMediaQueryList* queries) {
  ParsedMediaQueryList::Release(media_queries_);
  media_queries_ = queries;
  if (media_list_ != nullptr && queries != nullptr) media_list_->Reattach(queries);
}

void StyleSheet::SetDisabled(bool disabled) {
  // Setting the same value again must not mark the scope dirty.
  if (disabled == disabled_) return;
  disabled_ = disabled;
  DidMutate();
}

void StyleSheet::ClearOwnerNode() {
  // Both this call and UnregisterClient find the document through the owner node, so the node is
  // cleared last.
  DidMutate();
  if (owner_node_ != nullptr) contents_->UnregisterClient(this);
  owner_node_ = nullptr;
}

void StyleSheet::SetLoadCompleted(bool completed) {
  if (completed == load_completed_) return;
  load_completed_ = completed;
  // The flag and the contents' two client lists must agree, so they change together.
  contents_->SetClientLoadCompleted(this, completed);
}

void StyleSheet::DropRuleObjects() {
  for (uint32_t i = 0; i < rule_cache_.size(); ++i) {
    if (rule_cache_[i] != nullptr) rule_cache_[i]->Detach();
  }
  // Emptying the cache, instead of leaving nulls, lets the next RuleAt() size it for the rule
  // count of that time.
  rule_cache_.Clear();
}

void StyleSheet::WillMutateRules() {
  if ((contents_->flags() & ParsedStyleSheet::kTextCached) != 0) {
    // Other sheet objects may share these rules: change a copy of our own, and point the rule
    // objects already handed out at the copy's rules.
    ParsedStyleSheet* copy = ParsedStyleSheet::CopyConstruct(*contents_);
    copy->set_owner_document(OwnerDocument());
    // The sheet leaves the old contents before contents_ changes, so those contents no longer
    // notify it.
    contents_->UnregisterClient(this);
    contents_ = copy;
    copy->RegisterClient(this);
    // Registering puts the sheet among the loading clients. A completed sheet is moved on
    // directly, because SetLoadCompleted(true) would see no change in its own flag and return
    // early.
    if (load_completed_) copy->SetClientLoadCompleted(this, true);
    for (uint32_t i = 0; i < rule_cache_.size(); ++i) {
      // The copy has its rules in the same order, so slot i still belongs to rule i. Objects not
      // yet made need nothing, as RuleAt() reads the new contents.
      if (rule_cache_[i] != nullptr) rule_cache_[i]->Reattach(copy->RuleAt(i));
    }
  } else if (Document* document = OwnerDocument(); document != nullptr) {
    // The rules change in place: the rule set built from them goes stale.
    if (DocumentRulesState* state = DocumentRulesState::Of(*document)) {
      state->SheetRulesEditedInPlace(contents_);
    }
  }
  // Set on whichever contents are now current, the fresh copy or the ones edited in place.
  contents_->SetFlag(ParsedStyleSheet::kMutable, true);
}

void StyleSheet::DidMutateRules() { DidMutate(); }

void StyleSheet::DidMutate() {
  Document* document = OwnerDocument();
  // What gets marked is the scope of the owner node, so without a connected node there is nothing
  // to mark.
  if (document == nullptr || owner_node_ == nullptr || !owner_node_->IsConnected()) return;
  if (DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(*document)) {
    state->MarkNodeScopeDirty(owner_node_->scope());
  }
}

// The media queries are left out because they are counted, not collected.
void StyleSheet::Trace(GcTracer* tracer) const {
  tracer->TraceMember(contents_);
  tracer->TraceMember(owner_node_);
  tracer->TraceMember(owner_rule_);
  tracer->TraceMember(media_list_);
  TraceVectorMember(rule_cache_, tracer);
  tracer->TraceMember(rule_list_);
}

// --- The parsed sheet's client sets (declared in engine/css/rules/parsed_style_sheet.h) ---

namespace {

// Removes `sheet` from `clients`; false when it was not there.
bool RemoveClient(GcHeapVector<StyleSheet*>* clients, StyleSheet* sheet) {
  for (uint32_t i = 0; i < clients->size(); ++i) {
    if ((*clients)[i] != sheet) continue;
    // Returning at the first match is enough, since RegisterClient does not add a sheet twice.
    clients->RemoveAt(i);
    return true;
  }
  return false;
}

bool HasClient(const GcHeapVector<StyleSheet*>& clients, const StyleSheet* sheet) {
  for (const StyleSheet* client : clients) {
    if (client == sheet) return true;
  }
  return false;
}

}  // namespace

void ParsedStyleSheet::RegisterClient(StyleSheet* sheet) {
  Document* document = sheet->OwnerDocument();
  if (document == nullptr) return;
  if (HasClient(loading_clients_, sheet) || HasClient(completed_clients_, sheet)) return;
  // Asked before the new sheet is appended, so the answer cannot come from that sheet. A client
  // from a second document clears the single-owner flag.
  Document* clients_document = ClientDocument();
  if (clients_document != nullptr && clients_document != document) {
    flags_ &= ~kSingleOwnerDocument;
  }
  loading_clients_.Append(sheet);
}

void ParsedStyleSheet::UnregisterClient(StyleSheet* sheet) {
  bool removed = RemoveClient(&loading_clients_, sheet);
  // RemoveClient stands on the left of the || so that the second list is searched even when the
  // first held the sheet.
  removed = RemoveClient(&completed_clients_, sheet) || removed;
  // The flag comes back only once no client is left: when one of two documents goes, it stays
  // cleared. The sheet must still reach its document at this point.
  if (removed && sheet->OwnerDocument() != nullptr && loading_clients_.empty() &&
      completed_clients_.empty()) {
    flags_ |= kSingleOwnerDocument;
  }
}

void ParsedStyleSheet::SetClientLoadCompleted(StyleSheet* sheet, bool completed) {
  GcHeapVector<StyleSheet*>* from = completed ? &loading_clients_ : &completed_clients_;
  GcHeapVector<StyleSheet*>* to = completed ? &completed_clients_ : &loading_clients_;
  // A sheet that is not in the list it should leave is not added to the other, so unregistered
  // sheets stay unregistered.
  if (RemoveClient(from, sheet) && !HasClient(*to, sheet)) to->Append(sheet);
}

}  // namespace engine
