#include "engine/layout/generated_counters.h"

#include <stdint.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/css/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::CounterDirective;

// One counter instance: the node whose subtree (from its creator on) is its scope, and the value.
struct CounterInstance {
  const Node* scope;
  int64_t value;
};

class CounterWalk {
 public:
  explicit CounterWalk(const std::string& name) : name_(name) {}

  // Brings the counter to `node` (an element or pseudo-element about to be entered): instances
  // whose scope does not hold it end, then its own directives apply.
  void Enter(const Node& node, const ComputedStyle* style) {
    while (!instances_.empty() && !IsInScope(instances_.back().scope, node)) instances_.pop_back();
    if (style == nullptr || style->extra().counters.get() == nullptr) return;
    for (const CounterDirective& directive : style->extra().counters->directives) {
      if (directive.name != name_) continue;
      const Node* scope = node.parentNode();
      if (directive.has_reset) {
        // A reset replaces the counter a sibling made, and nests inside an ancestor's.
        if (!instances_.empty() && instances_.back().scope == scope) instances_.pop_back();
        instances_.push_back({scope, directive.reset});
      }
      if (directive.has_increment) {
        if (instances_.empty()) instances_.push_back({scope, 0});
        instances_.back().value += directive.increment;
      }
    }
  }
  const std::vector<CounterInstance>& instances() const { return instances_; }

 private:
  static bool IsInScope(const Node* scope, const Node& node) {
    for (const Node* up = &node; up != nullptr; up = up->parentNode()) {
      if (up == scope) return true;
    }
    return false;
  }
  std::string name_;
  std::vector<CounterInstance> instances_;
};

const ComputedStyle* PseudoStyleOf(const Element& element, int32_t kind) {
  PseudoElement* pseudo = element.GetPseudoElement(kind);
  LayoutNode* box = pseudo != nullptr ? pseudo->GetLayoutNode() : nullptr;
  return box != nullptr ? box->style() : nullptr;
}

void AppendNumber(int64_t value, std::u16string* out) {
  std::string digits = std::to_string(value);
  out->append(digits.begin(), digits.end());
}

// Calls `visit` (node, style) for every element and before or after pseudo-element of the
// document in tree order (an element's before pseudo-element first among its children, its after
// one last) up to and including `pseudo` (styled by `style`), then stops. A stack of exit marks
// walks deep trees without deep recursion. False when `pseudo` was not reached.
template <typename Visit>
bool WalkGeneratedTreeOrder(Element& pseudo, const ComputedStyle& style, Visit visit) {
  Node* owner = pseudo.parentNode();
  Document* document = pseudo.document();
  const int32_t kind = pseudo.PseudoElementKind();
  if (owner == nullptr || document == nullptr || document->documentElement() == nullptr) {
    return false;
  }
  struct Step {
    Element* element;
    bool exit;
  };
  std::vector<Step> steps{{document->documentElement(), false}};
  while (!steps.empty()) {
    Step step = steps.back();
    steps.pop_back();
    Element* element = step.element;
    const bool is_owner = element == owner;
    if (step.exit) {
      if (is_owner && kind == kPseudoAfter) {
        visit(pseudo, &style);
        return true;
      }
      if (const ComputedStyle* after = PseudoStyleOf(*element, kPseudoAfter)) {
        visit(*element->GetPseudoElement(kPseudoAfter), after);
      }
      continue;
    }
    visit(*element, element->CurrentComputedStyle());
    if (is_owner && kind == kPseudoBefore) {
      visit(pseudo, &style);
      return true;
    }
    if (const ComputedStyle* before = PseudoStyleOf(*element, kPseudoBefore)) {
      visit(*element->GetPseudoElement(kPseudoBefore), before);
    }
    steps.push_back({element, true});
    std::vector<Element*> children;
    for (Node* child = element->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (child->IsElementNode()) children.push_back(static_cast<Element*>(child));
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) steps.push_back({*it, false});
  }
  return false;
}

// The quote depth change of one content item: open-quote and no-open-quote go one level in,
// the close ones one level out.
int32_t QuoteStep(const runtime_base::ContentItem& item) {
  if (item.kind != runtime_base::ContentItem::kQuote) return 0;
  return item.quote == runtime_base::ContentItem::kOpenQuote ||
                 item.quote == runtime_base::ContentItem::kNoOpenQuote
             ? 1
             : -1;
}

}  // namespace

std::u16string GeneratedCounterText(Element& pseudo, const ComputedStyle& style,
                                    const runtime_base::ContentItem& item) {
  CounterWalk walk(item.counter_name);
  const bool reached = WalkGeneratedTreeOrder(
      pseudo, style, [&](const Node& node, const ComputedStyle* node_style) {
        walk.Enter(node, node_style);
      });
  std::u16string text;
  if (!reached || item.list_style == kKeywordNone) return text;
  const std::vector<CounterInstance>& instances = walk.instances();
  // A counter not in scope reads as 0.
  if (!item.has_separator) {
    AppendNumber(instances.empty() ? 0 : instances.back().value, &text);
    return text;
  }
  if (instances.empty()) AppendNumber(0, &text);
  for (size_t i = 0; i < instances.size(); ++i) {
    if (i != 0) text += item.text;
    AppendNumber(instances[i].value, &text);
  }
  return text;
}

std::u16string GeneratedQuoteText(Element& pseudo, const ComputedStyle& style, uint32_t index) {
  const runtime_base::ContentList* own = style.extra().content.get();
  if (own == nullptr || index >= own->items.size()) return {};
  // The depth before the item: every quote item of the generated content before it.
  int64_t depth = 0;
  auto add_items = [&depth](const runtime_base::ContentList* content, size_t count) {
    if (content == nullptr) return;
    for (size_t i = 0; i < count && i < content->items.size(); ++i) {
      depth = std::max<int64_t>(depth + QuoteStep(content->items[i]), 0);
    }
  };
  const bool reached = WalkGeneratedTreeOrder(
      pseudo, style, [&](const Node& node, const ComputedStyle* node_style) {
        if (&node == &pseudo || node.PseudoElementKind() == 0 || node_style == nullptr) return;
        add_items(node_style->extra().content.get(), SIZE_MAX);
      });
  if (!reached) return {};
  add_items(own, index);
  const runtime_base::ContentItem& item = own->items[index];
  const runtime_base::QuoteList* quotes = style.inherited_extra().quotes.get();
  static const runtime_base::QuoteList* const kDefaultQuotes = [] {
    auto* list = new runtime_base::QuoteList();
    list->pairs = {{u"\u201C", u"\u201D"}, {u"\u2018", u"\u2019"}};
    return list;
  }();
  if (quotes == nullptr) quotes = kDefaultQuotes;
  if (quotes->pairs.empty()) return {};
  auto pair_at = [quotes](int64_t level) -> const std::pair<std::u16string, std::u16string>& {
    return quotes->pairs[static_cast<size_t>(
        std::min<int64_t>(level, static_cast<int64_t>(quotes->pairs.size()) - 1))];
  };
  switch (item.quote) {
    case runtime_base::ContentItem::kOpenQuote:
      return pair_at(depth).first;
    case runtime_base::ContentItem::kCloseQuote:
      return depth > 0 ? pair_at(depth - 1).second : std::u16string();
    default:
      return {};
  }
}

}  // namespace engine
