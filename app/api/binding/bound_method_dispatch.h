// The bound-method frame: a native function or method becomes a script function whose arguments
// are converted and checked before the native code runs.
//
//   int32_t Tray::CountItems(const std::string& filter);
//   v8::Local<v8::FunctionTemplate> count = app::CreateMemberTemplate(
//       isolate, app::BindMethod(&Tray::CountItems));        // holder mode: `this` is the Tray
//   prototype->Set(isolate, "countItems", count);
//   v8::Local<v8::FunctionTemplate> parse =
//       app::CreateFunctionTemplate(isolate, base::BindRepeating(&ParseFlags, table));
//
// One BoundFunctionData subclass, one engine callback and one converted tuple exist per signature
// (holder mode, result type, parameter types), all made from the templates below. A call converts
// every parameter in order; each failing converter throws its own error (a later one replaces an
// earlier one) and the native function runs only when all succeeded. Parameter types:
//   v8::Isolate*            the call's isolate; reads nothing
//   ArgumentCursor*         the cursor itself, for functions that read further arguments
//   T* (T a ScriptExposedObject class)   a live wrapper of class T, checked by class tag
//   const std::string&      engine strings only, as UTF-8
//   const std::u16string&   engine strings only, as UTF-16
//   const NullableWideString&  engine strings as UTF-16, or null as the empty text
//   const base::FilePath&   null (empty path) or an engine string cut at its first NUL
//   int32_t                 values passing the engine's 32-bit integer test
//   uint32_t                values passing the engine's unsigned 32-bit integer test
//   double                  numbers
//   std::vector<std::string>  arrays whose every element is a string (all or nothing)
//   runtime_base::ParsedUrl  engine strings, made into a URL (valid or not)
//   bool                    values passing the engine's boolean test
//   TwoValuedChoice         a boolean, true as choice 0 and false as choice 1
//   v8::Local<v8::Value>    any value
//   const base::RefPtr<ScriptFunctionHolder>&   functions only, kept for native code
//   const ScriptDictionary& objects that are not functions
//   const base::ValueDictionary&, const base::ValueList&   objects and arrays, converted to values
//   const NativeReference&  null or undefined (an empty reference), or any live wrapper
//   Boolean-, Value-, Text-, Integer-, NoArgument- and TwoValueScriptCallback, and every
//   other base::Callback<void(...)> of the family ConvertFunctionArgument makes
//                           functions only, held as native callbacks (held_script_callbacks.h)
//   KeywordChoice<table>    one of a table's three texts (keyword_choice.h)
// In holder mode the first parameter is taken from the call's holder: a holder without a live
// native object refuses the call with the destroyed-object error (kind B) and reads nothing.
// The checked creators (kReceiverErrorFirst) also refuse a holder of another class that way and
// stop at the first failing conversion, so its error is the one thrown.
// Results: void and empty handles give undefined; bool, int32_t, uint32_t, double, int64_t (the
// nearest double), std::string, std::u16string, runtime_base::ParsedUrl (its text),
// v8::Local<v8::Value>, std::vector<std::string> (an array of strings),
// std::vector<ScriptDictionary> (an array of their objects), std::vector<v8::Local<v8::Object>>
// (an array, undefined for an empty handle), std::vector<v8::Local<v8::Value>> (an array of the
// values, undefined for an empty handle), std::vector<int32_t> (an array of integers), a {wrapper,
// T*} pair (the wrapper) and a T* of a ScriptExposedObject class (null for none, its wrapper, or
// undefined when it has none) are written into the return slot. Other modules add result types of
// their own with WriteResult overloads in their namespace. Every call runs inside a microtask scope
// that does not run microtasks. Engine-thread only.

#ifndef APP_API_BINDING_BOUND_METHOD_DISPATCH_H_
#define APP_API_BINDING_BOUND_METHOD_DISPATCH_H_

#include <stdint.h>

