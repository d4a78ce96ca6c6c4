// The script interface of font faces: new FontFace(family, source, descriptors) with a source
// text, an ArrayBuffer or a view of one, the family, status and loaded members, and load().

#include <v8.h>

#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/css/cssom/font_face.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

// Connects scripts to FontFace objects. The constructor turns script arguments into a face and
// returns its wrapper, and the getters and load() read the face back out of that wrapper. The
// loaded promise is made on first request, and it and its resolver are kept on the wrapper under
// two private keys. A settlement object handed to the face later finds the resolver through the
// wrapper and settles it. Both entries must be stored before the settlement is added, because a
// face whose load has ended settles it during that very call.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr char kInterfaceName[] = "FontFace";

// Private::ForApi gives the same symbol for the same name across the isolate, so LoadedGetter,
// which stores the resolver, and Settle, which takes it out, meet on one key.
v8::Local<v8::Private> ResolverKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, MemberName(isolate, "FontFace#loadedResolver"));
}
v8::Local<v8::Private> PromiseKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, MemberName(isolate, "FontFace#loaded"));
}

// The loaded promise of a face in one context, made on that context's first request for it. The
// promise and its resolver are kept on the face's wrapper in the context's world (so the script
// engine owns them, and they go with it); this object only knows the context and whether it has
// settled.
class ScriptLoadedSettlement final : public FontFaceLoadedSettlement {
 public:
  explicit ScriptLoadedSettlement(ScriptContextState* state) : state_(state) {}
  bool IsPending() const override { return pending_; }
  bool IsLive() const override { return state_->IsUsable(); }
  void Resolve(FontFace* face) override { Settle(face, face, true); }
  // Reject is not passed a face, so it uses the one given through set_face; while that is null,
  // Settle returns early and the promise stays pending.
  void Reject(DomException* error) override { Settle(face_, error, false); }
  void set_face(FontFace* face) { face_ = face; }
  void Trace(GcTracer* tracer) const override { tracer->TraceMember(face_); }

 private:
  // Wraps the face to reach the object that carries the resolver in this context's world, takes
  // the resolver out, then settles it with the wrapped value: the face itself on success, the
  // exception on failure.
  void Settle(FontFace* face, WrappableObject* value, bool resolve) {
    // Settled from the face's fetch completion too, where no handle scope is open: the scope
    // comes before the first handle.
    v8::Isolate* isolate = state_->isolate();
    v8::HandleScope handles(isolate);
    if (!pending_ || face == nullptr || state_->GetContext().IsEmpty()) return;
    // Cleared before any promise work, since resolving with an object looks up its "then" property
    // and can run script; a nested call stops at the check above.
    pending_ = false;
    v8::Local<v8::Context> context = state_->GetContext();
    // A posted task or fetch completion may arrive with no context entered, so the right one is
    // entered for the wrapping and settling below.
    v8::Context::Scope in_context(context);
    v8::Local<v8::Value> face_wrapper = WrapNative(face, context->Global(), isolate);
    if (face_wrapper.IsEmpty() || !face_wrapper->IsObject()) return;
    v8::Local<v8::Object> holder = face_wrapper.As<v8::Object>();
    v8::Local<v8::Value> resolver;
    if (!holder->GetPrivate(context, ResolverKey(isolate)).ToLocal(&resolver) ||
        !resolver->IsObject()) {
      return;
    }
    (void)holder->DeletePrivate(context, ResolverKey(isolate));
    v8::Local<v8::Value> settled = WrapNative(value, context->Global(), isolate);
    if (settled.IsEmpty()) return;
    auto* promise_resolver = v8::Promise::Resolver::Cast(*resolver);
    v8::Maybe<bool> done = resolve ? promise_resolver->Resolve(context, settled)
                                   : promise_resolver->Reject(context, settled);
    (void)done;
    // Settling only queues the promise's reactions, so their run has to be arranged here for calls
    // that do not come from script.
    RunReactionsAfterCurrentTask(state_.get(), base::GetCurrentTaskRunner());
  }

  PlainRefPointer<ScriptContextState> state_;
  FontFace* face_ = nullptr;
  bool pending_ = true;
};

// The cast is unchecked, so the receiver must be a FontFace wrapper; the signature that Install
// passes with the accessors and methods lets V8 hold calls to such receivers.
FontFace* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<FontFace*>(NativeOfWrapper(info.Holder()));
}

