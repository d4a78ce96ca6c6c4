// Keyframes given from script: a list of keyframe objects ([{opacity: 0}, {opacity: 1, offset:
// 0.8}]) or one property-indexed object ({opacity: [0, 1], easing: 'ease-in'}), turned into style
// keyframes and a keyframe model for a target element, with the checks of keyframe processing
// (offsets in [0, 1] and in order, no lists in the list form, easings that parse) and the
// resolution of member names to style properties, custom properties, presentation attributes and
// attributes.
//
//   BindingErrorState errors(isolate, kOperationContext, "Element", "animate");
//   KeyframeModel* model = ConvertKeyframesInput(element, value, state, &errors);
//   if (model == nullptr && errors.HadError()) return;   // null without error: no keyframes
//
// A style value that does not parse is no error: the keyframe keeps no value for the property
// and the document's console gets a warning. Main thread.

#ifndef ENGINE_ANIMATION_KEYFRAME_INPUT_H_
#define ENGINE_ANIMATION_KEYFRAME_INPUT_H_

#include <v8.h>

#include <optional>
#include <vector>

#include "engine/animation/effects/keyframe.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Element;
class ExecutionContext;
class ScriptContextState;

// Reads a script iterator object: each Next gives the following value until the iterator is
// done or fails (failures are reported and end the reading).
class ScriptIterator {
 public:
  ScriptIterator(v8::Isolate* isolate, v8::Local<v8::Object> iterator);
  // True while a value was produced (current_value).
  bool Next(v8::Local<v8::Context> context, BindingErrorState* errors);
  v8::Local<v8::Value> current_value() const { return value_; }
  bool done() const { return done_; }

 private:
  v8::Isolate* isolate_;
  v8::Local<v8::Object> iterator_;
  v8::Local<v8::String> next_key_;
  v8::Local<v8::String> done_key_;
  v8::Local<v8::String> value_key_;
  bool done_ = false;
  v8::Local<v8::Value> value_;
};

// The style property a keyframe member names (camel-cased script names; 2 for a custom property
// name, 0 for none).
int32_t PropertyIdFromKeyframeName(const RefString& name);
// The style property a member names as a presentation attribute of `element`, or 0.
int32_t PropertyIdFromPresentationAttributeName(const RefString& name, const Element& element);
// The animatable attribute of `element` a member names, or null.
QualifiedName* AnimatableAttributeFromKeyframeName(const RefString& name, const Element& element);

// An offset member: absent (no value), null, or a number.
struct KeyframeOffsetValue {
  bool has_value = false;
  bool is_null = false;
  double number = 0;
};
KeyframeOffsetValue ReadDoubleOrNull(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                                     const char* name);
// NaN, outside [0, 1] and smaller than `previous` are type errors, tested in that order.
bool CheckKeyframeOffset(double offset, double previous, BindingErrorState* errors);

// Stores `value` for the member `name` on `keyframe`: as a style or custom property, a
// presentation attribute or an attribute of `element`; names that resolve to nothing are ignored.
void SetKeyframeProperty(Element& element, StyleKeyframe& keyframe, const RefString& name,
                         const RefString& value, ExecutionContext* context);

// Null (no error) for null or undefined input or without an element; null with the error
// reported for refused input.
KeyframeModel* ConvertKeyframesInput(Element* element, v8::Local<v8::Value> input,
                                     ScriptContextState* state, BindingErrorState* errors);
bool ReadKeyframeSequence(ScriptIterator* iterator, v8::Local<v8::Context> context,
                          BindingErrorState* errors, std::vector<v8::Local<v8::Object>>* out);
KeyframeModel* ConvertKeyframeList(Element& element,
                                   const std::vector<v8::Local<v8::Object>>& dictionaries,
                                   v8::Local<v8::Context> context, BindingErrorState* errors);
KeyframeModel* ConvertPropertyIndexedKeyframes(Element& element, v8::Local<v8::Object> dictionary,
                                               v8::Local<v8::Context> context,
                                               BindingErrorState* errors);
// The texts of a member: the items of a list, else the single value.
bool ReadPropertyValues(v8::Local<v8::Context> context, v8::Local<v8::Object> dictionary,
                        v8::Local<v8::String> name, BindingErrorState* errors,
                        std::vector<RefString>* out);
// The model of `keyframes`, refusing neutral and additive keyframes of style properties unless
// additive animation is switched on (code 7).
KeyframeModel* BuildValidatedKeyframeModel(KeyframeVector keyframes, BindingErrorState* errors);

// Additive animation (neutral keyframes and composite add given from script); off by default.
void SetAdditiveKeyframesEnabled(bool enabled);

}  // namespace engine

#endif  // ENGINE_ANIMATION_KEYFRAME_INPUT_H_
