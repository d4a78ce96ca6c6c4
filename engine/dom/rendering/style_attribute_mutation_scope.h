// StyleAttributeMutationScope: the span of one script edit of an element's inline style, as the
// style attribute's observers see it. However many inline-style changes happen inside (a cssText
// assignment whose parse reaches further edits, nested declaration calls), the outermost scope
// queues at most one attributes mutation record and one custom element attribute-changed
// reaction, both with the attribute's text from before the outermost edit began; an edit that
// changes nothing queues neither.
//
//   {
//     StyleAttributeMutationScope scope(element);   // remembers the old text if anyone needs it
//     element->SetInlineStyleProperty(id, text);    // InlineStyleChanged marks the scope changed
//   }                                               // the record and the reaction go out here
//
// The shared state is one per thread and idle between edits (no element, no flags). Main thread
// only: it assumes a single script thread.

#ifndef ENGINE_DOM_RENDERING_STYLE_ATTRIBUTE_MUTATION_SCOPE_H_
#define ENGINE_DOM_RENDERING_STYLE_ATTRIBUTE_MUTATION_SCOPE_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class AttributeRecordSink;
class Element;

class StyleAttributeMutationScope {
 public:
  explicit StyleAttributeMutationScope(Element* element);
  ~StyleAttributeMutationScope();
  StyleAttributeMutationScope(const StyleAttributeMutationScope&) = delete;
  StyleAttributeMutationScope& operator=(const StyleAttributeMutationScope&) = delete;

  // Whether an edit of `element`'s inline style is under way (inside an outermost scope for it).
  static bool IsOpenFor(const Element* element);
  // Records that the inline style changed; the outermost scope notifies when it closes.
  static void MarkChanged();
  // The nesting depth (0: idle).
  static uint32_t depth();
};

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_STYLE_ATTRIBUTE_MUTATION_SCOPE_H_
