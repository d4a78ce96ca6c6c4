// The texts of counter(), counters() and quote items of generated content: the values the named
// counter has at the pseudo-element, after the resets and increments of every element and
// pseudo-element before it in tree order that are in its scope; and the quotation mark the quote
// depth reached there gives.
//
//   std::u16string text = GeneratedCounterText(*before, *before_style, item);   // u"3"
//
// A reset starts a new counter whose scope is the element's following siblings and all their
// descendants, and its own; an increment of a counter not in scope starts one at the element.
// Main thread; walks the document each time (FIXME: a document of many counter items walks it
// once per item).

#ifndef ENGINE_LAYOUT_GENERATED_COUNTERS_H_
#define ENGINE_LAYOUT_GENERATED_COUNTERS_H_

#include <string>

#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_content_data.h"

namespace engine {

class Element;

// `pseudo` is a before or after pseudo-element styled by `style`. Values are written in decimal
// (FIXME: other list styles), "none" writes nothing.
std::u16string GeneratedCounterText(Element& pseudo, const runtime_base::ComputedStyle& style,
                                    const runtime_base::ContentItem& item);
// The text of quote item `index` of the content of `pseudo` (styled by `style`): the style's
// quotes (by default curly double, then single quotation marks) at the depth the quote items
// before it in tree order reached, the deepest pair repeating; a close quote at depth 0 and the
// no-quote items write nothing but still move the depth (never below 0).
std::u16string GeneratedQuoteText(Element& pseudo, const runtime_base::ComputedStyle& style,
                                  uint32_t index);

}  // namespace engine

#endif  // ENGINE_LAYOUT_GENERATED_COUNTERS_H_
