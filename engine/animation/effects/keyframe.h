// Keyframes and property keyframes. A keyframe states values for several properties at one
// offset; a property keyframe states the value of one property at one offset and is what a
// keyframe model groups and pairs (keyframe_model.h). StyleKeyframe, made from script or from a
// keyframes rule, keeps style property values, presentation-attribute values and attribute texts;
// it splits into StylePropertyKeyframe (style values) and AttributePropertyKeyframe (texts).
//
//   auto keyframe = base::MakeRefCounted<StyleKeyframe>();
//   keyframe->set_offset(0.5);
//   keyframe->SetStyleValueText(kPropertyOpacity, text, context);     // {parsed, changed}
//   base::RefPtr<PropertyKeyframe> opacity =
//       keyframe->CreatePropertyKeyframe(AnimatedPropertyKey::ForProperty(kPropertyOpacity));
//
// Offsets are NaN until given. A neutral property keyframe has no value: it stands for the
// underlying value and composites with add. Reference counted; main thread.

#ifndef ENGINE_ANIMATION_EFFECTS_KEYFRAME_H_
#define ENGINE_ANIMATION_EFFECTS_KEYFRAME_H_

#include <stdint.h>

#include <limits>

#include "base/memory/ref_counted_object.h"
#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/animation/interpolation/property_keyframe.h"
#include "engine/animation/timing/timing_function.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/open_hash_table.h"

namespace engine {

class MutablePropertySet;
class PropertyRegistry;
class StyleParserContext;
class StyleValue;

class Keyframe : public base::RefCountedObject {
 public:
  double offset() const { return offset_; }
  void set_offset(double offset) { offset_ = offset; }
  int32_t composite() const { return composite_; }
  void set_composite(int32_t composite) { composite_ = composite; }
  TimingFunction* easing() const { return easing_.get(); }
  const TimingFunctionRef& easing_ref() const { return easing_; }
  // Replaces the easing (the new reference is moved in, the old one released).
  void SetEasing(TimingFunctionRef easing) { easing_ = std::move(easing); }

  // Adds the key of every property the keyframe states to `out`.
  virtual void Properties(AnimatedPropertyKeySet* out) const = 0;
  virtual base::RefPtr<Keyframe> Clone() const = 0;
  virtual base::RefPtr<PropertyKeyframe> CreatePropertyKeyframe(
      const AnimatedPropertyKey& key) const = 0;

 protected:
  Keyframe();

 private:
  double offset_ = std::numeric_limits<double>::quiet_NaN();
  int32_t composite_ = kCompositeReplace;
  TimingFunctionRef easing_;
};

// The attribute texts of a style keyframe: qualified names (held) to texts.
struct QualifiedNameKeyTraits {
  using Key = QualifiedName*;
  static inline Key const kEmpty = nullptr;
  static inline Key const kDeleted = reinterpret_cast<Key>(~uintptr_t{0});
  static uint32_t Hash(Key key) { return HashInt64(reinterpret_cast<uint64_t>(key)); }
  static bool Equal(Key stored, Key key) { return stored == key; }
  static void Acquire(Key key) { QualifiedName::AddReference(key); }
  static void Release(Key key) { QualifiedName::Release(key); }
};
using AttributeTextTable = OpenHashTable<QualifiedNameKeyTraits, RefString>;

// What setting a value from text did.
struct KeyframeValueResult {
  bool parsed = false;
  bool changed = false;
};

// Style property ids that keyframes never take (the animation properties themselves and the
// others the property table marks so).
bool IsRefusedKeyframeProperty(int32_t id);

class StyleKeyframe final : public Keyframe {
 public:
  StyleKeyframe();

  MutablePropertySet& style_values() const { return *style_values_.Get(); }
  MutablePropertySet& presentation_values() const { return *presentation_values_.Get(); }
  const AttributeTextTable& attribute_texts() const { return attribute_texts_; }

  void Properties(AnimatedPropertyKeySet* out) const override;
  base::RefPtr<Keyframe> Clone() const override;
  base::RefPtr<PropertyKeyframe> CreatePropertyKeyframe(
      const AnimatedPropertyKey& key) const override;
  // The style value of a key the keyframe states (a missing key is a broken invariant).
  const StyleValue* StyleValueFor(const AnimatedPropertyKey& key) const;

  // Refused ids report parsed without change; an empty text removes the property.
  KeyframeValueResult SetStyleValueText(int32_t id, const RefString& text,
                                        const StyleParserContext* context);
  KeyframeValueResult SetCustomPropertyText(const InternedString& name, const RefString& text,
                                            const StyleParserContext* context,
                                            const PropertyRegistry* registry);
  KeyframeValueResult SetPresentationValueText(int32_t id, const RefString& text,
                                               const StyleParserContext* context);
  // Stores or replaces the text under `name`.
  void SetAttributeText(QualifiedName* name, const RefString& text);

 private:
  GcRootHandle<MutablePropertySet> style_values_;
  GcRootHandle<MutablePropertySet> presentation_values_;
  AttributeTextTable attribute_texts_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_KEYFRAME_H_