#include <concepts>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-microtask-queue.h>
#include <v8-template.h>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_function_data.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/binding/script_function_holder.h"
#include "app/api/binding/script_value_conversion.h"
#include "base/callback/bind.h"
#include "base/callback/callback.h"
#include "base/path/file_path.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// A wide-string parameter that scripts may also give as null, which reads as the empty text.
struct NullableWideString {
  std::u16string text;
};

// Conversions of one parameter type from one script value; false refuses the value.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, std::u16string* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, base::FilePath* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, uint32_t* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, bool* out);
// A boolean as a two-valued choice: true 0, false 1.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, TwoValuedChoice* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, double* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        std::vector<std::string>* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        runtime_base::ParsedUrl* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        v8::Local<v8::Value>* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, ScriptDictionary* out);
// Functions only: a holder keeping the function for native code.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        base::RefPtr<ScriptFunctionHolder>* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, NullableWideString* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        base::ValueDictionary* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, base::ValueList* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, NativeReference* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        BooleanScriptCallback* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, ValueScriptCallback* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, TextScriptCallback* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        IntegerScriptCallback* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        NoArgumentScriptCallback* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        TwoValueScriptCallback* out);
// Any other callback of the family (held_script_callbacks.h): functions only.
template <typename... Args>
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        base::Callback<void(Args...)>* out) {
  return ConvertFunctionArgument(isolate, value, out);
}
template <std::derived_from<ScriptExposedObject> T>
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, T** out) {
  *out = UnwrapScriptObject<T>(isolate, value);
  return *out != nullptr;
}

// Reads an optional argument of a member that takes `cursor`: when the next argument converts as
// a parameter of type T it is consumed into `*out` and the answer is true; a missing argument
// (noted on the cursor) or one of another type leaves `*out` and the cursor's index alone, with
// no error.
template <typename T>
bool ReadOptionalArgument(ArgumentCursor* cursor, T* out) {
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    return false;
  }
  T value{};
  if (!ParameterFromValue(cursor->isolate(), cursor->PeekNext(), &value)) return false;
  cursor->Advance();
  *out = std::move(value);
  return true;
}

// Result writers.
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, bool value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, int32_t value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, uint32_t value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, double value);
// The nearest double: integers past 2^53 lose their low bits.
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, int64_t value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const runtime_base::ParsedUrl& value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, const std::string& value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::u16string& value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, v8::Local<v8::Value> value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::vector<std::string>& value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::vector<ScriptDictionary>& value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::vector<v8::Local<v8::Object>>& value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::vector<v8::Local<v8::Value>>& value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::vector<int32_t>& value);
// The wrapper of a maker's {wrapper, object} pair; undefined when it made none.
template <std::derived_from<ScriptExposedObject> T>
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::pair<v8::Local<v8::Object>, T*>& value) {
  if (value.first.IsEmpty()) return;
  slot.Set(value.first);
}
// Null for no object, its wrapper, or undefined for an object without one.
template <std::derived_from<ScriptExposedObject> T>
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, T* value) {
  if (value == nullptr) {
    slot.SetNull();
  } else if (value->HasWrapper()) {
    slot.Set(value->GetWrapper());
  }
}

// A script array of the texts, each at its index.
v8::Local<v8::Array> StringVectorToScriptArray(v8::Isolate* isolate,
                                               const std::vector<std::string>& texts);

// A callback that calls `method` on its first run-time argument: the method shape of the frame's
// states, whose receiver is the converted holder.
template <typename R, typename Class, typename... Args>
auto BindMethod(R (Class::*method)(Args...)) {
  return base::BindRepeating(
      [method](Class* self, Args... args) -> R { return (self->*method)(args...); });
}
template <typename R, typename Class, typename... Args>
auto BindMethod(R (Class::*method)(Args...) const) {
  return base::BindRepeating(
      [method](Class* self, Args... args) -> R { return (self->*method)(args...); });
}

