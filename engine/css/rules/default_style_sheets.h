// DefaultStyleSheets: the default-origin style of HTML documents, the sheet every element is
// matched against before the page's own: its text is a resource of the default style-sheets pack
// (the shared resource store), parsed in the user-agent mode and indexed once on first use.
//
//   const RuleIndex* rules = DefaultStyleSheets::Get().HtmlRules();
//   const RuleIndex* quirks = DefaultStyleSheets::Get().QuirksModeRules();   // quirks mode adds
//   if (rules->TagRules(InternedString("div")) != nullptr) ...
//
// When the store or the resource is missing the sheet is empty (one log line says so): elements
// then resolve to initial values. The sheets live for the rest of the process (they are roots of
// the main thread's heap); main thread only.

#ifndef ENGINE_CSS_RULES_DEFAULT_STYLE_SHEETS_H_
#define ENGINE_CSS_RULES_DEFAULT_STYLE_SHEETS_H_

#include <stdint.h>

#include <string_view>

#include "engine/heap/gc_root_handle.h"

namespace engine {

class ParsedStyleSheet;
class RuleIndex;

// The resource id of the HTML default sheet's text in the default style-sheets pack.
inline constexpr uint16_t kHtmlDefaultStyleResourceId = 20100;
// The resource id of the quirks-mode sheet's text (the rules documents in quirks mode add).
inline constexpr uint16_t kQuirksModeStyleResourceId = 20101;

class DefaultStyleSheets {
 public:
  // The process's sheets, loaded on the first call.
  static DefaultStyleSheets& Get();

  const ParsedStyleSheet* HtmlSheet() const { return html_sheet_.Get(); }
  const RuleIndex* HtmlRules() const { return html_rules_.Get(); }
  // The same sheet's rules for printed output: its media blocks are evaluated for the print
  // media type (HtmlRules applies them all).
  const RuleIndex* PrintRules() const { return print_rules_.Get(); }
  // The rules a document in quirks mode matches after the HTML sheet's (for every medium; the
  // sheet has no media blocks). Empty when its text is missing.
  const RuleIndex* QuirksModeRules() const { return quirks_rules_.Get(); }
  // Whether the sheet's text was found in the resource store.
  bool loaded() const { return loaded_; }

  // Parses and indexes `text` as the default sheet (the start-up load does this with the
  // resource's text).
  void Load(std::string_view text);
  // Parses and indexes `text` as the quirks-mode sheet.
  void LoadQuirksMode(std::string_view text);

 private:
  DefaultStyleSheets() = default;

  GcRootHandle<ParsedStyleSheet> html_sheet_;
  GcRootHandle<RuleIndex> html_rules_;
  GcRootHandle<RuleIndex> print_rules_;
  GcRootHandle<ParsedStyleSheet> quirks_sheet_;
  GcRootHandle<RuleIndex> quirks_rules_;
  bool loaded_ = false;
};

}  // namespace engine

#endif  // ENGINE_CSS_RULES_DEFAULT_STYLE_SHEETS_H_
