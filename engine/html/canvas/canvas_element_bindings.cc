// The script interface of the canvas element: HTMLCanvasElement with width, height, getContext,
// toDataURL and toBlob.
// Main thread only.

#include <v8.h>

#include <optional>

#include "engine/bindings/callbacks/script_callback_function.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/hooks/user_callback_probe.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/canvas/canvas_blob_creator.h"
#include "engine/html/canvas/canvas_basic_2d_context.h"
#include "engine/html/canvas/canvas_element.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/fileapi/blob.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// Accessors and methods alike sit on the prototype and are installed for the main world as well as
// the others, so both masks must name both kinds of world or a member would be absent from one of
// them.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterface[] = "HTMLCanvasElement";

// toBlob's callback: the script's function, called with the blob or null; what it throws is
// reported, as for other callbacks the page registered.
class ScriptBlobCallback final : public BlobCallback {
 public:
  explicit ScriptBlobCallback(ScriptCallbackFunction* function) : function_(function) {}
  // The function is held by a raw pointer into the collected heap, so this trace is what keeps it
  // alive between the return of toBlob and the later task that calls it.
  void Trace(runtime_base::GcTracer* tracer) const override { tracer->TraceMember(function_); }
  void Invoke(Blob* blob) override {
    // Declared outside the lambda but filled inside it, because the context is known only there.
    // The scope therefore stays open through the script call and the microtask checkpoint, and
    // closes when Invoke returns.
    std::optional<ScopedUserCallback> callback;
    // Stays null when InvokeWith does not run the lambda, in which case the checkpoint below is
    // skipped.
    v8::Isolate* isolate = nullptr;
    function_->InvokeWith([&](v8::Local<v8::Context> context, v8::Local<v8::Value>* receiver,
                              v8::Local<v8::Value>* argv) {
      callback.emplace(ResolveScriptContextOwner(context), "toBlob", /*recurring=*/false);
      isolate = context->GetIsolate();
      *receiver = v8::Undefined(isolate);
      // A null blob reaches the script as JavaScript null, so the callback still gets its one
      // argument when there was nothing to export.
      argv[0] = blob != nullptr ? WrapNative(blob, context->Global(), isolate)
                                : v8::Local<v8::Value>(v8::Null(isolate));
      // The number of argv slots filled above; it must change together with them.
      return 1;
    });
    // The callback runs in a task of its own: the reactions it queued (a promise it resolved)
    // run before the next task.
    if (isolate != nullptr) PerformMicrotaskCheckpoint(isolate);
  }

 private:
  ScriptCallbackFunction* function_;
};

template <bool kWidth>
void DimensionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Without a canvas as holder no return value is set, so the script reads undefined.
  if (auto* canvas = HolderOf<CanvasElement>(info)) {
    info.GetReturnValue().Set(kWidth ? canvas->width() : canvas->height());
  }
}

template <bool kWidth>
void DimensionSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* canvas = HolderOf<CanvasElement>(info);
  if (canvas == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface,
                           kWidth ? "width" : "height");
  // The conversion may run script, such as a valueOf, and may throw. Out-of-range numbers wrap
  // modulo 2^32 instead of failing: -1 arrives as 4294967295.
  uint32_t value = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  // Leaving here matters even if the size would not have changed, since setting a size attribute
  // resets the bitmap. A failed conversion must leave the pixels alone.
  if (errors.HadError()) return;
  if (kWidth) {
    canvas->SetWidth(value);
  } else {
    canvas->SetHeight(value);
  }
}

// toBlob(BlobCallback callback, optional DOMString type = "image/png", optional any quality).
void ToBlobMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* canvas = HolderOf<CanvasElement>(info);
  if (canvas == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterface, "toBlob");
  // The callback is checked before the type is converted, so a bad first argument throws without
  // running a toString of the second. Null and undefined are refused too.
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    errors.ThrowTypeError("The first argument is not a function.");
    return;
  }
  // Stays null when the argument is omitted or undefined, which selects PNG. A JavaScript null is
  // converted instead, to the text "null", and that names no known type, so it ends as PNG as
  // well.
  RefString type;
  if (info.Length() > 1 && !info[1]->IsUndefined()) {
    type = ConvertToRefString(isolate, info[1], errors);
    if (errors.HadError()) return;
  }
  // A quality that is no number is the encoder's default.
  double quality = -1;
  // Nothing is coerced here: 0.5 is passed on, while the string "0.5" leaves the -1 in place.
  if (info.Length() > 2 && info[2]->IsNumber()) quality = info[2].As<v8::Number>()->Value();
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  auto* callback =
      MakeGarbageCollected<ScriptBlobCallback>(ScriptCallbackFunction::Create(state, info[0]));
  // The origin check happens inside ToBlob, which reports through errors; toDataURL has to make
  // its own check because ToDataUrl takes no error state.
  canvas->ToBlob(callback, type, quality, &errors);
}

