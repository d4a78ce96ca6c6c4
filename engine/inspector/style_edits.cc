/*
 * Performs, undoes and redoes text edits on tracked sheets, keeping just a sheet id and a weak
 * link to the agent between steps. Each step resolves the sheet anew and fails if that is
 * impossible. Perform records what Undo will need, such as the old text or the range the new text
 * occupies, so Undo relies on an earlier successful Perform. Merge takes over the later edit's
 * "after" state and keeps the first edit's "before" state. Changed rules and declarations are
 * collected afterwards through the Take methods.
 */
#include "engine/inspector/style_edits.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/properties/style_ids.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/cascade_agent.h"
#include "engine/inspector/tracked_declaration.h"
#include "engine/inspector/tracked_inline_style.h"
#include "engine/inspector/tracked_style_sheet.h"

namespace engine {
namespace {

constexpr char kSheetGone[] = "The style sheet of the edit is no longer tracked";

RefString MakeKey(const std::string& key) {
  RefString out;
  MakeRefStringFromUtf8(&out, key.data(), key.size());
  return out;
}

}  // namespace

StyleEdit::StyleEdit(const char* name, std::weak_ptr<CascadeAgent*> agent,
                     const RefString& sheet_id)
    : ProtocolEdit(name), agent_(std::move(agent)), sheet_id_(sheet_id) {}

// The agent can be gone in two ways: the shared slot is freed and lock() gives null, or the slot
// outlives the agent and holds a null pointer. Locking keeps the slot alive, not the agent, so use
// the sheet within the current step and do not store it.
TrackedSheet* StyleEdit::FindSheet(BindingErrorState* errors) const {
  std::shared_ptr<CascadeAgent*> agent = agent_.lock();
  TrackedSheet* sheet = nullptr;
  if (agent == nullptr || *agent == nullptr ||
      !(*agent)->FindSheetById(sheet_id_, &sheet).IsSuccess() || sheet == nullptr) {
    errors->ThrowDomException(kNotFoundErrorCode, kSheetGone);
    return nullptr;
  }
  return sheet;
}

TrackedStyleSheet* StyleEdit::FindStyleSheet(BindingErrorState* errors) const {
  TrackedSheet* sheet = FindSheet(errors);
  if (sheet == nullptr) return nullptr;
  // This check is what makes the downcast below valid; a sheet of the wrong kind gets the same
  // error as a missing one.
  if (sheet->IsElementStyle()) {
    errors->ThrowDomException(kNotFoundErrorCode, kSheetGone);
    return nullptr;
  }
  return static_cast<TrackedStyleSheet*>(sheet);
}

TrackedInlineStyle* StyleEdit::FindInlineStyle(BindingErrorState* errors) const {
  TrackedSheet* sheet = FindSheet(errors);
  if (sheet == nullptr) return nullptr;
  if (!sheet->IsElementStyle()) {
    errors->ThrowDomException(kNotFoundErrorCode, kSheetGone);
    return nullptr;
  }
  return static_cast<TrackedInlineStyle*>(sheet);
}

// SetSheetTextEdit.

SetSheetTextEdit::SetSheetTextEdit(std::weak_ptr<CascadeAgent*> agent, const RefString& sheet_id,
                                   const RefString& text)
    : StyleEdit("set sheet text", std::move(agent), sheet_id), new_text_(text) {}

bool SetSheetTextEdit::Perform(BindingErrorState* errors) {
  TrackedSheet* sheet = FindSheet(errors);
  if (sheet == nullptr || !sheet->GetText(&old_text_)) return false;
  return sheet->SetText(new_text_, errors);
}

bool SetSheetTextEdit::Undo(BindingErrorState* errors) {
  TrackedSheet* sheet = FindSheet(errors);
  return sheet != nullptr && sheet->SetText(old_text_, errors);
}

// Does not go through Perform, so old_text_ keeps the text saved by the first perform.
bool SetSheetTextEdit::Redo(BindingErrorState* errors) {
  TrackedSheet* sheet = FindSheet(errors);
  return sheet != nullptr && sheet->SetText(new_text_, errors);
}

RefString SetSheetTextEdit::MergeKey() const {
  return MakeKey("sheet text " + RefStringToUtf8(sheet_id()));
}

// The cast needs `later` to be of this class; the keys built in this file start with different
// words for each class. Merging "a{}" to "b{}" with "b{}" to "c{}" leaves "a{}" as the old text
// and "c{}" as the new one.
void SetSheetTextEdit::Merge(ProtocolEdit* later) {
  new_text_ = static_cast<SetSheetTextEdit*>(later)->new_text_;
}

// SetRulePartTextEdit.

SetRulePartTextEdit::SetRulePartTextEdit(std::weak_ptr<CascadeAgent*> agent,
                                         const RefString& sheet_id, RulePartKind kind,
                                         SourceOffsetRange range, const RefString& text)
    : StyleEdit("set rule part text", std::move(agent), sheet_id),
      kind_(kind),
      new_text_(text),
      range_(range) {}

// Tracing keeps the raw pointer's rule alive between Perform and the call that takes it.
void SetRulePartTextEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(result_rule_);
}

