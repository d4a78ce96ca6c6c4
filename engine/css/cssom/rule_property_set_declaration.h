// RulePropertySetDeclaration: the script-facing declaration block of a style rule or a keyframe
// (rule.style): reads and edits of single properties by name and of the whole text, over the
// rule's own mutable property set. Every edit runs inside the mutation protocol of the sheet
// the rule belongs to, so a shared sheet is copied first and the declaration then follows the
// copy's set (SetPropertySet, called by the rule object's reattachment).
//
//   RulePropertySetDeclaration* style = rule->Style();
//   style->SetProperty(StyleText("color"), StyleText("red"), StyleText("important"));
//   RefString text = style->CssText();            // "color: red !important;"
//
// Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_RULE_PROPERTY_SET_DECLARATION_H_
#define ENGINE_CSS_CSSOM_RULE_PROPERTY_SET_DECLARATION_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class MutablePropertySet;
class RuleWrapper;
class StyleSheet;

class RulePropertySetDeclaration final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  static RulePropertySetDeclaration* Create(MutablePropertySet* set, RuleWrapper* parent_rule);
  RulePropertySetDeclaration(MutablePropertySet* set, RuleWrapper* parent_rule)
      : set_(set), parent_rule_(parent_rule) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  RuleWrapper* parent_rule() const { return parent_rule_; }
  MutablePropertySet* property_set() const { return set_; }
  void SetPropertySet(MutablePropertySet* set);

  // The property's text; empty for a name that names no property or one the block lacks.
  RefString GetPropertyValue(const RefString& name) const;
  // "important" when the property is declared important, else empty.
  RefString GetPropertyPriority(const RefString& name) const;
  // Sets a property from text; an empty value removes it. An unknown name, a priority other
  // than empty or "important", or a value that does not parse changes nothing.
  void SetProperty(const RefString& name, const RefString& value, const RefString& priority);
  // Removes a property and answers its text from before.
  RefString RemoveProperty(const RefString& name);
  // Named access by property id (its alias bit kept; 0 names nothing): the property's text, the
  // empty text when the block lacks it; setting from text, an empty text removing it, a value
  // that does not parse changing nothing.
  RefString GetPropertyTextById(int32_t property) const;
  void SetPropertyById(int32_t property, const RefString& value);
  RefString CssText() const;
  void SetCssText(const RefString& text);
  uint32_t Length() const;
  // The name of entry `index` (a custom property's own name); empty past the end.
  RefString Item(uint32_t index) const;

 private:
  // The sheet's mutation protocol around an edit; a keyframe's edit also counts a new version
  // of its keyframes rule.
  StyleSheet* WillMutate();
  void DidMutate(StyleSheet* sheet);

  MutablePropertySet* set_;
  RuleWrapper* parent_rule_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_RULE_PROPERTY_SET_DECLARATION_H_
