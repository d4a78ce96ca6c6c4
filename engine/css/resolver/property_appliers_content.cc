// Generated content: the content property's items as the style's content list.

#include "engine/css/resolver/property_applier_groups.h"
#include "engine/dom/nodes/element.h"

#include <stdint.h>

namespace engine {
namespace style_appliers {
namespace {

using runtime_base::ContentItem;

std::u16string ToU16(const RefString& text) {
  std::u16string out;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(text[i]);
  return out;
}

// Text joins a text item just before it, so that adjacent strings and attribute values lay out
// as one run.
void AppendText(std::vector<ContentItem>* items, std::u16string text) {
  // For the strings "a" and "c" around an attribute with the value "b", the list ends up with one
  // item "abc". A quote, counter or image in between starts a new text item.
  if (!items->empty() && items->back().kind == ContentItem::kText) {
    items->back().text += text;
    return;
  }
  items->push_back(ContentItem::Text(std::move(text)));
}

// Keywords not listed count as an opening quote. The one that suppresses an opening quote must be
// sorted out before this call, as ApplyValueContent does.
int32_t QuoteKindOf(int32_t keyword) {
  switch (keyword) {
    case kKeywordCloseQuote:
      return ContentItem::kCloseQuote;
    case kKeywordNoCloseQuote:
      return ContentItem::kNoCloseQuote;
    default:
      return ContentItem::kOpenQuote;
  }
}

// The list style of a counter item: the stored kind of its list-style-type keyword (decimal when
// the item names none).
int32_t CounterListStyleOf(const CounterStyleValue& counter) {
  if (counter.list_style() == nullptr) return runtime_base::kListStyleDecimal;
  return static_cast<int32_t>(ListStyleKindForKeyword(KeywordOf(counter.list_style())));
}

// The text of attr(name) for the element being styled: its unprefixed attribute of that name,
// the empty text when it has none. The value depends on the element, so the style (for a
// pseudo-element, the element's own style, which keeps the pseudo style) is its alone.
std::u16string AttributeText(StyleResolutionState& state, const FunctionStyleValue& function) {
  KILN_CHECK(function.size() != 0, "attr() keeps its attribute name");
  ComputedStyle& style = S(state);
  ComputedStyle* owner = PseudoKind(style) != 0 ? state.parent_style() : &style;
  // Set the flag before looking at the attribute. An element without it gets empty text, and that
  // result depends on the element just as much as a value found.
  if (owner != nullptr) SetStyleFlag(owner, kUniqueStyleFlag, true);
  Element* element = state.element();
  const StyleValue* name = function.item(0);
  if (element == nullptr || name == nullptr || !name->IsA(StyleValueClass::kCustomIdent)) {
    return {};
  }
  RefString local_name = To<CustomIdentStyleValue>(*name).text().string();
  // The empty first argument asks for an attribute without a namespace.
  RefString value = element->GetAttributeNS(RefString(), local_name);
  return ToU16(value);
}

}  // namespace

// Looks the keyword up in the table of the list-style-type property, so counters and list markers
// share one numbering. A keyword the table does not hold gives 0.
uint32_t ListStyleKindForKeyword(int32_t keyword) {
  uint32_t stored = 0;
  return KeywordFieldFor(kPropertyListStyleType)->StoredValueOf(keyword, &stored) ? stored : 0;
}

void SetContent(ComputedStyle& style,
                runtime_base::StyleGroupRef<runtime_base::ContentList> content) {
  // Compare before opening the extra group for writing, so setting equal content changes nothing.
  if (style.extra().content == content) return;
  style.MutableExtra()->content = std::move(content);
}

// Builds the list on the side and hands it to SetContent at the end. A null value, or one that is
// neither an identifier nor a list, returns before that and keeps the style's earlier content.
void ApplyValueContent(StyleResolutionState& state, const StyleValue* value) {
  ComputedStyle& style = S(state);
  if (value == nullptr) return;
  auto content = runtime_base::StyleGroupRef<runtime_base::ContentList>::Create();
  // A reference into the new list, so it must not be used once content has been moved away.
  std::vector<ContentItem>& items = runtime_base::ContentList::MutableAccess(&content)->items;
  if (value->IsA(StyleValueClass::kIdentifier)) {
    // "normal" leaves no list (as the initial value); "none" an empty one.
    if (KeywordOf(value) == kKeywordNormal) return SetContent(style, {});
    return SetContent(style, std::move(content));
  }
  if (!value->IsA(StyleValueClass::kList)) return;
  const auto& list = To<StyleValueList>(*value);
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    // An item that gives nothing is passed over, here and below, while the rest of the list is
    // kept.
    if (item == nullptr) continue;
    switch (item->value_class()) {
      case StyleValueClass::kString:
        AppendText(&items, ToU16(To<StringStyleValue>(*item).text()));
        break;
      case StyleValueClass::kIdentifier:
      case StyleValueClass::kCustomIdent: {
        // no-open-quote has no keyword of its own and comes as its name.
        ContentItem quote;
        quote.kind = ContentItem::kQuote;
        // A custom identifier is taken as no-open-quote whatever its text; the keywords for the
        // other three go through QuoteKindOf.
        quote.quote = item->IsA(StyleValueClass::kCustomIdent) ? int32_t{ContentItem::kNoOpenQuote}
                                                               : QuoteKindOf(KeywordOf(item));
        items.push_back(std::move(quote));
        break;
      }
      case StyleValueClass::kCounter: {
        const auto& counter = To<CounterStyleValue>(*item);
        ContentItem entry;
        entry.kind = ContentItem::kCounter;
        entry.counter_name = CustomIdentText(counter.name());
        entry.list_style = CounterListStyleOf(counter);
        // The flag is kept apart from the text because a separator may be the empty string:
        // has_separator is then true and text empty, which still differs from a counter without a
        // separator.
        if (counter.separator() != nullptr && counter.separator()->IsA(StyleValueClass::kString)) {
          entry.has_separator = true;
          entry.text = ToU16(To<StringStyleValue>(*counter.separator()).text());
        }
        items.push_back(std::move(entry));
        break;
      }
      case StyleValueClass::kFunction: {
        const auto& function = To<FunctionStyleValue>(*item);
        // Of the functions only attr() adds anything, and its text joins the strings around it.
        // Other functions leave no item.
        if (function.function() == kKeywordAttr) AppendText(&items, AttributeText(state, function));
        break;
      }
      default: {
        // An image item holds a placeholder until the cascade is done, then its loaded image.
        const ComputedImage* image =
            state.pending_resources().GetStyleImage(kPropertyContent, *item);
        // Without an image for the value the item is left out, and the items around it stay.
        if (image == nullptr) break;
        ContentItem entry;
        entry.kind = ContentItem::kImage;
        entry.image = image;
        items.push_back(std::move(entry));
        break;
      }
    }
  }
  SetContent(style, std::move(content));
}

namespace {

using runtime_base::CounterDirective;

// The style's directives with those of one kind replaced by `kept` (name, value) pairs; the
// other kind's stay. An emptied list leaves the style without one.
void ReplaceCounterDirectives(ComputedStyle& style, bool reset,
                              const std::vector<std::pair<std::string, int32_t>>& kept) {
  // One directive holds both the reset and the increment of a counter name. If the style resets a
  // to 1 and increments it by 2, and the increments are replaced by (b, 3), then a keeps its
  // reset, loses its increment, and b is added with an increment of 3.
  std::vector<CounterDirective> directives;
  if (const runtime_base::CounterDirectiveList* current = style.extra().counters.get()) {
    directives = current->directives;
  }
  // Clear the kind in place instead of removing entries, since an entry may still carry the other
  // kind. The zero also gives the sums below a clean start.
  for (CounterDirective& directive : directives) {
    (reset ? directive.has_reset : directive.has_increment) = false;
    (reset ? directive.reset : directive.increment) = 0;
  }
  for (const auto& [name, value] : kept) {
    // A lambda captures a plain reference, not the structured binding.
    const auto& wanted = name;
    auto found = std::find_if(directives.begin(), directives.end(),
                              [&](const CounterDirective& d) { return d.name == wanted; });
    if (found == directives.end()) {
      directives.push_back({name});
      // Adding to the vector may move its elements, which makes the old iterator invalid, so it is
      // taken anew from the end.
      found = directives.end() - 1;
    }
    // A name given twice keeps its last value for a reset and adds up for an increment.
    if (reset) {
      found->has_reset = true;
      found->reset = value;
    } else {
      found->has_increment = true;
      // Increments for one name add up: "a 2 a 3" gives 5. The sum is formed in 64 bits and then
      // clamped, so it stops at the 32-bit limits instead of overflowing.
      found->increment = static_cast<int32_t>(
          std::clamp<int64_t>(int64_t{found->increment} + value, INT32_MIN, INT32_MAX));
    }
  }
  // Drop the entries left with neither kind. This has to wait until the new pairs are in, as a
  // name cleared above may have been given again.
  std::erase_if(directives,
                [](const CounterDirective& d) { return !d.has_reset && !d.has_increment; });
  runtime_base::StyleGroupRef<runtime_base::CounterDirectiveList> list;
  // With no directives left, list stays an empty reference, so a style whose counters were cleared
  // equals one that never had any.
  if (!directives.empty()) {
    list = runtime_base::StyleGroupRef<runtime_base::CounterDirectiveList>::Create();
    runtime_base::CounterDirectiveList::MutableAccess(&list)->directives = std::move(directives);
  }
  if (style.extra().counters == list) return;
  style.MutableExtra()->counters = std::move(list);
}

}  // namespace

void ApplyInitialCounterDirectives(StyleResolutionState& state, int32_t id) {
  // No pairs are kept, so the property's own kind is cleared and the other kind stays. An id other
  // than counter-reset is treated as the increment.
  ReplaceCounterDirectives(S(state), id == kPropertyCounterReset, {});
}

void ApplyInheritCounterDirectives(StyleResolutionState& state, int32_t id) {
  const bool reset = id == kPropertyCounterReset;
  std::vector<std::pair<std::string, int32_t>> kept;
  // Only the parent's directives of this kind are taken, and the style's own of the other kind
  // stay. Without a parent style or a list the result is the same as the initial value.
  if (const ComputedStyle* parent = state.parent_style()) {
    if (const runtime_base::CounterDirectiveList* list = parent->extra().counters.get()) {
      for (const CounterDirective& directive : list->directives) {
        if (reset ? directive.has_reset : directive.has_increment) {
          kept.emplace_back(directive.name, reset ? directive.reset : directive.increment);
        }
      }
    }
  }
  ReplaceCounterDirectives(S(state), reset, kept);
}

void ApplyCounterDirectives(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  if (value == nullptr) return;
  std::vector<std::pair<std::string, int32_t>> kept;
  if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) {
      const StyleValue* item = list.item(i);
      // One malformed item drops the whole declaration. The pairs collect in a local, so nothing
      // has reached the style yet.
      if (item == nullptr || !item->IsA(StyleValueClass::kPair)) return;
      const auto& pair = To<StyleValuePair>(*item);
      const NumericStyleValue* number = NumericOf(pair.second());
      std::string name = CustomIdentText(pair.first());
      if (number == nullptr || name.empty()) return;
      kept.emplace_back(std::move(name),
                        static_cast<int32_t>(std::clamp(number->DoubleValue(), double{INT32_MIN},
                                                        double{INT32_MAX})));
    }
  } else if (KeywordOf(value) != kKeywordNone) {
    return;
  }
  ReplaceCounterDirectives(S(state), id == kPropertyCounterReset, kept);
}

