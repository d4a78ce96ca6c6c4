// Directionality of HTML elements: the dir attribute's keywords (ltr, rtl, auto), whether an
// element is auto (dir=auto, or a bdi element without dir), the direction an auto element takes
// from its text (the first strongly directional character outside bdi, script, style and
// elements with a valid dir of their own; left to right when there is none), and the restyles
// that follow dir and child-list changes.
//
//   if (engine::HasDirAuto(element)) direction = engine::TextDirectionFromContent(element);
//   engine::UpdateDirAutoAncestors(element);      // after element's text or children changed
//
// The direction an auto element was last styled with is kept as two bits of its document's
// element state map (kElementStateStyledDirectionKnown and kElementStateStyledRightToLeft): style
// resolution records it when it asks for the content direction; a restyle marks the element for
// style recalculation and counts in DirectionRestyleCount().
// Main thread only.

#ifndef ENGINE_HTML_DIRECTIONALITY_H_
#define ENGINE_HTML_DIRECTIONALITY_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string.h"

namespace engine {

class HtmlElement;
class MutablePropertySet;

inline constexpr int32_t kDirectionRightToLeft = 0;
inline constexpr int32_t kDirectionLeftToRight = 1;

inline constexpr uint32_t kElementStateStyledDirectionKnown = 0x1000;
inline constexpr uint32_t kElementStateStyledRightToLeft = 0x2000;

bool IsValidDirectionValue(const RefString& value);
bool HasDirAuto(const Element& element);
int32_t TextDirectionFromContent(const Element& element);
// The element's styled direction, or -1 when it has none.
int32_t StyledDirection(const Element& element);
// Style resolution records the direction it gave the element.
void SetStyledDirection(Element& element, int32_t direction);
// Restyles the element when its content direction differs from its styled one.
void RecomputeAutoDirection(Element& element);
void AdjustDirectionAfterChildAttributeChanged(Element& parent);
void UpdateDirAutoAncestors(Element& element);
// Whether the element or an ancestor is auto, as the element's computed style (its layout node's,
// or the one kept for an element without one) recorded it; false while it has no style. A constant
// time test: content changes ask it on every insertion.
bool SelfOrAncestorHasDirAuto(const Element& element);
// Whether the element has a computed style, or its parent has one while the element has none:
// the styles SelfOrAncestorHasDirAuto reads. Without one it is false. Inline: the parser's new
// elements have none, and every insertion asks.
inline bool HasStyleForDirection(const Element& element) {
  if (element.CurrentComputedStyle() != nullptr) return true;
  const ParentNode* parent = element.parentNode();
  return parent != nullptr && parent->IsElementNode() &&
         static_cast<const Element*>(parent)->CurrentComputedStyle() != nullptr;
}
// The dir attribute changed to `value`.
void DirAttributeChanged(HtmlElement& element, const RefString& value);
// The dir attribute's style: direction and unicode-bidi (for auto only unicode-bidi; the
// direction from the content is added by style resolution). A dir that is no keyword isolates
// too, and on the body it still sets the left-to-right direction.
void ApplyDirPresentation(HtmlElement& element, const RefString& value, MutablePropertySet* style);
// The script-visible dir: the canonical keyword, or the empty text for any other value.
RefString DirKeyword(const Element& element);
// How many restyles direction changes asked for on this thread.
uint64_t DirectionRestyleCount();
// How many elements the searches for the element whose content sets the direction stepped
// through on this thread (the walk up that a content change below an auto element takes).
uint64_t DirectionAncestorVisitCount();

}  // namespace engine

#endif  // ENGINE_HTML_DIRECTIONALITY_H_
