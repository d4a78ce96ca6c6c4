// The objects of the rules that hold no child rules besides style and keyframe rules: the page
// rule (its page selector, settable from text, and its declarations), the namespace rule and the
// declaration-only rules (font-face, viewport), each with the text the object model gives it.
//
//   auto* page = static_cast<PageRuleWrapper*>(sheet->RuleAt(0));
//   page->SetSelectorText(StyleText(":first"));   // an invalid or empty text changes nothing
//
// Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_DECLARATION_RULE_WRAPPERS_H_
#define ENGINE_CSS_CSSOM_DECLARATION_RULE_WRAPPERS_H_

#include "engine/css/cssom/rule_wrapper.h"

namespace engine {

class PageRuleWrapper final : public RuleWrapper {
 public:
  explicit PageRuleWrapper(StyleRulePage* rule) : RuleWrapper(rule) {}
  StyleRulePage* page_rule() const { return static_cast<StyleRulePage*>(rule()); }
  RefString CssText() const override;
  // The page selector's text; empty when the rule has none.
  RefString SelectorText() const;
  void SetSelectorText(const RefString& text);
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
  RefString CssText() const override;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_DECLARATION_RULE_WRAPPERS_H_
