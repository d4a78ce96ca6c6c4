// The undoable edits the style agent makes to tracked sheets on a tool's behalf: the whole text
// of a sheet or a style attribute, or one part of one rule. Each is performed once, then kept in
// the node-tree agent's edit history, which merges consecutive edits of the same part and undoes
// and redoes them with the node edits.
//
//   auto* edit = MakeGarbageCollected<SetRulePartTextEdit>(agent, sheet, kRulePartStyleText,
//                                                           range, text);
//   if (edit->Perform(&errors)) history->Append(edit);
//
// An edit names its sheet by id and finds it through the agent at each step: once the agent has
// forgotten the sheet (or is gone) the step fails with code 6 and the history resets, rather than
// reaching a sheet that no longer exists. Collected; main thread.

#ifndef ENGINE_INSPECTOR_STYLE_EDITS_H_
#define ENGINE_INSPECTOR_STYLE_EDITS_H_

#include <stdint.h>

#include <memory>

#include "engine/heap/ref_string.h"
#include "engine/inspector/cascade_bindings.h"
#include "engine/inspector/edit_history.h"
#include "engine/inspector/style_source_recorder.h"

namespace engine {

class CascadeAgent;
class RuleWrapper;
class TrackedInlineStyle;
class TrackedSheet;
class TrackedStyleSheet;

// Which part of a rule a SetRulePartTextEdit replaces.
enum RulePartKind : int32_t {
  kRulePartSelector = 0,   // a style rule's selector list
  kRulePartStyleText = 1,  // the declarations of a style rule or a keyframe
  kRulePartMediaText = 2,  // a media rule's condition
  kRulePartKeyText = 3,    // a keyframe's key
};

class StyleEdit : public ProtocolEdit {
 public:
  StyleEdit(const char* name, std::weak_ptr<CascadeAgent*> agent, const RefString& sheet_id);
  // The record of the declarations the edit gave, handed out once; null for edits that give
  // none.
  virtual std::unique_ptr<CascadeDeclaration> TakeResultStyle() { return nullptr; }
  const RefString& sheet_id() const { return sheet_id_; }

 protected:
  // The edit's sheet, or null with code 6 in `errors`.
  TrackedSheet* FindSheet(BindingErrorState* errors) const;
  TrackedStyleSheet* FindStyleSheet(BindingErrorState* errors) const;
  TrackedInlineStyle* FindInlineStyle(BindingErrorState* errors) const;

 private:
  std::weak_ptr<CascadeAgent*> agent_;
  RefString sheet_id_;
};

// Replaces the whole text of a tracked sheet or style attribute.
class SetSheetTextEdit final : public StyleEdit {
 public:
  SetSheetTextEdit(std::weak_ptr<CascadeAgent*> agent, const RefString& sheet_id,
                   const RefString& text);
  // False without an error when the sheet has no text to replace.
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override;
  RefString MergeKey() const override;
  void Merge(ProtocolEdit* later) override;

 private:
  RefString new_text_;
  RefString old_text_;
};

// Replaces one part of one rule of a tracked style sheet; `range` is where the part stands in
// the sheet's text before the edit.
class SetRulePartTextEdit final : public StyleEdit {
 public:
  SetRulePartTextEdit(std::weak_ptr<CascadeAgent*> agent, const RefString& sheet_id,
                      RulePartKind kind, SourceOffsetRange range, const RefString& text);
  void Trace(runtime_base::GcTracer* tracer) const override;
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override { return Perform(errors); }
  RefString MergeKey() const override;
  void Merge(ProtocolEdit* later) override;
  // Typed back to the text from before the first merged edit.
  bool IsNoOp() const override { return old_text_ == new_text_; }
  // For style text only: the changed rule's declarations, once.
  std::unique_ptr<CascadeDeclaration> TakeResultStyle() override;
  // The changed rule, handed out once (null before a perform).
  RuleWrapper* TakeResultRule();

 private:
  RuleWrapper* Apply(SourceOffsetRange range, const RefString& text, SourceOffsetRange* new_range,
                     RefString* old_text, BindingErrorState* errors);

  RulePartKind kind_;
  RefString old_text_;
  RefString new_text_;
  SourceOffsetRange range_;
  SourceOffsetRange new_range_;
  RuleWrapper* result_rule_ = nullptr;
};

// Replaces the text of an element's style attribute.
class SetInlineStyleTextEdit final : public StyleEdit {
 public:
  SetInlineStyleTextEdit(std::weak_ptr<CascadeAgent*> agent, const RefString& sheet_id,
                         const RefString& text);
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override { return Perform(errors); }
  RefString MergeKey() const override;
  void Merge(ProtocolEdit* later) override;
  std::unique_ptr<CascadeDeclaration> TakeResultStyle() override;

 private:
  RefString new_text_;
  RefString old_text_;
};

// Inserts a style rule into a tracked style sheet at an empty `location` of its text; undone by
// deleting the text the rule was given.
class AddRuleEdit final : public StyleEdit {
 public:
  AddRuleEdit(std::weak_ptr<CascadeAgent*> agent, const RefString& sheet_id,
              const RefString& rule_text, SourceOffsetRange location);
  void Trace(runtime_base::GcTracer* tracer) const override;
  // True when the sheet recorded no error.
  bool Perform(BindingErrorState* errors) override;
  bool Undo(BindingErrorState* errors) override;
  bool Redo(BindingErrorState* errors) override { return Perform(errors); }
  // The rule the last perform added, handed out once.
  RuleWrapper* TakeAddedRule();

 private:
  RefString rule_text_;
  SourceOffsetRange location_;
  SourceOffsetRange added_range_;
  RuleWrapper* added_rule_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_STYLE_EDITS_H_