// getContext(DOMString contextId, optional any options): the context, or null.
void GetContextMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* canvas = HolderOf<CanvasElement>(info);
  if (canvas == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterface, "getContext");
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, info.Length()).c_str());
    return;
  }
  RefString id = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  CanvasContextCreationAttributes attributes;
  // Options that are not an object, such as null or a number, are ignored and the default
  // attributes stand.
  if (info.Length() > 1 && info[1]->IsObject()) {
    v8::Local<v8::Value> alpha;
    if (info[1]
            .As<v8::Object>()
            ->Get(isolate->GetCurrentContext(), v8::String::NewFromUtf8Literal(isolate, "alpha"))
            .ToLocal(&alpha) &&
        !alpha->IsUndefined()) {
      // Follows JavaScript truthiness: 0, null and "" all give false, whereas an undefined alpha
      // never gets here and keeps the default.
      attributes.alpha = alpha->BooleanValue(isolate);
    }
  }
  CanvasContext* context = canvas->GetContext(id, attributes);
  // An unknown id, or a kind other than the existing context's, is an ordinary null result for the
  // script and not an exception.
  if (context == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(context, info.Holder(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// toDataURL(optional DOMString type = "image/png", optional any quality).
void ToDataUrlMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* canvas = HolderOf<CanvasElement>(info);
  if (canvas == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterface, "toDataURL");
  // Must come before any pixels are read. It also precedes the argument conversion, so a tainted
  // canvas throws without running the type's toString.
  if (!canvas->IsOriginClean()) {
    errors.ThrowSecurityError("This canvas holds pixels from another origin, so it cannot be read out.", "");
    return;
  }
  RefString type;
  if (info.Length() > 0 && !info[0]->IsUndefined()) {
    type = ConvertToRefString(isolate, info[0], errors);
    if (errors.HadError()) return;
  }
  double quality = -1;
  if (info.Length() > 1 && info[1]->IsNumber()) quality = info[1].As<v8::Number>()->Value();
  // A canvas that cannot be painted yields "data:," here and no exception.
  SetReturnString(info.GetReturnValue(), canvas->ToDataUrl(type, quality, kCanvasFrontBuffer));
}

const MemberEntry kAccessors[] = {
    {"width", &DimensionGetter<true>, &DimensionSetter<true>, nullptr, nullptr, kReader},
    {"height", &DimensionGetter<false>, &DimensionSetter<false>, nullptr, nullptr, kReader},
};
// The number in each entry equals the count of required arguments: toBlob and getContext need one,
// toDataURL none. Keep it in step with the argument checks in the methods.
const MethodEntry kMethods[] = {
    {"toBlob", &ToBlobMethod, 1, kMethod},
    {"getContext", &GetContextMethod, 1, kMethod},
    {"toDataURL", &ToDataUrlMethod, 0, kMethod},
};

void InstallCanvas(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kAccessors,
                                              std::size(kAccessors), kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> CanvasTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  // The address of the type record identifies the interface, and InstallCanvas fills in the
  // template when one has to be created for this world.
  return FindOrCreateInterfaceTemplate(isolate, world, &CanvasElement::kWrapperTypeRecord,
                                       &InstallCanvas);
}

// A canvas's wrapper keeps its context's wrapper (and what scripts hung on it) alive.
void TraceCanvasWrappers(void* visitor, const WrappableObject* object) {
  // The node's own edges are still needed; the context's edge is added to them and does not
  // replace them.
  TraceNodeWrappersOf(visitor, object);
  // The casts go down through Node step by step because CanvasElement has several bases and the
  // pointer may need adjusting. The visitor arrives as void*, so it must really be a
  // WrapperEdgeVisitor.
  static_cast<const CanvasElement*>(static_cast<const Node*>(object))
      ->TraceWrapperMembers(static_cast<WrapperEdgeVisitor*>(visitor));
}

}  // namespace

// The fields are positional, so their order must match WrapperTypeRecord. The last one links to
// the HtmlElement record as the parent interface.
const WrapperTypeRecord CanvasElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &CanvasTemplate,
                                                             nullptr,
                                                             &TraceCanvasWrappers,
                                                             nullptr,
                                                             "HTMLCanvasElement",
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
