// Counting the properties an element's animations animate: the keyframes rules that the winning
// animation-name declaration of an element's matched declarations names, found in the element's
// scopes as animations look them up, give every property their keyframes declare; each is counted
// as an animated property on the page of the element's document (the page's recorder keeps each
// once per load).
//
//   CountAnimatedPropertiesOfKeyframes(*element, matched_declarations);
//
// Note: this is the counting step of building an animation's keyframes; until style-driven
// animations run, resolution counts here what those animations would animate. Main thread only.

#ifndef ENGINE_CSS_RESOLVER_KEYFRAMES_USE_COUNTING_H_
#define ENGINE_CSS_RESOLVER_KEYFRAMES_USE_COUNTING_H_

#include <stdint.h>

#include <vector>

#include "engine/css/resolver/matched_declaration_list.h"

namespace engine {

class Element;
class StyleValue;

// The animation-name value that wins among `list`'s declarations (the last important one, else
// the last normal one), or null when none declares it.
const StyleValue* WinningAnimationNameValue(const MatchedDeclarationList& list);

// The distinct property ids (alias bit cleared, first-seen order) that the keyframes of the
// animations `names` names declare, as found for `element`; none for "none" or unknown names.
std::vector<uint32_t> PropertiesAnimatedByNames(const Element& element, const StyleValue& names);

// Counts the properties above on the page of the element's document; nothing while the document
// is shown in no frame.
void CountAnimatedPropertiesOfKeyframes(const Element& element, const MatchedDeclarationList& list);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_KEYFRAMES_USE_COUNTING_H_
