// The objects of the rules that hold no child rules besides style and keyframe rules: the page
// rule (its page selector, settable from text, and its declarations), the namespace rule and the
// declaration-only rules (font-face, viewport), each with the text the object model gives it.
// The page and declaration-only objects hand scripts their declarations as a
// RuleStyleDeclaration (made on first request; the object owns it).
//
//   auto* page = static_cast<PageRuleWrapper*>(sheet->RuleAt(0));
//   page->SetSelectorText(StyleText(":first"));   // an invalid or empty text changes nothing
//
// Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_DECLARATION_RULE_WRAPPERS_H_
#define ENGINE_CSS_CSSOM_DECLARATION_RULE_WRAPPERS_H_

#include "engine/css/cssom/rule_wrapper.h"

namespace engine {

class RuleStyleDeclaration;

class PageRuleWrapper final : public RuleWrapper {
 public:
  explicit PageRuleWrapper(StyleRulePage* rule) : RuleWrapper(rule) {}
  StyleRulePage* page_rule() const { return static_cast<StyleRulePage*>(rule()); }
  void Reattach(StyleRule* rule) override;
  void Trace(GcTracer* tracer) const override;
  RefString CssText() const override;
  // The page selector's text; empty when the rule has none.
  RefString SelectorText() const;
  void SetSelectorText(const RefString& text);
  // The declarations as scripts edit them, made on first request; the rule's set is replaced
  // by a mutable copy of its own then.
  RuleStyleDeclaration* Style();

 private:
  RuleStyleDeclaration* style_ = nullptr;
};

class NamespaceRuleWrapper final : public RuleWrapper {
 public:
  explicit NamespaceRuleWrapper(StyleRuleNamespace* rule) : RuleWrapper(rule) {}
  StyleRuleNamespace* namespace_rule() const { return static_cast<StyleRuleNamespace*>(rule()); }
  RefString CssText() const override;
};

// Font-face and viewport rules: a prefix and the declarations.
class DeclarationRuleWrapper final : public RuleWrapper {
 public:
  explicit DeclarationRuleWrapper(StyleRuleDeclarations* rule) : RuleWrapper(rule) {}
  StyleRuleDeclarations* declarations_rule() const {
    return static_cast<StyleRuleDeclarations*>(rule());
  }
  void Reattach(StyleRule* rule) override;
  void Trace(GcTracer* tracer) const override;
  RefString CssText() const override;
  // The descriptors as scripts edit them, made on first request as for a page rule; the copy
  // keeps the descriptor parser mode, so edits parse descriptors, not properties.
  RuleStyleDeclaration* Style();

 private:
  RuleStyleDeclaration* style_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_DECLARATION_RULE_WRAPPERS_H_
