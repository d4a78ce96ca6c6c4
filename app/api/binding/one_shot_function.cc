#include "app/api/binding/one_shot_function.h"

#include <v8-isolate.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include <utility>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/bound_function_data.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/binding/script_value_conversion.h"

namespace app {

namespace {

// The data of one wrapped callback: the callback until its run. Freed with the function.
template <typename Argument>
class OneShotFunctionData final : public BoundFunctionData {
 public:
  OneShotFunctionData(v8::Isolate* isolate, base::Callback<void(Argument)> callback)
      : BoundFunctionData(isolate), callback_(std::move(callback)) {}

  bool called() const { return called_; }
  // Marks the function called and hands out the callback.
  base::Callback<void(Argument)> Take() {
    called_ = true;
    return std::move(callback_);
  }

 private:
  base::Callback<void(Argument)> callback_;
  bool called_ = false;
};

// The callback's argument from the call; false (the argument error thrown) leaves the function
// uncalled, so a script that passed the wrong value may still answer.
bool ReadOneShotArgument(ArgumentCursor* cursor, ArgumentCursor** out) {
  *out = cursor;
  return true;
}
bool ReadOneShotArgument(ArgumentCursor* cursor, TwoValuedChoice* out) {
  return cursor->NextNegatedBoolean(&out->value);
}

template <typename Argument>
void RunOneShot(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* data =
      static_cast<OneShotFunctionData<Argument>*>(BoundFunctionData::FromData(info.Data()));
  if (data == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  if (data->called()) {
    ThrowErrorKindB(isolate, kCalledTwiceMessage);
    return;
  }
  ArgumentCursor cursor(info);
  Argument argument{};
  if (!ReadOneShotArgument(&cursor, &argument)) return;
  // The callback is released when `callback` goes, right after the run.
  base::Callback<void(Argument)> callback = data->Take();
  v8::MicrotasksScope scope(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
  callback.RunOnce(argument);
}

template <typename Argument>
v8::Local<v8::Function> MakeOneShotFunction(v8::Local<v8::Context> context,
                                            base::Callback<void(Argument)> callback) {
  v8::Isolate* isolate = context->GetIsolate();
  auto* data = new OneShotFunctionData<Argument>(isolate, std::move(callback));
  v8::Local<v8::Function> function;
  if (!v8::Function::New(context, &RunOneShot<Argument>, data->GetExternal(isolate), 0,
                         v8::ConstructorBehavior::kAllow)
           .ToLocal(&function)) {
    return {};
  }
  return function;
}

void DestroyHolderNative(ArgumentCursor* cursor) {
  // Only an object we attached is deleted; anything else is left alone.
  delete GetWrappedNative(cursor->isolate(), cursor->info().Holder());
}

bool IsHolderDestroyed(ArgumentCursor* cursor) { return HolderLacksNative(*cursor); }

}  // namespace

v8::Local<v8::Function> WrapCallbackAsScriptFunction(
    v8::Local<v8::Context> context, base::Callback<void(ArgumentCursor*)> callback) {
  return MakeOneShotFunction(context, std::move(callback));
}

v8::Local<v8::Function> WrapCallbackAsScriptFunction(
    v8::Local<v8::Context> context, base::Callback<void(TwoValuedChoice)> callback) {
  return MakeOneShotFunction(context, std::move(callback));
}

void InstallCommonTemplateMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype) {
  InstallCommonTemplateMembers(isolate, prototype, "destroy", "isDestroyed");
}

void InstallCommonTemplateMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype,
                                  const char* destroy_name, const char* is_destroyed_name) {
  prototype->Set(v8::String::NewFromUtf8(isolate, destroy_name, v8::NewStringType::kInternalized)
                     .ToLocalChecked(),
                 CreateFunctionTemplate(isolate, &DestroyHolderNative));
  prototype->Set(
      v8::String::NewFromUtf8(isolate, is_destroyed_name, v8::NewStringType::kInternalized)
          .ToLocalChecked(),
      CreateFunctionTemplate(isolate, &IsHolderDestroyed));
}

}  // namespace app
