/*
 * Lets a script function or object act as a native node filter. The constructor stores the script
 * value on the owner's wrapper and keeps a handle to it; AcceptNode later enters the filter's
 * context, finds the callback, calls it with the wrapped node and turns the result into a number.
 * Script exceptions are caught here and handed to the caller's error state.
 */
#include "engine/dom/collections/node_filter_condition.h"

#include "base/check/check.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace {

constexpr char kNotAnObjectMessage[] = "The filter must be a function or an object.";
constexpr char kMissingMethodMessage[] =
    "The filter must be a function or have an 'acceptNode' method.";

}  // namespace

// The key comes from the isolate's own instance data, under a fixed slot.
v8::Local<v8::Private> NodeFilterPrivateKey(v8::Isolate* isolate) {
  return EngineInstanceData::From(isolate)->PrivateKey(kNodeFilterKeySlot,
                                                       "NodeFilterCondition::filter_");
}

NodeFilterCondition::NodeFilterCondition(v8::Local<v8::Object> owner_wrapper,
                                         v8::Local<v8::Value> filter, ScriptContextState* state)
    : state_(state), filter_(this) {
  // Without an owner or an object as filter, has_filter_ stays false and AcceptNode accepts each
  // node.
  if (owner_wrapper.IsEmpty() || filter.IsEmpty() || !filter->IsObject()) return;
  v8::Isolate* isolate = state->isolate();
  // The wrapper keeps the filter alive; failing to store it would leave a dangling filter.
  KILN_CHECK(
      owner_wrapper->SetPrivate(isolate->GetCurrentContext(), NodeFilterPrivateKey(isolate), filter)
          .FromMaybe(false),
      "the filter cannot be stored on its owner's wrapper");
  filter_.Set(isolate, filter);
  has_filter_ = true;
}

// Reject is also the answer on failure, so a caller must check `errors` to tell a failed call from
// a filter that answered 2.
uint32_t NodeFilterCondition::AcceptNode(Node* node, BindingErrorState* errors) {
  if (!has_filter_) return kFilterAccept;
  // A context that is gone or unusable rejects the node without recording an error, and no script
  // runs.
  if (state_.get() == nullptr || !state_->IsUsable()) return kFilterReject;
  v8::Isolate* isolate = state_->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> filter = filter_.Get(isolate);
  if (filter.IsEmpty()) return kFilterAccept;
  v8::Local<v8::Context> context = state_->GetContext();
  if (context.IsEmpty()) return kFilterReject;
  v8::Context::Scope in_context(context);
  v8::TryCatch try_catch(isolate);
  ExecutionContext* owner = ResolveScriptContextOwner(context);

  // A function is the callback itself; otherwise the object's acceptNode method is called on it.
  v8::Local<v8::Function> callback;
  // A plain function is called with undefined as its receiver; an object's method gets the object
  // itself.
  v8::Local<v8::Value> receiver = v8::Undefined(isolate);
  if (filter->IsFunction()) {
    callback = filter.As<v8::Function>();
    CountFeatureUse(owner, kNodeFilterFunctionFeature);
  } else {
    v8::Local<v8::Object> object;
    if (!filter->ToObject(context).ToLocal(&object)) {
      errors->ThrowTypeError(kNotAnObjectMessage);
      return kFilterReject;
    }
    // Looked up anew on each call, so a method replaced between two nodes takes effect at the
    // second.
    v8::Local<v8::Value> method;
    if (!object->Get(context, EngineStringFromText(isolate, "acceptNode")).ToLocal(&method) ||
        !method->IsFunction()) {
      errors->ThrowTypeError(kMissingMethodMessage);
      return kFilterReject;
    }
    callback = method.As<v8::Function>();
    receiver = object;
    CountFeatureUse(owner, kNodeFilterObjectFeature);
  }

  v8::Local<v8::Value> argument = WrapNative(node, context->Global(), isolate);
  if (argument.IsEmpty()) {
    if (try_catch.HasCaught()) errors->RethrowValue(try_catch.Exception());
    return kFilterReject;
  }
  v8::Local<v8::Value> result;
  uint32_t answer = 0;
  // Converting the result can itself run script and throw, so it shares the failure path of the
  // call. A filter returning true yields 1, accept; one returning nothing yields 0, which is
  // passed on unchanged.
  if (!CallScriptFunctionGuarded(&result, callback, owner, receiver, 1, &argument, isolate) ||
      result.IsEmpty() || !result->Uint32Value(context).To(&answer)) {
    if (try_catch.HasCaught()) errors->RethrowValue(try_catch.Exception());
    return kFilterReject;
  }
  return answer;
}

}  // namespace engine
