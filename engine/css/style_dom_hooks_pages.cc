// Page styles: the style of one printed page from the page rules of the default sheet and the
// document's author sheets, matched by position (first, left, right) and applied in specificity
// order, later rules winning ties.

#include <algorithm>
#include <vector>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/scoped_rule_data.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

namespace {

// Whether a complex page selector matches the page: a page name never matches (pages have no
// names here), and each position pseudo-class must hold.
bool PageSelectorMatches(const Selector* selector, bool is_first, bool is_left) {
  for (const Selector* record = selector;; ++record) {
    if (record->match() == kMatchTag && record->TagName() != nullptr &&
        !record->TagName()->local_name().string().EqualsCString("*")) {
      return false;
    }
    if (record->match() == kMatchPagePseudoClass) {
      switch (record->pseudo_type()) {
        case kPseudoFirstPage:
          if (!is_first) return false;
          break;
        case kPseudoLeftPage:
          if (!is_left) return false;
          break;
        case kPseudoRightPage:
          if (is_left) return false;
          break;
        default:
          return false;
      }
    }
    if (record->IsLastInComplexSelector()) return true;
  }
}

struct MatchedPageRule {
  uint32_t specificity = 0;
  uint32_t position = 0;
  const PropertySet* properties = nullptr;
};

void CollectPageRules(const RuleIndex& rules, bool is_first, bool is_left, uint32_t* position,
                      std::vector<MatchedPageRule>* out) {
  for (StyleRule* rule : rules.page_rules()) {
    auto* page = static_cast<StyleRulePage*>(rule);
    const Selector* first = page->selector().First();
    if (first == nullptr || page->properties() == nullptr) continue;
    // The selector that matches and weighs the most decides the rule's place.
    bool matched = false;
    uint32_t specificity = 0;
    for (const Selector* selector = first; selector != nullptr;
         selector = SelectorArray::NextComplex(selector)) {
      if (PageSelectorMatches(selector, is_first, is_left)) {
        matched = true;
        specificity = std::max(specificity, selector->PageSpecificity());
      }
    }
    if (matched) out->push_back({specificity, (*position)++, page->properties()});
  }
}

// A page's margins are auto until its rules give them, so that the page setup's own margins
// stand where no rule says otherwise.
const PropertySet* PageDefaultMargins() {
  // Kept to the end of the process, like the set it roots.
  static thread_local GcRootHandle<MutablePropertySet>* const margins = [] {
    MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
    (void)set->SetExpandingShorthand(
        kPropertyMargin, StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordAuto), false);
    return new GcRootHandle<MutablePropertySet>(set);
  }();
  return margins->Get();
}

void SortByCascadeOrder(std::vector<MatchedPageRule>* rules) {
  std::stable_sort(rules->begin(), rules->end(),
                   [](const MatchedPageRule& a, const MatchedPageRule& b) {
                     return a.specificity < b.specificity;
                   });
}

}  // namespace

ComputedStyle* StyleDomHooks::ResolvePageStyle(Document& document, int32_t page_index) {
  StyleEngineState* state = document.style_engine();
  if (state == nullptr) return nullptr;
  StyleResolutionEngine* engine = state->EnsureStyleResolutionEngine();
  if (engine == nullptr) return nullptr;
  Element* root = document.documentElement();
  ComputedStyle* root_style = root != nullptr ? root->CurrentComputedStyle() : nullptr;
  // The first page is a right page in left-to-right text and a left page otherwise.
  bool first_is_left = root_style != nullptr && root_style->IsRightToLeft();
  bool is_left = ((page_index & 1) != 0) != first_is_left;
  bool is_first = page_index == 0;

  uint32_t position = 0;
  std::vector<MatchedPageRule> default_rules;
  if (const RuleIndex* rules = DefaultStyleSheets::Get().HtmlRules()) {
    CollectPageRules(*rules, is_first, is_left, &position, &default_rules);
  }
  std::vector<MatchedPageRule> author_rules;
  if (const ScopedRuleData* data = state->RuleDataForScope(&document)) {
    for (uint32_t i = 0; i < data->sheet_count(); ++i) {
      if (const RuleIndex* rules = data->sheet(i).rules) {
        CollectPageRules(*rules, is_first, is_left, &position, &author_rules);
      }
    }
  }
  SortByCascadeOrder(&default_rules);
  SortByCascadeOrder(&author_rules);

  // A page's sets are never cached with element styles: the same declarations must not hand a
  // page style to an element or the other way round.
  MatchedDeclarationList list;
  list.AddDeclarations(PageDefaultMargins(), false);
  for (const MatchedPageRule& rule : default_rules) list.AddDeclarations(rule.properties, false);
  list.SetAuthorStartIndex();
  for (const MatchedPageRule& rule : author_rules) list.AddDeclarations(rule.properties, false);
  list.AddOriginBoundary();

  StyleResolveOptions options;
  options.sharing_behaviour = 1;
  options.root_element_style = root_style;
  return engine->ResolveElementStyle(nullptr, list, root_style, options);
}

int32_t StyleDomHooks::VisibilityOf(const ComputedStyle* style) {
  const KeywordField* field = KeywordFieldFor(kPropertyVisibility);
  if (style == nullptr || field == nullptr) return 0;
  switch (field->KeywordOf(ReadKeywordField(*field, *style))) {
    case kKeywordHidden:
      return 1;
    case kKeywordCollapse:
      return 2;
    default:
      return 0;
  }
}

}  // namespace engine
