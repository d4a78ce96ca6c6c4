// The script interface of keyframe effects (KeyframeEffect: new KeyframeEffect(target, keyframes,
// options) and its target) and Element.animate(keyframes, options), which makes a keyframe
// effect for the element, plays it in a new animation on the document's timeline and returns
// the animation.

#include <v8.h>

#include "engine/animation/animation.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr char kInterfaceName[] = "KeyframeEffect";

KeyframeEffect* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<KeyframeEffect*>(NativeOfWrapper(info.Holder()));
}

void Constructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kInterfaceName, nullptr);
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  if (info.Length() < 2) {
    errors.ThrowTypeError("A keyframe effect needs a target and keyframes.");
    return;
  }
  Element* target = nullptr;
  if (!info[0]->IsNull()) {
    if (!EngineInstanceData::From(isolate)->HasInstance(&Element::kWrapperTypeRecord, info[0])) {
      errors.ThrowTypeError(ArgumentTypeMessage(1, "Element").c_str());
      return;
    }
    target = static_cast<Element*>(NativeOfWrapper(info[0].As<v8::Object>()));
  }
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  KeyframeEffect* effect =
      info.Length() >= 3 ? KeyframeEffect::Construct(state, target, info[1], info[2], &errors)
                         : KeyframeEffect::ConstructWithoutOptions(state, target, info[1], &errors);
  if (effect == nullptr || errors.HadError()) return;
  info.GetReturnValue().Set(WrapNative(effect, isolate->GetCurrentContext()->Global(), isolate));
}

void TargetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Element* target = Holder(info)->EffectTarget();
  if (target == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(WrapNative(target, info.Holder(), info.GetIsolate()));
}

const MemberEntry kAccessors[] = {
    {"target", &TargetGetter, nullptr, nullptr, nullptr, kReader},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, {}, 2);
  t->SetCallHandler(&Constructor);
  t->SetLength(2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> KeyframeEffectTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &KeyframeEffect::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

const WrapperTypeRecord KeyframeEffect::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &KeyframeEffectTemplate,  nullptr, nullptr, nullptr,
    kInterfaceName,         kWrapperClassIdOther << 1};

void AnimateElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Element", "animate");
  auto* element = static_cast<Element*>(NativeOfWrapper(info.Holder()));
  Document* document = element != nullptr ? element->document() : nullptr;
  if (document == nullptr) {
    errors.ThrowTypeError("The element has no document to animate in.");
    return;
  }
  if (info.Length() < 1) {
    errors.ThrowTypeError("Animating an element needs keyframes.");
    return;
  }
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  v8::Local<v8::Value> options = info.Length() >= 2 ? info[1] : v8::Local<v8::Value>();
  KeyframeEffect* effect = KeyframeEffect::Construct(state, element, info[0], options, &errors);
  if (effect == nullptr || errors.HadError()) return;
  Animation* animation = Animation::CreateOnTimeline(effect, DocumentTimeline::Of(*document));
  if (animation == nullptr) return;
  animation->Play(&errors);
  if (errors.HadError()) return;
  info.GetReturnValue().Set(WrapNative(animation, info.Holder(), isolate));
}

}  // namespace engine
