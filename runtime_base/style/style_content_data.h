// ContentList: the generated content of a computed style (the content property), one item per
// piece in the order given: text, an image, a counter or a quote; CounterDirectiveList, the
// counter resets and increments of a style; and ListStyleKind, the stored list style of a
// counter item and of list-style-type.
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

// The list styles in their stored order: the list-style-type keywords from disc to
// katakana-iroha in keyword order, then none.
enum ListStyleKind : int32_t {
  kListStyleDisc = 0,
  kListStyleCircle = 1,
  kListStyleSquare = 2,
  kListStyleDecimal = 3,
  kListStyleDecimalLeadingZero = 4,
  kListStyleArabicIndic = 5,
  kListStyleBengali = 6,
  kListStyleCambodian = 7,
  kListStyleKhmer = 8,
  kListStyleDevanagari = 9,
  kListStyleGujarati = 10,
  kListStyleGurmukhi = 11,
  kListStyleKannada = 12,
  kListStyleLao = 13,
  kListStyleMalayalam = 14,
  kListStyleMongolian = 15,
  kListStyleMyanmar = 16,
  kListStyleOriya = 17,
  kListStylePersian = 18,
  kListStyleUrdu = 19,
  kListStyleTelugu = 20,
  kListStyleTibetan = 21,
  kListStyleThai = 22,
  kListStyleLowerRoman = 23,
  kListStyleUpperRoman = 24,
  kListStyleLowerGreek = 25,
  kListStyleLowerAlpha = 26,
  kListStyleLowerLatin = 27,
  kListStyleUpperAlpha = 28,
  kListStyleUpperLatin = 29,
  kListStyleCjkEarthlyBranch = 30,
  kListStyleCjkHeavenlyStem = 31,
  kListStyleEthiopicHalehame = 32,
  kListStyleEthiopicHalehameAm = 33,
  kListStyleEthiopicHalehameTiEr = 34,
  kListStyleEthiopicHalehameTiEt = 35,
  kListStyleHangul = 36,
  kListStyleHangulConsonant = 37,
  kListStyleKoreanHangulFormal = 38,
  kListStyleKoreanHanjaFormal = 39,
  kListStyleKoreanHanjaInformal = 40,
  kListStyleHebrew = 41,
  kListStyleArmenian = 42,
  kListStyleLowerArmenian = 43,
  kListStyleUpperArmenian = 44,
  kListStyleGeorgian = 45,
  kListStyleCjkIdeographic = 46,
  kListStyleSimpChineseFormal = 47,
  kListStyleSimpChineseInformal = 48,
  kListStyleTradChineseFormal = 49,
  kListStyleTradChineseInformal = 50,
  kListStyleHiragana = 51,
  kListStyleKatakana = 52,
  kListStyleHiraganaIroha = 53,
  kListStyleKatakanaIroha = 54,
  kListStyleNone = 55,
};
inline constexpr int32_t kListStyleKindCount = 56;

struct ContentItem {
  enum Kind : int32_t { kText = 0, kImage = 1, kCounter = 2, kQuote = 3 };
  // Quote kinds.
  enum Quote : int32_t { kOpenQuote = 0, kCloseQuote = 1, kNoOpenQuote = 2, kNoCloseQuote = 3 };

  Kind kind = kText;
  // The text of a text item; the separator of a counters() item.
  std::u16string text;
  // The counter's name (UTF-8) and its list style (a ListStyleKind); counter() items keep an
  // empty separator and no has_separator.
  std::string counter_name;
  int32_t list_style = kListStyleDecimal;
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