RuleWrapper* SetRulePartTextEdit::Apply(SourceOffsetRange range, const RefString& text,
                                        SourceOffsetRange* new_range, RefString* old_text,
                                        BindingErrorState* errors) {
  TrackedStyleSheet* sheet = FindStyleSheet(errors);
  if (sheet == nullptr) return nullptr;
  switch (kind_) {
    case kRulePartSelector:
      return sheet->ReplaceSelectorText(range, text, new_range, old_text, errors);
    case kRulePartStyleText:
      return sheet->SetStyleText(range, text, new_range, old_text, errors);
    case kRulePartMediaText:
      return sheet->ReplaceConditionText(range, text, new_range, old_text, errors);
    case kRulePartKeyText:
      return sheet->ReplaceKeyText(range, text, new_range, old_text, errors);
  }
  return result_rule_;
}

bool SetRulePartTextEdit::Perform(BindingErrorState* errors) {
  result_rule_ = Apply(range_, new_text_, &new_range_, &old_text_, errors);
  return result_rule_ != nullptr;
}

bool SetRulePartTextEdit::Undo(BindingErrorState* errors) {
  // `text` refers to old_text_ during this call; with null outputs the undo cannot overwrite the
  // saved text or range.
  return Apply(new_range_, old_text_, nullptr, nullptr, errors) != nullptr;
}

RefString SetRulePartTextEdit::MergeKey() const {
  // The key uses the start offset alone because retyping a part moves its end but not its start:
  // 10-13 may become 10-14, yet the next edit still begins at 10.
  return MakeKey("rule part " + std::to_string(kind_) + " " + RefStringToUtf8(sheet_id()) + " " +
                 std::to_string(range_.start));
}

void SetRulePartTextEdit::Merge(ProtocolEdit* later) {
  auto* other = static_cast<SetRulePartTextEdit*>(later);
  new_text_ = other->new_text_;
  // Undo must cover the text as it stands after the last edit, while range_ stays that of the
  // first. If "red" at 10-13 becomes "blue" and then "green", Undo writes "red" over 10-15 and
  // Redo writes "green" over 10-13.
  new_range_ = other->new_range_;
}

RuleWrapper* SetRulePartTextEdit::TakeResultRule() {
  RuleWrapper* rule = result_rule_;
  result_rule_ = nullptr;
  return rule;
}

