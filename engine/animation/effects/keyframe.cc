/*
 * Stores a keyframe's values in two property sets and a table of attribute texts, and translates
 * between them and animated property keys. Properties lists a key for each stated value, and
 * CreatePropertyKeyframe takes such a key and looks the value up in the store its kind selects, so
 * the two must agree on which kind lives where. The setters parse text into the property sets and
 * report whether it parsed and whether anything changed.
 */
#include "engine/animation/effects/keyframe.h"

#include "base/check/check.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"

namespace engine {
namespace {

// Cleared from an id before a removal, so that the property is looked up under the id without the
// bit; parsing receives the id as given.
constexpr int32_t kAliasBit = 0x200;
constexpr uint32_t kParsedBit = 1;
constexpr uint32_t kChangedBit = 1u << 8;

// Unpacks the word the property set's parse calls return: 0x101 means parsed and changed, 1 parsed
// with no change, 0 neither.
KeyframeValueResult ResultOf(uint32_t word) {
  return {(word & kParsedBit) != 0, (word & kChangedBit) != 0};
}

TimingFunctionRef ShareEasing(TimingFunction* easing) { return TimingFunctionRef::Share(easing); }

}  // namespace

// The ids are written as plain numbers, so this list has to follow any renumbering of the style
// property ids.
bool IsRefusedKeyframeProperty(int32_t id) {
  return (id >= 3 && id <= 14) || id == 42 || id == 128 || id == 303;
}

Keyframe::Keyframe() : easing_(TimingFunctionRef::Share(TimingFunction::SharedLinear())) {}

// Both sets exist from the start, if empty, because the accessors dereference them without a
// check.
StyleKeyframe::StyleKeyframe()
    : style_values_(MutablePropertySet::Create(0)),
      presentation_values_(MutablePropertySet::Create(0)) {}

void StyleKeyframe::Properties(AnimatedPropertyKeySet* out) const {
  const MutablePropertySet& values = style_values();
  for (uint32_t i = 0; i < values.count(); ++i) {
    const PropertySetEntry& entry = values.entry(i);
    // All custom properties share this one id and are told apart by the name kept in the value, so
    // the key is built from the name. An entry without a name is left out.
    if (entry.id() == kPropertyVariable) {
      if (const InternedString* name = CustomPropertyNameOf(entry.value)) {
        out->Add(AnimatedPropertyKey::ForCustomProperty(*name));
      }
    } else {
      out->Add(AnimatedPropertyKey::ForProperty(entry.id()));
    }
  }
  // A property stated both as a style value and as a presentation attribute yields two separate
  // keys.
  const MutablePropertySet& presentation = presentation_values();
  for (uint32_t i = 0; i < presentation.count(); ++i) {
    out->Add(AnimatedPropertyKey::ForPresentationAttribute(presentation.entry(i).id()));
  }
  attribute_texts_.ForEach(
      [out](const auto& bucket) { out->Add(AnimatedPropertyKey::ForAttribute(bucket.key)); });
}

// The clone shares the easing but gets its own copies of the property sets and texts, so changing
// its offset or values leaves the source alone. KeyframeModel::NormalizedKeyframes depends on this
// when it fills in offsets.
base::RefPtr<Keyframe> StyleKeyframe::Clone() const {
  auto clone = base::MakeRefCounted<StyleKeyframe>();
  clone->set_offset(offset());
  clone->set_composite(composite());
  clone->SetEasing(ShareEasing(easing()));
  clone->style_values_ = MutablePropertySet::CreateCopy(style_values());
  clone->presentation_values_ = MutablePropertySet::CreateCopy(presentation_values());
  attribute_texts_.ForEach(
      [&clone](const auto& bucket) { clone->SetAttributeText(bucket.key, bucket.value); });
  return clone;
}

// Expects a key that Properties reported for this keyframe. A missing style or presentation value
// fails a check, whereas a missing attribute text gives a default-constructed RefString.
base::RefPtr<PropertyKeyframe> StyleKeyframe::CreatePropertyKeyframe(
    const AnimatedPropertyKey& key) const {
  switch (key.kind) {
    case AnimatedPropertyKey::kStyleProperty:
    case AnimatedPropertyKey::kCustomProperty:
      return StylePropertyKeyframe::Create(offset(), ShareEasing(easing()), StyleValueFor(key),
                                           composite());
    case AnimatedPropertyKey::kPresentationAttribute: {
      int32_t index = presentation_values().FindIndex(key.property_id());
      KILN_CHECK(index >= 0, "a presentation value the keyframe does not state");
      return StylePropertyKeyframe::Create(offset(), ShareEasing(easing()),
                                           presentation_values().entry(index).value, composite());
    }
    default: {
      const auto* bucket = attribute_texts_.Find(key.attribute());
      return base::MakeRefCounted<AttributePropertyKeyframe>(
          offset(), ShareEasing(easing()), bucket != nullptr ? bucket->value : RefString(),
          composite());
    }
  }
}

const StyleValue* StyleKeyframe::StyleValueFor(const AnimatedPropertyKey& key) const {
  const MutablePropertySet& values = style_values();
  int32_t index = -1;
  if (key.kind == AnimatedPropertyKey::kCustomProperty) {
    // A search by id could not tell one custom property from another, so this one goes by name.
    index = values.FindCustomPropertyIndex(InternedString(RefString(key.name_record())));
  } else {
    index = values.FindIndex(key.kind == AnimatedPropertyKey::kStyleProperty ? key.property_id()
                                                                             : kPropertyVariable);
  }
  // Must come before the cast below, which would turn -1 into a huge index.
  KILN_CHECK(index >= 0, "a style value the keyframe does not state");
  return values.entry(static_cast<uint32_t>(index)).value;
}

KeyframeValueResult StyleKeyframe::SetStyleValueText(int32_t id, const RefString& text,
                                                     const StyleParserContext* context) {
  // Refusal is tested before anything else, so a refused id neither parses nor removes, even with
  // an empty text.
  if (IsRefusedKeyframeProperty(id)) return {true, false};
  if (text.IsEmpty()) return {true, style_values().RemoveProperty(id & ~kAliasBit, nullptr)};
  return ResultOf(style_values().ParseAndSetProperty(id, text, false, context));
}

KeyframeValueResult StyleKeyframe::SetCustomPropertyText(const InternedString& name,
                                                         const RefString& text,
                                                         const StyleParserContext* context,
                                                         const PropertyRegistry* registry) {
  MutablePropertySet& values = style_values();
  if (text.IsEmpty()) {
    int32_t index = values.FindCustomPropertyIndex(name);
    return {true, values.RemoveAt(index, nullptr)};
  }
  return ResultOf(values.ParseAndSetCustomProperty(name, text, false, context, registry));
}

// Works like SetStyleValueText but on the presentation set, so the same id can hold a different
// value in each.
KeyframeValueResult StyleKeyframe::SetPresentationValueText(int32_t id, const RefString& text,
                                                            const StyleParserContext* context) {
  if (IsRefusedKeyframeProperty(id)) return {true, false};
  MutablePropertySet& values = presentation_values();
  if (text.IsEmpty()) return {true, values.RemoveProperty(id & ~kAliasBit, nullptr)};
  return ResultOf(values.ParseAndSetProperty(id, text, false, context));
}

void StyleKeyframe::SetAttributeText(QualifiedName* name, const RefString& text) {
  auto [bucket, added] = attribute_texts_.Add(name, text);
  // Add leaves the text of a name that is already present, so it is replaced here.
  if (!added) bucket->value = text;
}

}  // namespace engine
