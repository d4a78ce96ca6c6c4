#include "engine/layout/generated_counters.h"

#include <stdint.h>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/layout/first_letter.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/list_style_text.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::ContentItem;
using runtime_base::CounterDirective;

constexpr int32_t kFirstLetterPseudoKind = 2;

// The longest text one counters() item writes, in bytes of its 16-bit text. The numbers go from
// the outermost counter in, each whole with the separator before it, and the text ends after the
// last that fits; the outermost number is always written. Without the bound a counter nested d
// deep writes d numbers, and a page of deeply nested counted elements text quadratic in its size.
constexpr size_t kMaxCountersTextBytes = 2048;

// One counter instance: the node whose children (and their subtrees) are its scope, and the
// value.
struct CounterInstance {
  const Node* scope;
  int64_t value;
};

int64_t Saturating(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

const std::pair<std::u16string, std::u16string>& QuotePairAt(const runtime_base::QuoteList& quotes,
                                                             int64_t level) {
  const int64_t last = static_cast<int64_t>(quotes.pairs.size()) - 1;
  return quotes.pairs[static_cast<size_t>(std::clamp<int64_t>(level, 0, last))];
}

const runtime_base::QuoteList& DefaultQuotes() {
  static const runtime_base::QuoteList* const quotes = [] {
    auto* list = new runtime_base::QuoteList();
    list->pairs = {{u"\u201C", u"\u201D"}, {u"\u2018", u"\u2019"}};
    return list;
  }();
  return *quotes;
}

// The state of one walk: every counter's instances from the outermost in, the instances in the
// order they were made (so each scope's end drops its own), and the quote depth.
class GeneratedContentWalk {
 public:
  // Applies the directives of `style` for an element or pseudo-element whose scope parent is
  // `parent`: a reset first, then the increment.
  void ApplyDirectives(const Node* parent, const ComputedStyle& style) {
    const runtime_base::CounterDirectiveList* list = style.extra().counters.get();
    if (list == nullptr) return;
    for (const CounterDirective& directive : list->directives) {
      std::vector<CounterInstance>& instances = counters_[directive.name];
      if (directive.has_reset) {
        // A reset among siblings replaces their counter; inside an ancestor's it nests.
        if (!instances.empty() && instances.back().scope == parent) {
          instances.back().value = directive.reset;
        } else {
          Push(&instances, parent, directive.reset);
        }
      }
      if (directive.has_increment) {
        if (instances.empty()) Push(&instances, parent, 0);
        instances.back().value = Saturating(instances.back().value, directive.increment);
      }
    }
  }

  // Where the scopes that `node`'s children start begin, and their end: every instance made since
  // the mark goes.
  size_t Mark() const { return made_.size(); }
  void EndScopes(size_t mark) {
    while (made_.size() > mark) {
      made_.back()->pop_back();
      made_.pop_back();
    }
  }

  // The texts of every item of a pseudo-element's content, in order, moving the quote depth
  // (items that are not counters or quotes get an empty text).
  std::vector<std::u16string> ItemTexts(const Node* owner, const ComputedStyle& style,
                                        const runtime_base::ContentList& content) {
    std::vector<std::u16string> texts(content.items.size());
    for (size_t i = 0; i < content.items.size(); ++i) {
      const ContentItem& item = content.items[i];
      if (item.kind == ContentItem::kCounter) texts[i] = CounterText(owner, item);
      if (item.kind == ContentItem::kQuote) texts[i] = QuoteText(style, item);
    }
    return texts;
  }

 private:
  void Push(std::vector<CounterInstance>* instances, const Node* scope, int64_t value) {
    instances->push_back({scope, value});
    made_.push_back(instances);
  }

  // A counter read where none is in scope starts one at 0 for the pseudo-element (scoped like a
  // reset there), so later reads nest in it.
  std::u16string CounterText(const Node* owner, const ContentItem& item) {
    std::vector<CounterInstance>& instances = counters_[item.counter_name];
    if (instances.empty()) Push(&instances, owner, 0);
    if (!item.has_separator) return ListStyleText(instances.back().value, item.list_style);
    std::u16string text;
    if (item.list_style == runtime_base::kListStyleNone) return text;
    constexpr size_t kMaxUnits = kMaxCountersTextBytes / sizeof(char16_t);
    text = ListStyleText(instances[0].value, item.list_style);
    for (size_t i = 1; i < instances.size(); ++i) {
      if (text.size() + item.text.size() >= kMaxUnits) break;
      std::u16string number = ListStyleText(instances[i].value, item.list_style);
      if (text.size() + item.text.size() + number.size() > kMaxUnits) break;
      text += item.text;
      text += number;
    }
    return text;
  }

  // Open quotes go one level in and write the pair of the depth before; close quotes come one
  // level out and write the pair they close; the no-quote kinds only move the depth. A close at
  // depth 0 writes nothing and stays there.
  std::u16string QuoteText(const ComputedStyle& style, const ContentItem& item) {
    const runtime_base::QuoteList* quotes = style.inherited_extra().quotes.get();
    if (quotes == nullptr) quotes = &DefaultQuotes();
    switch (item.quote) {
      case ContentItem::kOpenQuote: {
        const int64_t level = depth_++;
        return quotes->pairs.empty() ? std::u16string() : QuotePairAt(*quotes, level).first;
      }
      case ContentItem::kNoOpenQuote:
        ++depth_;
        return {};
      case ContentItem::kCloseQuote:
        if (depth_ == 0) return {};
        --depth_;
        return quotes->pairs.empty() ? std::u16string() : QuotePairAt(*quotes, depth_).second;
      case ContentItem::kNoCloseQuote:
        if (depth_ > 0) --depth_;
        return {};
      default:
        return {};
    }
  }

  std::unordered_map<std::string, std::vector<CounterInstance>> counters_;
  std::vector<std::vector<CounterInstance>*> made_;
  int64_t depth_ = 0;
};

bool IsFirstLetterBox(const LayoutNode* node) {
  return node != nullptr && node->GetNode() != nullptr &&
         node->GetNode()->PseudoElementKind() == kFirstLetterPseudoKind;
}

// Gives a generated text box its new text; a box a first letter was cut from is cut again.
bool SetGeneratedText(TextLayoutNode* box, const std::u16string& whole) {
  LayoutNode* letter_box = box->PreviousSibling();
  LayoutNode* letter = letter_box != nullptr ? letter_box->FirstChild() : nullptr;
  if (box->first_letter_taken() == 0 || !IsFirstLetterBox(letter_box) || letter == nullptr ||
      !letter->IsTextNode()) {
    if (box->text() == whole) return false;
    box->SetText(whole);
    return true;
  }
  auto* letter_text = static_cast<TextLayoutNode*>(letter);
  if (letter_text->text() + box->text() == whole) return false;
  const uint32_t taken = FirstLetterLength(whole);
  letter_text->SetText(whole.substr(0, taken));
  box->SetText(whole.substr(taken));
  box->set_first_letter_taken(taken);
  return true;
}

// Visits a before or after pseudo-element of `owner`: its own directives, then its content.
void VisitPseudo(GeneratedContentWalk& walk, Element& owner, int32_t kind,
                 GeneratedContentPassCounts* counts) {
  PseudoElement* pseudo = owner.GetPseudoElement(kind);
  LayoutNode* box = pseudo != nullptr ? pseudo->GetLayoutNode() : nullptr;
  const ComputedStyle* style = box != nullptr ? box->style() : nullptr;
  if (style == nullptr) return;
  ++counts->nodes_visited;
  walk.ApplyDirectives(&owner, *style);
  const runtime_base::ContentList* content = style->extra().content.get();
  if (content == nullptr) return;
  bool counted = false;
  for (const ContentItem& item : content->items) {
    counted |= item.kind == ContentItem::kCounter || item.kind == ContentItem::kQuote;
  }
  if (!counted) return;
  std::vector<std::u16string> texts = walk.ItemTexts(&owner, *style, *content);
  for (LayoutNode* child = box->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsTextNode() || child->GetNode() != pseudo) continue;
    auto* text = static_cast<TextLayoutNode*>(child);
    const int32_t index = text->content_item();
    if (index < 0 || static_cast<size_t>(index) >= texts.size()) continue;
    const ContentItem::Kind item_kind = content->items[static_cast<size_t>(index)].kind;
    if (item_kind != ContentItem::kCounter && item_kind != ContentItem::kQuote) continue;
    ++counts->generated_boxes;
    if (SetGeneratedText(text, texts[static_cast<size_t>(index)])) ++counts->texts_changed;
  }
}

