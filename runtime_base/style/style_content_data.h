// ContentList: the generated content of a computed style (the content property), one item per
// piece in the order given: text, an image, a counter or a quote; and CounterDirectiveList, the
// counter resets and increments of a style.
//
//   StyleGroupRef<ContentList> content = StyleGroupRef<ContentList>::Create();
//   ContentList::MutableAccess(&content)->items.push_back(ContentItem::Text(u"> "));
//
// A style without generated content holds no list (a null reference: "normal"); "none" and an
// empty list hold an empty one. Shared between styles like the other groups; images are held by
// the style layer, which keeps them alive as long as a style names them (`image` is borrowed).

#ifndef RUNTIME_BASE_STYLE_STYLE_CONTENT_DATA_H_
#define RUNTIME_BASE_STYLE_STYLE_CONTENT_DATA_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime_base/style/style_data_group.h"

namespace runtime_base {

struct ContentItem {
  enum Kind : int32_t { kText = 0, kImage = 1, kCounter = 2, kQuote = 3 };
  // Quote kinds.
  enum Quote : int32_t { kOpenQuote = 0, kCloseQuote = 1, kNoOpenQuote = 2, kNoCloseQuote = 3 };

  Kind kind = kText;
  // The text of a text item; the separator of a counters() item.
  std::u16string text;
  // The counter's name (UTF-8), and its list style keyword (0: decimal).
  std::string counter_name;
  int32_t list_style = 0;
  bool has_separator = false;
  int32_t quote = kOpenQuote;
  const void* image = nullptr;

  static ContentItem Text(std::u16string text) {
    ContentItem item;
    item.text = std::move(text);
    return item;
  }
  bool operator==(const ContentItem& other) const = default;
};

class ContentList : public StyleDataGroup<ContentList> {
 public:
  std::vector<ContentItem> items;
  bool operator==(const ContentList& other) const = default;
};

// What one element does to one counter: counter-reset starts a new one at `reset`,
// counter-increment adds `increment` (after any reset of the same element).
struct CounterDirective {
  std::string name;  // UTF-8
  bool has_reset = false;
  int32_t reset = 0;
  bool has_increment = false;
  int32_t increment = 0;
  bool operator==(const CounterDirective& other) const = default;
};

// The counter directives of a style, one entry per counter name in the order first named.
// A style without any holds no list.
class CounterDirectiveList : public StyleDataGroup<CounterDirectiveList> {
 public:
  std::vector<CounterDirective> directives;
  bool operator==(const CounterDirectiveList& other) const = default;
};

// The quotation marks of the quotes property, outermost pair first; an empty list is "none".
// A style that keeps the initial marks holds no list.
class QuoteList : public StyleDataGroup<QuoteList> {
 public:
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  bool operator==(const QuoteList& other) const = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_CONTENT_DATA_H_
