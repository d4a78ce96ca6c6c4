// WindowObject::MatchedStyleRules: the author style rules that match an element, or one of its
// pseudo-elements, in cascade order, as a list of the rules' live objects.
//
// The style engine's own rule collection gives the property sets of the matched rules; each is
// traced back to the style rule of a document sheet (or a sheet it imports) that holds it. Sets no
// document sheet holds, such as the default style's, are left out, so the list has author rules
// only.

#include <stdint.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/cssom/style_sheet_list.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/selectors/selector_matcher.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// A fixed list of matched rules.
class MatchedStyleRuleList final : public CssRuleList {
 public:
  void Append(RuleWrapper* rule) { rules_.Append(rule); }
  uint32_t Length() const override { return rules_.size(); }
  RuleWrapper* Item(uint32_t index) const override {
    return index < rules_.size() ? rules_.data()[index] : nullptr;
  }
  void Trace(GcTracer* tracer) const override { TraceVectorMember(rules_, tracer); }

 private:
  GcHeapVector<RuleWrapper*> rules_;
};

// The style rules of `sheet`, those inside its media and supports rules, and those of the sheets
// it imports (each sheet once), by the property sets they hold.
void CollectStyleRules(StyleSheet* sheet, std::vector<StyleSheet*>* seen,
                       std::unordered_map<const PropertySet*, RuleWrapper*>* out);

void CollectRule(RuleWrapper* rule, std::vector<StyleSheet*>* seen,
                 std::unordered_map<const PropertySet*, RuleWrapper*>* out) {
  if (rule == nullptr) return;
  switch (rule->type()) {
    case kRuleTypeStyle:
      out->emplace(static_cast<StyleRuleWrapper*>(rule)->style_rule()->properties(), rule);
      return;
    case kRuleTypeMedia:
    case kRuleTypeSupports: {
      auto* group = static_cast<GroupingRuleWrapper*>(rule);
      for (uint32_t i = 0; i < group->Length(); ++i) CollectRule(group->Item(i), seen, out);
      return;
    }
    case kRuleTypeImport:
      CollectStyleRules(static_cast<ImportRuleWrapper*>(rule)->ImportedSheet(), seen, out);
      return;
    default:
      return;
  }
}

void CollectStyleRules(StyleSheet* sheet, std::vector<StyleSheet*>* seen,
                       std::unordered_map<const PropertySet*, RuleWrapper*>* out) {
  if (sheet == nullptr || std::find(seen->begin(), seen->end(), sheet) != seen->end()) return;
  seen->push_back(sheet);
  for (uint32_t i = 0; i < sheet->RuleCount(); ++i) CollectRule(sheet->RuleAt(i), seen, out);
}

// The pseudo-element type `pseudo` names ("" and the names of pseudo-classes: 0, the element
// itself); false for a name that is neither.
bool PseudoElementTypeOf(const RefString& pseudo, uint32_t* type) {
  *type = 0;
  if (pseudo.IsEmpty()) return true;
  // One or two leading colons.
  uint32_t colons = 0;
  if (pseudo[0] == u':') colons = pseudo.Length() > 1 && pseudo[1] == u':' ? 2 : 1;
  // The names are ASCII: any other character names nothing.
  std::string rest;
  for (uint32_t i = colons; i < pseudo.Length(); ++i) {
    char16_t c = pseudo[i];
    if (c == 0 || c > 0x7f) return false;
    rest.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
  }
  RefString name;
  MakeRefString(&name, rest.c_str());
  uint32_t found = PseudoTypeFromName(name, /*has_arguments=*/false);
  if (found == 0) return false;
  *type = PseudoElementIdOf(found) != 0 ? found : 0;
  return true;
}

}  // namespace

CssRuleList* WindowObject::MatchedStyleRules(Element* element, const RefString& pseudo) {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (element == nullptr || frame_ == nullptr || hooks == nullptr ||
      !hooks->IsDisplayedInPage(*this)) {
    return nullptr;
  }
  uint32_t pseudo_type = 0;
  if (!PseudoElementTypeOf(pseudo, &pseudo_type)) return nullptr;

  Document* document = element->document();
  document->RunStyleUpdate();
  std::unordered_map<const PropertySet*, RuleWrapper*> owners;
  std::vector<StyleSheet*> seen;
  StyleSheetList* sheets = StyleSheetList::Create(document);
  for (uint32_t i = 0; i < sheets->Length(); ++i)
    CollectStyleRules(sheets->Item(i), &seen, &owners);

  MatchedDeclarationList list;
  DeclarationCollector collector(*element, nullptr, &list);
  {
    ScopedPseudoElementMatching matching(pseudo_type);
    CollectAllDeclarations(document->style_engine(), nullptr, &collector);
  }
  // In cascade order; a rule matched twice keeps its last place.
  std::vector<RuleWrapper*> matched;
  for (uint32_t i = list.size(); i-- > 0;) {
    auto it = owners.find(list.entry(i).properties);
    if (it == owners.end()) continue;
    if (std::find(matched.begin(), matched.end(), it->second) != matched.end()) continue;
    matched.push_back(it->second);
  }
  auto* result = MakeGarbageCollected<MatchedStyleRuleList>();
  for (auto rule = matched.rbegin(); rule != matched.rend(); ++rule) result->Append(*rule);
  return result;
}

}  // namespace engine