// The next element among `node` and its following flat-tree siblings.
Element* ElementAtOrAfter(Node* node) {
  while (node != nullptr && (!node->IsElementNode() || node->PseudoElementKind() != 0)) {
    node = FlatTreeSibling(node, kFlatTreeNext);
  }
  return static_cast<Element*>(node);
}

}  // namespace

GeneratedContentPassCounts UpdateGeneratedCountersAndQuotes(LayoutView& view) {
  GeneratedContentPassCounts counts;
  view.set_generated_content_dirty(false);
  Document* document = view.document();
  Element* root = document != nullptr ? document->documentElement() : nullptr;
  GeneratedContentWalk walk;
  struct Step {
    Element* element;
    Element* next_child;
    size_t mark;
  };
  std::vector<Step> steps;
  // Enters an element: its own directives (in its parent's scopes), its before pseudo-element
  // (in its own), then its children. Unrendered elements are passed by with their subtrees.
  auto enter = [&](Element* element, const Node* parent) {
    ++counts.nodes_visited;
    const ComputedStyle* style = element->CurrentComputedStyle();
    if (style == nullptr) return;
    walk.ApplyDirectives(parent, *style);
    const size_t mark = walk.Mark();
    VisitPseudo(walk, *element, kPseudoKindBefore, &counts);
    steps.push_back({element, ElementAtOrAfter(FlatTreeFirstChild(element)), mark});
  };
  if (root != nullptr) enter(root, document);
  while (!steps.empty()) {
    Step& step = steps.back();
    if (Element* child = step.next_child) {
      step.next_child = ElementAtOrAfter(FlatTreeSibling(child, kFlatTreeNext));
      enter(child, step.element);
      continue;
    }
    Element* element = step.element;
    const size_t mark = step.mark;
    steps.pop_back();
    VisitPseudo(walk, *element, kPseudoKindAfter, &counts);
    walk.EndScopes(mark);
  }
  view.add_generated_content_visits(counts.nodes_visited);
  if (counts.generated_boxes == 0) view.set_has_generated_counters(false);
  return counts;
}

void UpdateGeneratedContentIfDirty(LayoutView& view) {
  if (view.generated_content_dirty()) UpdateGeneratedCountersAndQuotes(view);
}

void MarkGeneratedContentDirty(const LayoutNode& node, bool made_generated_box) {
  Document* document = node.GetDocument();
  LayoutNode* root = document != nullptr ? document->layout_view() : nullptr;
  if (root == nullptr || !root->IsLayoutView()) return;
  auto* view = static_cast<LayoutView*>(root);
  if (made_generated_box) view->set_has_generated_counters(true);
  if (view->has_generated_counters()) view->set_generated_content_dirty(true);
}

}  // namespace engine
