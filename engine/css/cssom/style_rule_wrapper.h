// StyleRuleWrapper: the object of a style rule: its selector text (built once and kept until a
// valid new text replaces the selectors) and its text. ImportRuleWrapper and MediaRuleWrapper
// are the objects of import and media rules; a media rule object also gives its media list.
//
//   auto* rule = static_cast<StyleRuleWrapper*>(sheet->RuleAt(0));
//   rule->SetSelectorText(text);   // a text that is no selector list changes nothing
//
// Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_STYLE_RULE_WRAPPER_H_
#define ENGINE_CSS_CSSOM_STYLE_RULE_WRAPPER_H_

#include "engine/css/cssom/rule_wrapper.h"

namespace engine {

class MediaList;
class ParsedStyleSheet;
class RuleStyleDeclaration;

class StyleRuleWrapper final : public RuleWrapper {
 public:
  explicit StyleRuleWrapper(StyleRuleStyle* rule) : RuleWrapper(rule) {}
  StyleRuleStyle* style_rule() const { return static_cast<StyleRuleStyle*>(rule()); }
  void Reattach(StyleRule* rule) override;
  void Trace(GcTracer* tracer) const override;
  RefString CssText() const override;
  // The declaration block (made on first request over a mutable copy of the rule's set).
  RuleStyleDeclaration* Style();
  RefString SelectorText() const;
  void SetSelectorText(const RefString& text);
  // Whether the selector text is held (built and not yet replaced).
  bool has_cached_selector_text() const { return text_cached_; }

 private:
  // The text of the rule's selectors, built anew.
  RefString BuildSelectorText() const;
  mutable RefString selector_text_;
  mutable bool text_cached_ = false;
  RuleStyleDeclaration* style_ = nullptr;
};

class ImportRuleWrapper final : public RuleWrapper {
 public:
  explicit ImportRuleWrapper(StyleRuleImport* rule) : RuleWrapper(rule) {}
  StyleRuleImport* import_rule() const { return static_cast<StyleRuleImport*>(rule()); }
  RefString CssText() const override;
  void Trace(GcTracer* tracer) const override;
  // The sheet object of the imported sheet, made on first request and kept while the rule holds
  // the same imported sheet; null while nothing has arrived.
  StyleSheet* ImportedSheet();

 private:
  StyleSheet* imported_sheet_ = nullptr;
  // The imported rules the object was made over (its own contents may since be a copy of them).
  ParsedStyleSheet* made_for_ = nullptr;
};

class MediaRuleWrapper final : public GroupingRuleWrapper {
 public:
  explicit MediaRuleWrapper(StyleRuleMedia* rule) : GroupingRuleWrapper(rule) {}
  StyleRuleMedia* media_rule() const { return static_cast<StyleRuleMedia*>(rule()); }
  void Reattach(StyleRule* rule) override;
  void Trace(GcTracer* tracer) const override;
  RefString CssText() const override;
  // The query text; the null string when the rule has no queries.
  RefString MediaText() const;
  // Null when the rule has no queries; else the list, made on first request.
  MediaList* Media();

 private:
  MediaList* media_list_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_STYLE_RULE_WRAPPER_H_
