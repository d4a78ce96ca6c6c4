// RuleStyleDeclaration: the script-facing declaration block of a style rule, a page rule or a
// keyframe (rule.style), over the rule's own mutable property set. Every edit runs inside the
// mutation protocol of the sheet the rule belongs to, so a shared sheet is copied first and the
// declaration then follows the copy's set (SetPropertySet, called by the rule object's
// reattachment). A keyframe's declaration (KeyframeStyleDeclaration) also counts a new version of
// its keyframes rule after each edit, so the animations using them look again.
//
//   RuleStyleDeclaration* style = rule->Style();
//   style->SetProperty(StyleText("color"), StyleText("red"), StyleText("important"));
//   RefString text = style->CssText();            // "color: red !important;"
//
// Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_RULE_STYLE_DECLARATION_H_
#define ENGINE_CSS_CSSOM_RULE_STYLE_DECLARATION_H_

#include "engine/css/cssom/property_set_declaration.h"

namespace engine {

class RuleWrapper;

class RuleStyleDeclaration : public PropertySetDeclaration {
 public:
  static RuleStyleDeclaration* Create(MutablePropertySet* set, RuleWrapper* parent_rule);
  RuleStyleDeclaration(MutablePropertySet* set, RuleWrapper* parent_rule)
      : set_(set), parent_rule_(parent_rule) {}
  void Trace(GcTracer* tracer) const override;

  RuleWrapper* parent_rule() const { return parent_rule_; }
  MutablePropertySet* property_set() const { return set_; }
  void SetPropertySet(MutablePropertySet* set);

  StyleSheet* ContextStyleSheet() const override;
  WrappableObject* ParentRuleObject() const override;
  const PropertySet* PropertySetForReading() const override;

 protected:
  MutablePropertySet* PropertySetForEditing() override { return set_; }
  void WillMutate() override;
  void DidMutate(bool changed) override;

 private:
  MutablePropertySet* set_;
  RuleWrapper* parent_rule_;
};

class KeyframeStyleDeclaration final : public RuleStyleDeclaration {
 public:
  static KeyframeStyleDeclaration* Create(MutablePropertySet* set, RuleWrapper* keyframe_rule);
  using RuleStyleDeclaration::RuleStyleDeclaration;
  bool IsKeyframe() const override { return true; }

 protected:
  void DidMutate(bool changed) override;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_RULE_STYLE_DECLARATION_H_
