/*
 * Turns live sheets, matched-rule lists and selector lists into plain vectors and strings that can
 * be compared or indexed. The two sheet walks go depth first and append to the caller's vector
 * without clearing it, a parent before its children. The canonical text gives rules from two
 * separately built sheets a common form, so they can be paired by comparing strings.
 */
#include "engine/inspector/style_rule_lists.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/selectors/selector_matcher.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

std::u16string Units(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return units;
}

void AppendRule(RuleWrapper* rule, std::vector<RuleWrapper*>* out) {
  if (rule == nullptr) return;
  int32_t type = rule->type();
  // Types outside the known range are dropped along with namespace and charset rules. The record
  // list must skip the same rules, or the positions after a skipped one would no longer line up.
  if (type == kRuleTypeNamespace || type == kRuleTypeCharset || type < 0 ||
      type > kRuleTypeViewport) {
    return;
  }
  out->push_back(rule);
  if (type == kRuleTypeMedia || type == kRuleTypeSupports) {
    auto* group = static_cast<GroupingRuleWrapper*>(rule);
    for (uint32_t i = 0; i < group->Length(); ++i) AppendRule(group->Item(i), out);
  } else if (type == kRuleTypeKeyframes) {
    auto* keyframes = static_cast<KeyframesRuleWrapper*>(rule);
    for (uint32_t i = 0; i < keyframes->Length(); ++i) AppendRule(keyframes->Item(i), out);
  }
}

}  // namespace

void FlattenLiveRules(StyleSheet* sheet, std::vector<RuleWrapper*>* out) {
  if (sheet == nullptr) return;
  for (uint32_t i = 0; i < sheet->RuleCount(); ++i) AppendRule(sheet->RuleAt(i), out);
}

void ExpandSheetWithImports(StyleSheet* sheet, std::vector<StyleSheet*>* out) {
  if (sheet == nullptr) return;
  // The loader refuses import cycles; a sheet met twice is still expanded only once.
  if (std::find(out->begin(), out->end(), sheet) != out->end()) return;
  // Added before its imports are walked, so the check above also ends the recursion for a sheet
  // reached again through them. Entries the caller already had in `out` count as met too.
  out->push_back(sheet);
  for (uint32_t i = 0; i < sheet->RuleCount(); ++i) {
    RuleWrapper* rule = sheet->RuleAt(i);
    if (rule == nullptr || rule->type() != kRuleTypeImport) continue;
    ExpandSheetWithImports(static_cast<ImportRuleWrapper*>(rule)->ImportedSheet(), out);
  }
}

RefString CanonicalRuleText(RuleWrapper* rule) {
  if (rule == nullptr) return RefString();
  if (rule->type() != kRuleTypeStyle) return rule->CssText();
  auto* style_rule = static_cast<StyleRuleWrapper*>(rule);
  RuleStyleDeclaration* declaration = style_rule->Style();
  std::vector<RefString> names;
  for (uint32_t i = 0; i < declaration->Length(); ++i) names.push_back(declaration->Item(i));
  // Sorting makes declaration order irrelevant: `a { width: 1px; color: red }` and the same rule
  // with its declarations swapped both give "a{ color:red; width:1px;}".
  std::sort(names.begin(), names.end(),
            [](const RefString& a, const RefString& b) { return Units(a) < Units(b); });
  std::u16string text = Units(style_rule->SelectorText());
  text += u'{';
  for (const RefString& name : names) {
    text += u' ';
    text += Units(name);
    text += u':';
    text += Units(declaration->GetPropertyValue(name));
    RefString priority = declaration->GetPropertyPriority(name);
    if (!priority.IsEmpty()) {
      text += u' ';
      text += Units(priority);
    }
    text += u';';
  }
  text += u'}';
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

std::vector<RuleWrapper*> UniqueStyleRules(const CssRuleList* list) {
  std::vector<RuleWrapper*> kept;
  if (list == nullptr) return kept;
  std::unordered_set<RuleWrapper*> seen;
  // Going backwards, the first successful insert of a rule is its last occurrence, and the reverse
  // below restores list order. For a, b, a, c, b the loop keeps b, c, a and the result is a, c, b.
  for (uint32_t i = list->Length(); i-- > 0;) {
    RuleWrapper* rule = list->Item(i);
    if (rule == nullptr || rule->type() != kRuleTypeStyle || !seen.insert(rule).second) continue;
    kept.push_back(rule);
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

std::vector<int32_t> MatchingSelectorIndexes(const Element& element, StyleRuleWrapper* rule) {
  std::vector<int32_t> indexes;
  int32_t index = 0;
  // The index advances for selectors that do not match as well, so it is a position in the rule's
  // whole selector list. `rule` must not be null.
  for (const Selector* s = rule->style_rule()->selectors().First(); s != nullptr;
       s = SelectorArray::NextComplex(s), ++index) {
    if (SelectorMatcher::Match(s, element) == kSelectorMatches) indexes.push_back(index);
  }
  return indexes;
}

}  // namespace engine