void SetQuotes(ComputedStyle& style, runtime_base::StyleGroupRef<runtime_base::QuoteList> quotes) {
  if (style.inherited_extra().quotes == quotes) return;
  style.MutableInheritedExtra()->quotes = std::move(quotes);
}

// Reads the strings two by two, an opening and a closing quote. None gives a list without pairs,
// which is not the same as an empty reference. On failure out is not touched.
bool ConvertQuotePairs(const StyleValue* value,
                       runtime_base::StyleGroupRef<runtime_base::QuoteList>* out) {
  if (value == nullptr) return false;
  auto quotes = runtime_base::StyleGroupRef<runtime_base::QuoteList>::Create();
  auto& pairs = runtime_base::QuoteList::MutableAccess(&quotes)->pairs;
  if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    // The test on i + 1 keeps the closing quote within the list; a last string without a partner
    // is ignored.
    for (uint32_t i = 0; i + 1 < list.size(); i += 2) {
      const StyleValue* open = list.item(i);
      const StyleValue* close = list.item(i + 1);
      if (open == nullptr || close == nullptr || !open->IsA(StyleValueClass::kString) ||
          !close->IsA(StyleValueClass::kString)) {
        return false;
      }
      pairs.emplace_back(ToU16(To<StringStyleValue>(*open).text()),
                         ToU16(To<StringStyleValue>(*close).text()));
    }
  } else if (KeywordOf(value) != kKeywordNone) {
    return false;
  }
  *out = std::move(quotes);
  return true;
}

void ApplyQuotes(StyleResolutionState& state, const StyleValue* value) {
  runtime_base::StyleGroupRef<runtime_base::QuoteList> quotes;
  // A value that does not convert leaves the style's earlier quotes in place.
  if (ConvertQuotePairs(value, &quotes)) SetQuotes(S(state), std::move(quotes));
}

void SetListStyleImage(ComputedStyle& style, runtime_base::StyleImage* image) {
  if (style.inherited_extra().list_style_image == image) return;
  style.MutableInheritedExtra()->list_style_image = image;
}

void ApplyListStyleImage(StyleResolutionState& state, const StyleValue* value) {
  if (value == nullptr) return;
  // None clears the image, while a value that gives no image, below, keeps the earlier one.
  if (KeywordOf(value) == kKeywordNone) return SetListStyleImage(S(state), nullptr);
  const ComputedImage* image =
      state.pending_resources().GetStyleImage(kPropertyListStyleImage, *value);
  if (image == nullptr) return;
  // What is stored is the pending image for this property, in the same slot form that
  // SetLayerImage uses for layers.
  SetListStyleImage(S(state), ToImageSlot(image));
}

}  // namespace style_appliers
}  // namespace engine