namespace internal {

template <typename Param>
using Storage = std::remove_cvref_t<Param>;

// One parameter: from the holder (first parameter in holder mode) or from the next argument.
template <typename Param>
bool ConvertParameter(ArgumentCursor* cursor, bool from_holder, bool receiver_error,
                      Storage<Param>* out) {
  v8::Isolate* isolate = cursor->isolate();
  if (from_holder && HolderLacksNative(*cursor)) {
    ThrowNativeObjectGone(isolate);
    return false;
  }
  if constexpr (std::is_same_v<Storage<Param>, v8::Isolate*>) {
    *out = isolate;
    return true;
  } else if constexpr (std::is_same_v<Storage<Param>, ArgumentCursor*>) {
    *out = cursor;
    return true;
  } else {
    bool converted = false;
    if (from_holder) {
      converted = ParameterFromValue(isolate, cursor->info().Holder(), out);
    } else if (!cursor->HasNext()) {
      cursor->SetInsufficient();
    } else {
      converted = ParameterFromValue(isolate, cursor->PeekNext(), out);
      if (converted) cursor->Advance();
    }
    if (!converted && from_holder && receiver_error) {
      ThrowNativeObjectGone(isolate);
    } else if (!converted) {
      cursor->ThrowError();
    }
    return converted;
  }
}

template <bool kHolder, typename R, typename... Params>
class SignatureFunctionData final : public CallbackFunctionData {
 public:
  SignatureFunctionData(v8::Isolate* isolate, const base::BoundCallback& callback,
                        uint32_t extra_flags = 0)
      : CallbackFunctionData(isolate, callback, (kHolder ? kHolderParameter : 0) | extra_flags) {}
};

template <bool kHolder, typename R, typename... Params>
void DispatchSignatureCall(const v8::FunctionCallbackInfo<v8::Value>& info) {
  using Data = SignatureFunctionData<kHolder, R, Params...>;
  const auto* data = static_cast<const Data*>(BoundFunctionData::FromData(info.Data()));
  if (data == nullptr) return;
  ArgumentCursor cursor(info);
  std::tuple<Storage<Params>...> values{};
  bool all_converted = true;
  const bool holder = (data->flags() & kHolderParameter) != 0;
  const bool receiver_first = holder && (data->flags() & kReceiverErrorFirst) != 0;
  // Every converter runs, in parameter order, even after a failure; with the receiver error
  // first, the call stops at the first failure instead.
  [&]<size_t... kIndex>(std::index_sequence<kIndex...>) {
    ((all_converted = (receiver_first && !all_converted)
                          ? false
                          : (ConvertParameter<Params>(&cursor, holder && kIndex == 0,
                                                      receiver_first, &std::get<kIndex>(values)) &&
                             all_converted)),
     ...);
  }
  (std::index_sequence_for<Params...>{});
  if (!all_converted) return;

  // The copy keeps the state alive even when the script drops the function during the call.
  auto callback = base::Callback<R(Params...)>::FromHandle(data->callback());
  v8::Isolate* isolate = info.GetIsolate();
  v8::MicrotasksScope scope(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
  if constexpr (std::is_void_v<R>) {
    std::apply([&](auto&... value) { callback.Run(value...); }, values);
  } else {
    R result = std::apply([&](auto&... value) { return callback.Run(value...); }, values);
    if constexpr (std::is_same_v<R, v8::Local<v8::Value>>) {
      if (result.IsEmpty()) return;  // the slot keeps its default, undefined
    }
    WriteResult(info.GetReturnValue(), isolate, result);
  }
}

template <bool kHolder, typename R, typename... Params>
v8::Local<v8::FunctionTemplate> MakeSignatureTemplate(v8::Isolate* isolate,
                                                      base::Callback<R(Params...)> callback,
                                                      uint32_t extra_flags = 0) {
  static_assert(!kHolder || sizeof...(Params) > 0, "a holder-mode member needs a first parameter");
  auto* data =
      new SignatureFunctionData<kHolder, R, Params...>(isolate, callback.handle(), extra_flags);
  return v8::FunctionTemplate::New(isolate, &DispatchSignatureCall<kHolder, R, Params...>,
                                   data->GetExternal(isolate), v8::Local<v8::Signature>(), 0,
                                   v8::ConstructorBehavior::kAllow);
}

template <bool kHolder, typename R, typename... Params>
v8::Local<v8::Function> MakeSignatureFunction(v8::Local<v8::Context> context,
                                              base::Callback<R(Params...)> callback) {
  v8::Isolate* isolate = context->GetIsolate();
  auto* data = new SignatureFunctionData<kHolder, R, Params...>(isolate, callback.handle());
  v8::Local<v8::Function> function;
  if (!v8::Function::New(context, &DispatchSignatureCall<kHolder, R, Params...>,
                         data->GetExternal(isolate), 0, v8::ConstructorBehavior::kAllow)
           .ToLocal(&function)) {
    return {};
  }
  return function;
}

}  // namespace internal

// A function whose parameters all come from the argument list.
template <typename R, typename... Params>
v8::Local<v8::FunctionTemplate> CreateFunctionTemplate(v8::Isolate* isolate,
                                                       base::Callback<R(Params...)> callback) {
  return internal::MakeSignatureTemplate<false>(isolate, std::move(callback));
}
template <typename R, typename... Params>
v8::Local<v8::FunctionTemplate> CreateFunctionTemplate(v8::Isolate* isolate,
                                                       R (*function)(Params...)) {
  return CreateFunctionTemplate(isolate, base::BindRepeating(function));
}

// A function made directly, without a template: unlike a template's function, which its
// template keeps for the context's lifetime, dropping every reference to it lets the collector
// free its data and the bound state. Empty when the engine refuses (the data then goes with the
// engine instance).
template <typename R, typename... Params>
v8::Local<v8::Function> CreateBoundFunction(v8::Local<v8::Context> context,
                                            base::Callback<R(Params...)> callback) {
  return internal::MakeSignatureFunction<false>(context, std::move(callback));
}

// A member whose first parameter is the call's holder (holder mode).
template <typename R, typename... Params>
v8::Local<v8::FunctionTemplate> CreateMemberTemplate(v8::Isolate* isolate,
                                                     base::Callback<R(Params...)> callback) {
  return internal::MakeSignatureTemplate<true>(isolate, std::move(callback));
}

// The same with the receiver's error first (kReceiverErrorFirst): a holder that is no live
// object of the member's class throws the destroyed-object error and nothing else is read.
template <typename R, typename... Params>
v8::Local<v8::FunctionTemplate> CreateCheckedMemberTemplate(v8::Isolate* isolate,
                                                            base::Callback<R(Params...)> callback) {
  return internal::MakeSignatureTemplate<true>(isolate, std::move(callback), kReceiverErrorFirst);
}

// Sets `method` (a member function) on `prototype` under the interned `name`, holder mode.
template <typename Method>
void InstallBoundMethod(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype,
                        const char* name, Method method) {
  prototype->Set(
      v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
      CreateMemberTemplate(isolate, BindMethod(method)));
}

// The same with the receiver's error first.
template <typename Method>
void InstallCheckedMethod(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype,
                          const char* name, Method method) {
  prototype->Set(
      v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
      CreateCheckedMemberTemplate(isolate, BindMethod(method)));
}

// Sets `method` as the getter of an accessor property without setter.
template <typename Method>
void InstallBoundGetter(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype,
                        const char* name, Method method) {
  prototype->SetAccessorProperty(
      v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
      CreateMemberTemplate(isolate, BindMethod(method)));
}

// The same with the receiver's error first.
template <typename Method>
void InstallCheckedGetter(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype,
                          const char* name, Method method) {
  prototype->SetAccessorProperty(
      v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
      CreateCheckedMemberTemplate(isolate, BindMethod(method)));
}

// The constructor callback of a class whose objects are made natively: an object a script makes
// with `new` gets no native object, so its bound members throw the holder error.
void MarkWithoutNative(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace app

#endif  // APP_API_BINDING_BOUND_METHOD_DISPATCH_H_
