// The style-sharing lookup: before an element's rules are matched, a recently styled sibling at
// the same depth (one of the resolution engine's sharing rings) whose style is known to follow
// from the same inputs hands its style over, so the element skips matching and the cascade.
//
//   if (ComputedStyle* shared = FindSharedStyle(engine, *element)) {
//     shared->Retain();   // the lookup gives no reference of its own
//     return shared;
//   }
//
// A candidate qualifies when both elements may share (Element::QualifiesForStyleSharing), they have
// the same parent, tag and attributes (names and values), the candidate is not marked for a restyle
// and its style came from matching that looked only at its tag, attributes and ancestors
// (kContextDependentMatchFlag clear) and is not unique to it. Main thread only.

#ifndef ENGINE_CSS_RESOLVER_STYLE_SHARING_LOOKUP_H_
#define ENGINE_CSS_RESOLVER_STYLE_SHARING_LOOKUP_H_

#include "runtime_base/style/computed_style.h"

namespace engine {

class Element;
class StyleResolutionEngine;
using runtime_base::ComputedStyle;

// The style `element` can share from the ring of the engine's current depth, or null.
ComputedStyle* FindSharedStyle(StyleResolutionEngine& engine, Element& element);

// Whether the two elements carry the same attributes (names and values, in any order).
bool HaveSameAttributes(const Element& a, const Element& b);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_STYLE_SHARING_LOOKUP_H_
