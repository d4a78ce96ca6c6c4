// RuleWrapper: the script-side object of one parsed rule. Its parent is either the style sheet
// object it came from or the grouping rule object holding it (kParentIsRule); a deleted rule's
// object keeps its parsed rule but loses its parent. GroupingRuleWrapper is the kind for media
// and supports rules: its children are made lazily, one cached object per child, and its
// insertRule/deleteRule bracket every change with the sheet's mutation protocol.
//
//   RuleWrapper* rule = sheet->RuleAt(0);
//   auto* group = static_cast<GroupingRuleWrapper*>(rule);   // when rule->IsGrouping()
//   group->InsertRule(text, 0, &errors);
//
// Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_RULE_WRAPPER_H_
#define ENGINE_CSS_CSSOM_RULE_WRAPPER_H_

#include <stdint.h>

#include "engine/css/style_rule.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class BindingErrorState;
class GroupingRuleList;
class StyleSheet;

// `lead`, then `text`, then a closing quote and full stop: the message of an error that quotes
// what script gave.
RefString QuotedMessage(const char* lead, const RefString& text);
class RuleWrapper {
 public:
  static constexpr uint8_t kParentIsRule = 0x02;

  // The object of the rule's kind, with `sheet` as parent (or `parent_rule` when given).
  static RuleWrapper* CreateForRule(StyleRule* rule, StyleSheet* sheet, RuleWrapper* parent_rule);

  virtual ~RuleWrapper() = default;
  // Points the object at the replacement of its parsed rule (a copy made by copy-on-write).
  virtual void Reattach(StyleRule* rule) { rule_ = rule; }
  virtual void Trace(GcTracer* tracer) const;
  virtual bool IsGrouping() const { return false; }

  StyleRule* rule() const { return rule_; }
  int32_t type() const { return rule_->type(); }
  // The sheet this object belongs to, following parent rules; null once detached.
  StyleSheet* ParentStyleSheet() const;
  // The parent rule object, or null.
  RuleWrapper* ParentRule() const;
  // Cuts the object loose after its rule was deleted.
  void Detach();
  void SetParentSheet(StyleSheet* sheet);
  void SetParentRule(RuleWrapper* rule);

 protected:
  explicit RuleWrapper(StyleRule* rule) : rule_(rule) {}

 private:
  uint8_t flags_ = 0;
  // One of the two is the parent, as kParentIsRule says; both null once detached.
  StyleSheet* parent_sheet_ = nullptr;
  RuleWrapper* parent_rule_ = nullptr;
  StyleRule* rule_;
};

// The rule object of a media or supports rule.
class GroupingRuleWrapper final : public RuleWrapper {
 public:
  explicit GroupingRuleWrapper(GroupRule* rule);
  void Reattach(StyleRule* rule) override;
  void Trace(GcTracer* tracer) const override;
  bool IsGrouping() const override { return true; }

  GroupRule* group() const { return static_cast<GroupRule*>(rule()); }
  uint32_t Length() const { return group()->children().size(); }
  // The child's object, made on first request; null past the end.
  RuleWrapper* Item(uint32_t index);
  GroupingRuleList* CssRules();
  uint32_t InsertRule(const RefString& text, uint32_t index, BindingErrorState* errors);
  void DeleteRule(uint32_t index, BindingErrorState* errors);

 private:
  GcHeapVector<RuleWrapper*> children_;
  GroupingRuleList* rule_list_ = nullptr;
};

// The cssRules list of a grouping rule object.
class GroupingRuleList final {
 public:
  explicit GroupingRuleList(GroupingRuleWrapper* owner) : owner_(owner) {}
  uint32_t Length() const { return owner_->Length(); }
  RuleWrapper* Item(uint32_t index) const { return owner_->Item(index); }
  StyleSheet* ParentStyleSheet() const { return owner_->ParentStyleSheet(); }
  void Trace(GcTracer* tracer) const;

 private:
  GroupingRuleWrapper* owner_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_RULE_WRAPPER_H_
