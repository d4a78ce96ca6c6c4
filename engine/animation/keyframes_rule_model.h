// BuildKeyframeModelFromRule: the keyframe model of a style-driven animation, made from the
// @keyframes rule its animation-name names. One keyframe per block (a block listing several keys
// gives a copy per key), sorted by offset, keyframes of equal offset merged (the later block's
// declarations winning) and empty keyframes added at 0 and 1 where the rule has none; an empty
// keyframe stands for the element's underlying value.
//
//   KeyframeModel* model = BuildKeyframeModelFromRule(
//       animating_element, element, parent_style, name, default_easing, index);
//
// The style-driven animation update calls it for every animation that starts or whose keyframes
// changed, once it has found the rule. The animation properties themselves and display never
// enter a keyframe; animation-timing-function inside a block sets that keyframe's easing. Every
// property a rule animates is counted on the page of the element's document. Main thread.

#ifndef ENGINE_ANIMATION_KEYFRAMES_RULE_MODEL_H_
#define ENGINE_ANIMATION_KEYFRAMES_RULE_MODEL_H_

#include <stddef.h>

#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/timing/timing_function.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

using runtime_base::ComputedStyle;

class Element;
class StyleRuleKeyframes;

// Feature counted when a model built at once for a later animation of an element has keyframes
// the model had to make up.
inline constexpr uint16_t kSyntheticStyleKeyframesFeature = 937;

// The model of the keyframes rule `name` as found for `animating_element` (or `element` when it
// is null); a rule that is not found gives the two empty keyframes. `parent_style` (may be null)
// is the parent element's computed style, read when a block declares its easing as inherit.
// `default_easing` eases every keyframe that declares none.
KeyframeModel* BuildKeyframeModelFromRule(const Element* animating_element, const Element& element,
                                          const ComputedStyle* parent_style,
                                          const InternedString& name,
                                          const TimingFunctionRef& default_easing,
                                          size_t animation_index);

// The same for a rule already at hand (null: no blocks); `document_element` is the element whose
// document's page counts the animated properties (may be null).
KeyframeModel* BuildKeyframeModelFromKeyframes(const StyleRuleKeyframes* rule,
                                               const Element* document_element,
                                               const ComputedStyle* parent_style,
                                               const TimingFunctionRef& default_easing,
                                               size_t animation_index);

}  // namespace engine

#endif  // ENGINE_ANIMATION_KEYFRAMES_RULE_MODEL_H_