std::unique_ptr<CascadeDeclaration> SetRulePartTextEdit::TakeResultStyle() {
  if (kind_ != kRulePartStyleText || result_rule_ == nullptr) return nullptr;
  // This empties result_rule_ even if a check below fails, so a later TakeResultRule() gives null.
  // For other kinds the early return above leaves the rule to be taken.
  RuleWrapper* rule = TakeResultRule();
  RuleStyleDeclaration* style = nullptr;
  if (rule->type() == kRuleTypeStyle) style = static_cast<StyleRuleWrapper*>(rule)->Style();
  if (rule->type() == kRuleTypeKeyframe) style = static_cast<KeyframeRuleWrapper*>(rule)->Style();
  NonThrowingErrorState errors;
  TrackedStyleSheet* sheet = FindStyleSheet(&errors);
  if (style == nullptr || sheet == nullptr) return nullptr;
  return BuildStyleObject(sheet, TrackedDeclaration::ForRuleStyle(style),
                          sheet->RecordForLiveRule(rule));
}

// SetInlineStyleTextEdit.

SetInlineStyleTextEdit::SetInlineStyleTextEdit(std::weak_ptr<CascadeAgent*> agent,
                                               const RefString& sheet_id, const RefString& text)
    : StyleEdit("set inline style text", std::move(agent), sheet_id), new_text_(text) {}

bool SetInlineStyleTextEdit::Perform(BindingErrorState* errors) {
  TrackedInlineStyle* style = FindInlineStyle(errors);
  if (style == nullptr) return false;
  // Read afresh: a script may have changed the attribute since the last edit.
  style->SourceRecord();
  // Unlike in SetSheetTextEdit, a failed read does not fail the edit; old_text_ gets a fallback
  // for Undo to write. Redo also comes through here and reads the old text again.
  if (!style->GetText(&old_text_)) MakeRefString(&old_text_, "");
  return style->SetText(new_text_, errors);
}

bool SetInlineStyleTextEdit::Undo(BindingErrorState* errors) {
  TrackedInlineStyle* style = FindInlineStyle(errors);
  return style != nullptr && style->SetText(old_text_, errors);
}

RefString SetInlineStyleTextEdit::MergeKey() const {
  return MakeKey("inline style " + RefStringToUtf8(sheet_id()));
}

void SetInlineStyleTextEdit::Merge(ProtocolEdit* later) {
  new_text_ = static_cast<SetInlineStyleTextEdit*>(later)->new_text_;
}

std::unique_ptr<CascadeDeclaration> SetInlineStyleTextEdit::TakeResultStyle() {
  NonThrowingErrorState errors;
  TrackedInlineStyle* style = FindInlineStyle(&errors);
  return style != nullptr ? style->BuildInlineStyleObject() : nullptr;
}

// AddRuleEdit.

AddRuleEdit::AddRuleEdit(std::weak_ptr<CascadeAgent*> agent, const RefString& sheet_id,
                         const RefString& rule_text, SourceOffsetRange location)
    : StyleEdit("add rule", std::move(agent), sheet_id),
      rule_text_(rule_text),
      location_(location) {}

void AddRuleEdit::Trace(runtime_base::GcTracer* tracer) const { tracer->TraceMember(added_rule_); }

bool AddRuleEdit::Perform(BindingErrorState* errors) {
  TrackedStyleSheet* sheet = FindStyleSheet(errors);
  if (sheet == nullptr) return false;
  // A redo inserts again and renews both the rule and added_range_, so Undo deletes the range of
  // the latest insertion.
  added_rule_ = sheet->InsertRuleAt(rule_text_, location_, &added_range_, errors);
  // Success is judged by `errors`, not by the returned rule, so `errors` must hold no earlier
  // error on entry.
  return !errors->HadError();
}

bool AddRuleEdit::Undo(BindingErrorState* errors) {
  TrackedStyleSheet* sheet = FindStyleSheet(errors);
  return sheet != nullptr && sheet->DeleteRule(added_range_, errors);
}

RuleWrapper* AddRuleEdit::TakeAddedRule() {
  RuleWrapper* rule = added_rule_;
  added_rule_ = nullptr;
  return rule;
}

}  // namespace engine
