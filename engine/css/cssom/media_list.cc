/*
 * Lets script read and edit a counted, parsed query set. Each edit first opens the rule sheet's
 * mutation bracket, then changes the set, tells the parent sheet, and closes the bracket. The
 * owner pointers decide which of these signals are sent, and Reattach swaps the set underneath the
 * same script object.
 */
#include "engine/css/cssom/media_list.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/media/parsed_media_query_list.h"

namespace engine {

MediaList::MediaList(ParsedMediaQueryList* queries, StyleSheet* sheet, RuleWrapper* rule)
    : queries_(queries), parent_sheet_(sheet), parent_rule_(rule) {
  ParsedMediaQueryList::AddReference(queries_);
}

MediaList::~MediaList() { ParsedMediaQueryList::Release(queries_); }

RefString MediaList::MediaText() const { return queries_->ToText(); }

// Null for a list without an owner rule; its edits then skip the bracket and only reach
// parent_sheet_.
StyleSheet* MediaList::MutationScope() const {
  return parent_rule_ != nullptr ? parent_rule_->ParentStyleSheet() : nullptr;
}

void MediaList::SetMediaText(const RefString& text) {
  StyleSheet* scope = MutationScope();
  if (scope != nullptr) scope->WillMutateRules();
  // Read queries_ only after WillMutateRules: when that makes the sheet copy its rules, Reattach
  // may have replaced the set.
  queries_->Set(text);
  if (parent_sheet_ != nullptr) parent_sheet_->DidMutate();
  if (scope != nullptr) scope->DidMutateRules();
}

void MediaList::AppendMedium(const RefString& text, BindingErrorState*) {
  StyleSheet* scope = MutationScope();
  if (scope != nullptr) scope->WillMutateRules();
  queries_->Add(text);
  if (parent_sheet_ != nullptr) parent_sheet_->DidMutate();
  if (scope != nullptr) scope->DidMutateRules();
}

void MediaList::DeleteMedium(const RefString& text, BindingErrorState* errors) {
  StyleSheet* scope = MutationScope();
  if (scope != nullptr) scope->WillMutateRules();
  if (queries_->Remove(text)) {
    if (parent_sheet_ != nullptr) parent_sheet_->DidMutate();
  } else {
    errors->ThrowDomException(kNotFoundErrorCode, QuotedMessage("There is no medium '", text));
  }
  // Runs after a failed removal too, since WillMutateRules must be paired; only DidMutate depends
  // on a real change.
  if (scope != nullptr) scope->DidMutateRules();
}

uint32_t MediaList::Length() const { return queries_->size(); }

RefString MediaList::Item(uint32_t index) const {
  if (index >= queries_->size()) return RefString();
  return queries_->query(index).ToText();
}

void MediaList::Reattach(ParsedMediaQueryList* queries) {
  // Reference first, release second: if both are the same set, the reverse order could free it.
  ParsedMediaQueryList::AddReference(queries);
  ParsedMediaQueryList::Release(queries_);
  queries_ = queries;
}

void MediaList::Trace(GcTracer* tracer) const {
  tracer->TraceMember(parent_sheet_);
  tracer->TraceMember(parent_rule_);
}

}  // namespace engine
