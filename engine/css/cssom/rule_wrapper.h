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

#include "engine/bindings/core/wrappable_object.h"
#include "engine/css/rules/style_rule.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class BindingErrorState;
class GroupingRuleList;
class StringAccumulator;
class StyleSheet;

// `lead`, then `text`, then a closing quote and full stop: the message of an error that quotes
// what script gave.
RefString QuotedMessage(const char* lead, const RefString& text);

class RuleWrapper : public WrappableObject {
 public:
  static constexpr uint8_t kParentIsRule = 0x02;

  // The object of the rule's kind, with `sheet` as parent (or `parent_rule` when given).
  static RuleWrapper* CreateForRule(StyleRule* rule, StyleSheet* sheet, RuleWrapper* parent_rule);

  // The script interface of the rule's kind (CSSStyleRule, CSSMediaRule, ...).
  static const WrapperTypeRecord* WrapperTypeRecordForRuleType(int32_t type);

  ~RuleWrapper() override = default;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override {
    return WrapperTypeRecordForRuleType(type());
  }
  // Points the object at the replacement of its parsed rule (a copy made by copy-on-write).
  virtual void Reattach(StyleRule* rule) { rule_ = rule; }
  void Trace(GcTracer* tracer) const override;
  virtual bool IsGrouping() const { return false; }
  // The rule's text as the object model writes it (empty for kinds without a text of their own).
  virtual RefString CssText() const;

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

// What a script's cssRules list reads: the rules of a sheet, a grouping rule or a keyframes rule.
class CssRuleList : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  virtual uint32_t Length() const = 0;
  // Null when `index` is not below the length.
  virtual RuleWrapper* Item(uint32_t index) const = 0;
};

// The rule object of a media or supports rule.
class GroupingRuleWrapper : public RuleWrapper {
 public:
  explicit GroupingRuleWrapper(GroupRule* rule);
  void Reattach(StyleRule* rule) override;
  void Trace(GcTracer* tracer) const override;
  bool IsGrouping() const override { return true; }
  // A supports rule's text; a media rule object writes its own.
  RefString CssText() const override;

  GroupRule* group() const { return static_cast<GroupRule*>(rule()); }
  uint32_t Length() const { return group()->children().size(); }
  // The child's object, made on first request; null past the end.
  RuleWrapper* Item(uint32_t index);
  GroupingRuleList* CssRules();
  uint32_t InsertRule(const RefString& text, uint32_t index, BindingErrorState* errors);
  void DeleteRule(uint32_t index, BindingErrorState* errors);
  // Each child's text on its own indented line.
  void AppendChildText(StringAccumulator* out);

 private:
  GcHeapVector<RuleWrapper*> children_;
  GroupingRuleList* rule_list_ = nullptr;
};

// The cssRules list of a grouping rule object.
class GroupingRuleList final : public CssRuleList {
 public:
  explicit GroupingRuleList(GroupingRuleWrapper* owner) : owner_(owner) {}
  uint32_t Length() const override { return owner_->Length(); }
  RuleWrapper* Item(uint32_t index) const override { return owner_->Item(index); }
  StyleSheet* ParentStyleSheet() const { return owner_->ParentStyleSheet(); }
  void Trace(GcTracer* tracer) const override;

 private:
  GroupingRuleWrapper* owner_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_RULE_WRAPPER_H_