// The descriptors dictionary: each member given (and not undefined) as a string.
bool ReadDescriptors(v8::Isolate* isolate, v8::Local<v8::Value> value,
                     FontFaceDescriptors* descriptors, BindingErrorState& errors) {
  // An omitted third argument reads as undefined, so new FontFace(family, source) ends here with
  // every descriptor string still null.
  if (value->IsUndefined() || value->IsNull()) return true;
  if (!value->IsObject()) {
    errors.ThrowTypeError("The descriptors must be an object.");
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // In the dictionary's member order (alphabetical), as scripts see the getters run.
  const std::pair<const char*, RefString FontFaceDescriptors::*> kMembers[] = {
      {"display", &FontFaceDescriptors::display},
      {"featureSettings", &FontFaceDescriptors::feature_settings},
      {"stretch", &FontFaceDescriptors::stretch},
      {"style", &FontFaceDescriptors::style},
      {"unicodeRange", &FontFaceDescriptors::unicode_range},
      {"variant", &FontFaceDescriptors::variant},
      {"weight", &FontFaceDescriptors::weight},
  };
  for (const auto& [name, member] : kMembers) {
    v8::Local<v8::Value> item;
    // A getter on the object may throw; the exception is then already pending, so false is
    // returned without raising another.
    if (!object->Get(context, MemberName(isolate, name)).ToLocal(&item)) return false;
    if (item->IsUndefined()) continue;
    // For {weight: 700}, the "weight" entry reads 700 and stores the string "700" in
    // descriptors->weight; the members not given stay null.
    descriptors->*member = ConvertToRefString(isolate, item, errors);
    if (errors.HadError()) return false;
  }
  return true;
}

void Constructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kInterfaceName, nullptr);
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  if (info.Length() < 2) {
    errors.ThrowTypeError(ArgumentCountMessage(2, info.Length()).c_str());
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  ExecutionContext* execution_context = ResolveScriptContextOwner(context);
  RefString family = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  FontFaceDescriptors descriptors;
  // Getters run here may detach or resize the source buffer, so its store, offset and length are
  // read only afterwards and reflect what that script left behind.
  if (!ReadDescriptors(isolate, info[2], &descriptors, errors)) return;
  FontFace* face = nullptr;
  v8::Local<v8::Value> source = info[1];
  if (source->IsArrayBuffer() || source->IsArrayBufferView()) {
    // The bytes are copied before anything else runs script.
    std::shared_ptr<v8::BackingStore> store;
    size_t offset = 0, length = 0;
    if (source->IsArrayBuffer()) {
      store = source.As<v8::ArrayBuffer>()->GetBackingStore();
      length = store->ByteLength();
    } else {
      v8::Local<v8::ArrayBufferView> view = source.As<v8::ArrayBufferView>();
      store = view->Buffer()->GetBackingStore();
      // A view exposes only part of its buffer: new Uint8Array(buffer, 4, 8) gives offset 4 and
      // length 8, so bytes 4 to 11 are used.
      offset = view->ByteOffset();
      length = view->ByteLength();
    }
    const auto* bytes = static_cast<const uint8_t*>(store->Data());
    // The store may have no data pointer, as with an empty buffer; null and length 0 are then
    // passed, with no offset added to null.
    face = FontFace::CreateFromBinaryData(execution_context, family,
                                          bytes != nullptr ? bytes + offset : nullptr,
                                          bytes != nullptr ? length : 0, descriptors);
  } else {
    RefString text = ConvertToRefString(isolate, source, errors);
    if (errors.HadError()) return;
    face = FontFace::CreateFromSourceText(execution_context, family, text, descriptors);
  }
  info.GetReturnValue().Set(WrapNative(face, context->Global(), isolate));
}

void FamilyGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(Holder(info)->family())));
}

void StatusGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Indexed by FontFaceLoadStatus, so the order must follow its values 0 to 3: kLoaded is 2 and
  // gives "loaded". A new status needs a name here.
  static const char* const kNames[] = {"unloaded", "loading", "loaded", "error"};
  info.GetReturnValue().Set(MemberName(info.GetIsolate(), kNames[Holder(info)->status()]));
}

void LoadedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  v8::Local<v8::Value> promise;
  // Repeated reads return the same promise object, even after it has settled. Each world has its
  // own wrapper and so its own promise.
  if (holder->GetPrivate(context, PromiseKey(isolate)).ToLocal(&promise) && promise->IsPromise()) {
    info.GetReturnValue().Set(promise);
    return;
  }
  FontFace* face = Holder(info);
  ScriptContextState* state = ScriptContextState::FromContext(context);
  v8::Local<v8::Promise::Resolver> resolver;
  if (state == nullptr || !v8::Promise::Resolver::New(context).ToLocal(&resolver)) return;
  if (holder->SetPrivate(context, PromiseKey(isolate), resolver->GetPromise()).IsNothing() ||
      holder->SetPrivate(context, ResolverKey(isolate), resolver).IsNothing()) {
    return;
  }
  auto* settlement = MakeGarbageCollected<ScriptLoadedSettlement>(state);
  // Must come before AddLoadedSettlement: a face already in kError rejects inside that call, and
  // without its face the settlement would do nothing.
  settlement->set_face(face);
  face->AddLoadedSettlement(settlement);
  info.GetReturnValue().Set(resolver->GetPromise());
}

// load(): starts the face's load and gives its loaded promise.
void LoadMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Load acts only on an unloaded face, so calling load() again just returns the same promise.
  Holder(info)->Load();
  LoadedGetter(info);
}

const MethodEntry kMethods[] = {
    {"load", &LoadMethod, 0, kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds},
};

const MemberEntry kAccessors[] = {
    {"family", &FamilyGetter, nullptr, nullptr, nullptr, kReader},
    {"status", &StatusGetter, nullptr, nullptr, nullptr, kReader},
    {"loaded", &LoadedGetter, nullptr, nullptr, nullptr, kReader},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, {}, 2);
  t->SetCallHandler(&Constructor);
  // Makes FontFace.length 2, matching the two arguments Constructor insists on.
  t->SetLength(2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> FontFaceTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FontFace::kWrapperTypeRecord, &Install);
}

}  // namespace

const WrapperTypeRecord FontFace::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &FontFaceTemplate,        nullptr, nullptr, nullptr,
    kInterfaceName,         kWrapperClassIdOther << 1};

}  // namespace engine
