// Page styles: the style of one printed page from the page rules of the default sheet and the
// document's author sheets, matched by position (first, left, right) and applied in specificity
// order, later rules winning ties; only their normal declarations apply, over margins that start
// as auto.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/css/computed/style_flags.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/scoped_rule_data.h"
#include "engine/css/resolver/style_cascade.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_resolution_state.h"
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

// The page rules that match one page, in the order they apply: for each sheet data handed to
// Collect (the default sheet's, then the author sheets'), by specificity, later rules winning
// ties. Pages have no names, so the page name stays empty.
class PageDeclarationCollector {
 public:
  PageDeclarationCollector(bool is_left, bool is_first) : is_left_(is_left), is_first_(is_first) {}

  bool is_left() const { return is_left_; }
  bool is_first() const { return is_first_; }
  const std::string& page_name() const { return page_name_; }

  // Adds the matching page rules of `rules`, ordered among themselves.
  void Collect(const RuleIndex& rules) {
    size_t begin = matched_.size();
    for (StyleRule* rule : rules.page_rules()) {
      auto* page = static_cast<StyleRulePage*>(rule);
      const Selector* first = page->selector().First();
      if (first == nullptr || page->properties() == nullptr) continue;
      // The selector that matches and weighs the most decides the rule's place.
      bool matched = false;
      uint32_t specificity = 0;
      for (const Selector* selector = first; selector != nullptr;
           selector = SelectorArray::NextComplex(selector)) {
        if (PageSelectorMatches(selector, is_first_, is_left_)) {
          matched = true;
          specificity = std::max(specificity, selector->PageSpecificity());
        }
      }
      if (matched) matched_.push_back({specificity, page->properties()});
    }
    std::stable_sort(
        matched_.begin() + static_cast<std::ptrdiff_t>(begin), matched_.end(),
        [](const Matched& a, const Matched& b) { return a.specificity < b.specificity; });
  }

  // Appends the matched sets to `list`, in the order they apply.
  void AddTo(MatchedDeclarationList* list) const {
    for (const Matched& matched : matched_) list->AddDeclarations(matched.set, false);
  }

 private:
  struct Matched {
    uint32_t specificity = 0;
    const PropertySet* set = nullptr;
  };
  bool is_left_;
  bool is_first_;
  std::string page_name_;
  std::vector<Matched> matched_;
};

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

}  // namespace

ComputedStyle* StyleDomHooks::ResolvePageStyle(Document& document, int32_t page_index) {
  StyleEngineState* state = document.style_engine();
  if (state == nullptr) return nullptr;
  StyleResolutionEngine* engine = state->EnsureStyleResolutionEngine();
  if (engine == nullptr) return nullptr;
  Element* root = document.documentElement();
  ComputedStyle* root_style = root != nullptr ? root->CurrentComputedStyle() : nullptr;
  // The first page is a right page in left-to-right text and a left page otherwise.
  bool first_is_left = root_style != nullptr && !LeftToRight(*root_style);
  bool is_left = ((page_index & 1) != 0) != first_is_left;
  bool is_first = page_index == 0;

  PageDeclarationCollector collector(is_left, is_first);
  if (const RuleIndex* rules = DefaultStyleSheets::Get().HtmlRules()) collector.Collect(*rules);
  if (const ScopedRuleData* data = state->RuleDataForScope(&document)) {
    for (uint32_t i = 0; i < data->sheet_count(); ++i) {
      if (const RuleIndex* rules = data->sheet(i).rules) collector.Collect(*rules);
    }
  }
  // A page's margins start as auto, so that the page setup's own margins stand where no rule
  // says otherwise.
  MatchedDeclarationList list;
  list.AddDeclarations(PageDefaultMargins(), false);
  collector.AddTo(&list);

  // A fresh style inheriting from the root's (or the initial style without a root), built from
  // the normal declarations alone: page styles have no important pass and are never cached.
  engine->FollowFramesViewport();
  ElementStyleContext context = ElementStyleContext::ForElement(nullptr, root_style);
  StyleResolutionState resolution(&document, context, root_style, nullptr);
  resolution.SetViewport(engine->viewport());
  if (root_style != nullptr) {
    resolution.SetStyle(CreateInheritingStyle(*root_style));
    resolution.SetHasParentNode(true);
  } else {
    resolution.SetStyle(engine->CreateInitialElementStyle(engine->FramePageZoom()));
    ComputedStyle* clone = ComputedStyle::CreateCopy(*resolution.style());
    resolution.SetParentStyle(clone);
    clone->Retain();
    resolution.SetLayoutParentStyle(clone);
  }
  ApplyPageDeclarations(resolution, list);
  return resolution.TakeStyle();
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
