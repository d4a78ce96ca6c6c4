// The rule lists the style agent works over: a sheet's rule objects flattened in the order the
// source recorder lists the rules of its text (grouping and keyframes rules followed by their
// children), the canonical text that pairs a live rule with a rule of the text, and the matched
// rules of an element with each style rule once, at its last place.
//
//   GcHeapVector<RuleWrapper*> rules;
//   FlattenLiveRules(sheet, &rules);
//   RefString key = CanonicalRuleText(rules[0]);
//
// Main thread.

#ifndef ENGINE_INSPECTOR_STYLE_RULE_LISTS_H_
#define ENGINE_INSPECTOR_STYLE_RULE_LISTS_H_

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class CssRuleList;
class Element;
class RuleWrapper;
class StyleRuleWrapper;
class StyleSheet;

// Appends the sheet's rule objects (a null sheet appends nothing). Namespace and charset rules are
// left out, as the source recorder leaves them out.
void FlattenLiveRules(StyleSheet* sheet, std::vector<RuleWrapper*>* out);

// Appends the sheet, then each sheet its import rules brought in (depth first: an imported sheet's
// own imports come right after it, before the importing sheet's next import). Imports that have
// not arrived add nothing.
void ExpandSheetWithImports(StyleSheet* sheet, std::vector<StyleSheet*>* out);

// A style rule: its selector text, '{', then " name:value[ priority];" for each property in
// ascending code-unit order of the names, then '}'. Any other rule: its text.
RefString CanonicalRuleText(RuleWrapper* rule);

// The style rules of `list` (null gives none), each once, at the place of its last occurrence.
std::vector<RuleWrapper*> UniqueStyleRules(const CssRuleList* list);

// The indexes (from 0, ascending) of the rule's complex selectors that match the element.
std::vector<int32_t> MatchingSelectorIndexes(const Element& element, StyleRuleWrapper* rule);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_STYLE_RULE_LISTS_H_
