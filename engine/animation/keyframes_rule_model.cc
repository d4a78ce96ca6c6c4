/*
 * Turns a keyframes rule into a list of style keyframes with strictly rising offsets from 0 to 1
 * and makes a keyframe model of it. BuildKeyframeModelFromRule looks the rule up and hands it, or
 * null, to BuildKeyframeModelFromKeyframes, which does the rest in a fixed order: collect the
 * blocks, count the properties, sort, fold equal offsets, fill the two ends. Folding compares
 * neighbours and so needs the sorted list, and filling looks only at the first and last keyframe.
 */
#include "engine/animation/keyframes_rule_model.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "engine/animation/timing/style_timing_lists.h"
#include "engine/animation/timing/timing_function_conversion.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/document_resolution_state.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"

namespace engine {
namespace {

// The low ten bits of an entry's metadata hold the property id, so metadata 0x1405 gives id 5; the
// bits above must be masked off before the id is compared.
constexpr uint32_t kPropertyIdMask = 0x3FF;

// A block's animation-timing-function: inherit takes the parent style's first animation easing
// (ease when the parent has no animation lists); a list its first item; anything else ease.
TimingFunctionRef BlockEasing(const StyleValue* value, const ComputedStyle* parent_style) {
  if (value != nullptr && value->IsA(StyleValueClass::kInherit)) {
    // A missing parent style, missing animation lists or an empty easing list all fall through to
    // the preset at the end.
    if (parent_style != nullptr && parent_style->extra().animations &&
        !parent_style->extra().animations->timing_functions.empty()) {
      return TimingFunctionFromStyle(parent_style->extra().animations->timing_functions.front());
    }
  } else if (value != nullptr && value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    // A keyframe has a single easing, so only the first item counts: "ease-in, linear" gives
    // ease-in. An empty list or a null first item falls through to the preset.
    if (list.size() > 0 && list.item(0) != nullptr) {
      return ConvertTimingFunction(*list.item(0), /*allow_middle_position=*/false);
    }
  }
  return TimingFunctionRef::Share(GetPresetCubicBezier(0));
}

// The cast is unchecked. It holds because every keyframe this code puts in the list is made as a
// StyleKeyframe or cloned from one.
StyleKeyframe& AsStyleKeyframe(const base::RefPtr<Keyframe>& keyframe) {
  return static_cast<StyleKeyframe&>(*keyframe);
}

base::RefPtr<Keyframe> EmptyKeyframe(double offset, const TimingFunctionRef& easing) {
  auto keyframe = base::MakeRefCounted<StyleKeyframe>();
  keyframe->set_offset(offset);
  keyframe->SetEasing(easing);
  return keyframe;
}

// Copies every declaration of `from` into `into`, replacing what `into` says of the same
// property (custom properties matched by name).
void MergeInto(const StyleKeyframe& from, StyleKeyframe& into) {
  const MutablePropertySet& source = from.style_values();
  MutablePropertySet& target = into.style_values();
  for (uint32_t i = 0; i < source.count(); ++i) {
    const PropertySetEntry& entry = source.entry(i);
    // All custom properties share one id, so the name is needed to tell them apart; by id alone,
    // one custom property would replace another.
    const InternedString* name =
        entry.id() == kPropertyVariable ? CustomPropertyNameOf(entry.value) : nullptr;
    (void)target.SetEntry(entry, target.FindEntry(entry.id(), name));
  }
}

}  // namespace

KeyframeModel* BuildKeyframeModelFromKeyframes(const StyleRuleKeyframes* rule,
                                               const Element* document_element,
                                               const ComputedStyle* parent_style,
                                               const TimingFunctionRef& default_easing,
                                               size_t animation_index) {
  KeyframeVector keyframes;
  // A set, so a property declared in several blocks of the rule is counted once per built model.
  std::unordered_set<int32_t> animated;
  if (rule != nullptr) {
    for (StyleRule* block : rule->keyframes()) {
      if (block == nullptr || block->type() != kRuleTypeKeyframe) continue;
      const auto* keyframe_rule = static_cast<const StyleRuleKeyframe*>(block);
      // Keys are fractions from 0 to 1; anything else (a NaN would upset the sort) is skipped.
      std::vector<double> keys;
      for (double key : keyframe_rule->keys()) {
        if (key >= 0 && key <= 1) keys.push_back(key);
      }
      // A block without a usable key adds neither a keyframe nor counted properties, and keys[0]
      // below is sure to exist.
      if (keys.empty()) continue;
      auto keyframe = base::MakeRefCounted<StyleKeyframe>();
      keyframe->set_offset(keys[0]);
      keyframe->SetEasing(default_easing);
      if (const PropertySet* set = keyframe_rule->properties()) {
        for (uint32_t i = 0; i < set->size(); ++i) {
          PropertySetEntry declaration = set->EntryAt(i);
          int32_t id = static_cast<int32_t>(declaration.metadata & kPropertyIdMask);
          // The id is recorded before the cases below are told apart, so the set also holds ids
          // that put no value into the keyframe.
          animated.insert(id);
          if (id == kPropertyAnimationTimingFunction) {
            keyframe->SetEasing(BlockEasing(declaration.value, parent_style));
          } else if (!IsRefusedKeyframeProperty(id)) {
            keyframe->style_values().SetExpandingShorthand(id, declaration.value, false);
          }
        }
      }
      keyframes.push_back(keyframe);
      // The copies are made after all declarations are in, so they differ only in offset. Each key
      // needs its own object because the offset is stored on the keyframe: keys 0 and 0.5 give two
      // keyframes.
      for (size_t k = 1; k < keys.size(); ++k) {
        base::RefPtr<Keyframe> copy = keyframe->Clone();
        copy->set_offset(keys[k]);
        keyframes.push_back(std::move(copy));
      }
    }
  }

  Document* document = document_element != nullptr ? document_element->document() : nullptr;
  for (int32_t id : animated) {
    // The page count needs a document; the sample on the next line is added without one too.
    if (document != nullptr) document->CountAnimatedPropertyUseOnPage(static_cast<uint32_t>(id));
    DomServices::Current().frame->AddAnimatedPropertySample(static_cast<uint32_t>(id));
  }

  // The sort must be stable: blocks of equal offset have to stay in rule order, or the fold below
  // would let an earlier block's declarations win.
  std::stable_sort(keyframes.begin(), keyframes.end(),
                   [](const base::RefPtr<Keyframe>& a, const base::RefPtr<Keyframe>& b) {
                     return a->offset() < b->offset();
                   });
  // Keyframes of one offset fold into the first of them, later declarations winning.
  if (!keyframes.empty()) {
    // j is the last keyframe kept and i the one being read. Offsets 0, 0.5, 0.5, 1 keep 0 and the
    // first 0.5, merge the second into it, then move 1 from index 3 to index 2, and the resize
    // leaves three.
    size_t j = 0;
    for (size_t i = 1; i < keyframes.size(); ++i) {
      if (keyframes[i]->offset() == keyframes[j]->offset()) {
        // Only declarations are merged; the kept keyframe retains its own easing.
        MergeInto(AsStyleKeyframe(keyframes[i]), AsStyleKeyframe(keyframes[j]));
      } else {
        ++j;
        if (j != i) keyframes[j] = std::move(keyframes[i]);
      }
    }
    keyframes.resize(j + 1);
  }
  // The empty test guards front(), and after this insertion back() below is valid as well. A rule
  // with only 0.5 becomes 0, 0.5, 1; no keyframes at all become 0 and 1.
  if (keyframes.empty() || keyframes.front()->offset() != 0) {
    keyframes.insert(keyframes.begin(), EmptyKeyframe(0, default_easing));
  }
  if (keyframes.back()->offset() != 1) keyframes.push_back(EmptyKeyframe(1, default_easing));

  // Read in a statement of its own because the next one moves the list away. The model takes the
  // first keyframe's easing, which is default_easing when that keyframe was added here.
  TimingFunctionRef model_easing = keyframes.front()->easing_ref();
  KeyframeModel* model = KeyframeModel::Create(std::move(keyframes), std::move(model_easing));
  // For index 0 the groups are not built here, so nothing is counted either.
  if (animation_index != 0) {
    model->BuildGroups();
    if (model->has_synthetic_keyframes() && document != nullptr) {
      document->CountFeatureUse(kSyntheticStyleKeyframesFeature);
    }
  }
  return model;
}

KeyframeModel* BuildKeyframeModelFromRule(const Element* animating_element, const Element& element,
                                          const ComputedStyle* parent_style,
                                          const InternedString& name,
                                          const TimingFunctionRef& default_easing,
                                          size_t animation_index) {
  // The chosen element serves both for finding the rule and, further down, for the document that
  // counts the properties.
  const Element& lookup = animating_element != nullptr ? *animating_element : element;
  const StyleRuleKeyframes* rule = nullptr;
  if (Document* document = lookup.document()) {
    StyleRule* found = LookupKeyframesRule(DocumentResolutionState::Of(*document), lookup, name);
    // The type test makes the cast below valid; a rule of another type is treated like one not
    // found and leaves `rule` null.
    if (found != nullptr && found->type() == kRuleTypeKeyframes) {
      rule = static_cast<const StyleRuleKeyframes*>(found);
    }
  }
  return BuildKeyframeModelFromKeyframes(rule, &lookup, parent_style, default_easing,
                                         animation_index);
}

}  // namespace engine
