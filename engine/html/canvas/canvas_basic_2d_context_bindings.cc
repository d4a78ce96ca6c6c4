// The script interface of the 2D context: CanvasRenderingContext2D with canvas, fillStyle,
// fillRect and clearRect. Main thread only.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/html/canvas/canvas_basic_2d_context.h"
#include "engine/html/canvas/canvas_element.h"

namespace engine {
namespace {

// Both attributes use these flags; canvas is read-only because its entry has no setter, not
// because of a flag.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterface[] = "CanvasRenderingContext2D";

// The cast goes through WrappableObject because the context class has a second base,
// TaskTimeObserver; a cast straight from an untyped pointer would apply no base adjustment.
CanvasBasic2dContext* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<CanvasBasic2dContext*>(
      static_cast<WrappableObject*>(NativeOfWrapper(info.Holder())));
}

void CanvasGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CanvasElement* canvas = Holder(info)->host();
  if (canvas == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(canvas, info.Holder(), info.GetIsolate());
  // An empty wrapper means that wrapping failed, so the return value is left alone.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void FillStyleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder(info)->FillStyle());
}

void FillStyleSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A value that is not a string is ignored without an error, and the current colour stays.
  if (info.Length() < 1 || !info[0]->IsString()) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "fillStyle");
  RefString text = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (!errors.HadError()) Holder(info)->SetFillStyle(text);
}

// One body serves fillRect and clearRect; kFill selects the name used in error messages and the
// call made at the end.
template <bool kFill>
void RectMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface,
                           kFill ? "fillRect" : "clearRect");
  // Too few arguments throw before any conversion; arguments past the fourth are ignored.
  if (info.Length() < 4) {
    errors.ThrowTypeError(ArgumentCountMessage(4, info.Length()).c_str());
    return;
  }
  double n[4];
  for (int i = 0; i < 4; ++i) {
    n[i] = ToNumberFast(info.GetIsolate(), info[i], errors);
    // Converting an argument can run script and throw. Stopping at the first error leaves the
    // later arguments unconverted and draws nothing, so all four numbers are known before the
    // context is touched.
    if (errors.HadError()) return;
  }
  if (kFill) {
    Holder(info)->FillRect(n[0], n[1], n[2], n[3]);
  } else {
    Holder(info)->ClearRect(n[0], n[1], n[2], n[3]);
  }
}

// DefineAccessors reads this table once per template; a further attribute needs only a getter and
// a row here.
const MemberEntry kAccessors[] = {
    {"canvas", &CanvasGetter, nullptr, nullptr, nullptr, kReader},
    {"fillStyle", &FillStyleGetter, &FillStyleSetter, nullptr, nullptr, kReader},
};
const MethodEntry kMethods[] = {
    {"fillRect", &RectMethod<true>, 4, kMethod},
    {"clearRect", &RectMethod<false>, 4, kMethod},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterface, {}, 2);
  // Accessors and methods share this signature. It limits receivers to objects made from this
  // template, which Holder depends on because it casts without a check.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> ContextTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  // The address of the type record is the key for the template, so Install runs when no template
  // is found for this world.
  return FindOrCreateInterfaceTemplate(isolate, world, &CanvasBasic2dContext::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

const WrapperTypeRecord CanvasBasic2dContext::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ContextTemplate, nullptr, nullptr, nullptr, kInterface,
    kWrapperClassIdOther << 1};

}  // namespace engine
