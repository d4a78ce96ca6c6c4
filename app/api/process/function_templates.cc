/*
 * Turns native functions into script-callable templates and receives the calls scripts make on
 * them. Creation binds the function into a callback, gives that to a heap-allocated data object
 * and stores the object's External as the template's data. A dispatcher goes the other way: from
 * the External back to the data object, then through argument conversion, if its kind has an
 * argument, to the callback. Data class, dispatcher and bound argument type must match within a
 * kind, because the way back is an unchecked cast.
 */
#include "app/api/process/function_templates.h"

#include <v8-isolate.h>
#include <v8-microtask-queue.h>

#include <utility>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_function_data.h"
#include "app/api/process/plain_function_argument_state.h"
#include "app/api/process/plain_function_state.h"

namespace app {

namespace {

// One subclass per kind, so that each kind's data has its own virtual table.
class DictionaryFunctionData final : public CallbackFunctionData {
 public:
  DictionaryFunctionData(v8::Isolate* isolate, const base::BoundCallback& callback)
      : CallbackFunctionData(isolate, callback, 0) {}
};

class NoArgumentFunctionData final : public CallbackFunctionData {
 public:
  NoArgumentFunctionData(v8::Isolate* isolate, const base::BoundCallback& callback)
      : CallbackFunctionData(isolate, callback, 0) {}
};

class WideStringFunctionData final : public CallbackFunctionData {
 public:
  WideStringFunctionData(v8::Isolate* isolate, const base::BoundCallback& callback)
      : CallbackFunctionData(isolate, callback, 0) {}
};

// Steps 2 to 5 of every creator: the data object takes its own reference to the callback, the
// template carries the data's External, and the creator's reference goes when `callback` does.
template <typename Data>
v8::Local<v8::FunctionTemplate> MakeTemplate(v8::Isolate* isolate, base::BoundCallback callback,
                                             v8::FunctionCallback dispatch) {
  // Nothing here deletes the object: once its External exists the engine's side releases it, so no
  // early return may come between these two statements.
  auto* data = new Data(isolate, callback);
  // The empty signature accepts any receiver, 0 is the `length` scripts see, and kAllow lets `new
  // f()` reach the dispatcher too.
  return v8::FunctionTemplate::New(isolate, dispatch, data->GetExternal(isolate),
                                   v8::Local<v8::Signature>(), 0, v8::ConstructorBehavior::kAllow);
}

template <typename Data>
const Data* DataOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast trusts that the template was made with this same Data; a null result stays null, and
  // the dispatchers test for it.
  return static_cast<const Data*>(BoundFunctionData::FromData(info.Data()));
}

// Runs `callback` with `argument` inside the engine's microtask scope that does not run
// microtasks; the copy keeps the state alive even when the script drops the function meanwhile.
template <typename Argument>
void RunWithArgument(v8::Isolate* isolate, const base::BoundCallback& callback,
                     const Argument* argument) {
  base::BoundCallback copy = callback;
  v8::MicrotasksScope scope(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
  // The callback gets the address of the dispatcher's local value, which is valid only until this
  // call returns.
  InvokeWithArgument(copy, argument);
}

}  // namespace

v8::Local<v8::FunctionTemplate> CreateDictionaryFunctionTemplate(
    v8::Isolate* isolate, void (*function)(const ScriptDictionary&)) {
  // The bound type has to be ScriptDictionary, since DispatchDictionaryCall passes the address of
  // one.
  return MakeTemplate<DictionaryFunctionData>(
      isolate, BindFunctionWithArgument<ScriptDictionary>(function), &DispatchDictionaryCall);
}

v8::Local<v8::FunctionTemplate> CreateNoArgumentFunctionTemplate(v8::Isolate* isolate,
                                                                 void (*function)()) {
  return MakeTemplate<NoArgumentFunctionData>(isolate, BindFunctionWithoutArgument(function),
                                              &DispatchNoArgumentCall);
}

v8::Local<v8::FunctionTemplate> CreateWideStringFunctionTemplate(
    v8::Isolate* isolate, void (*function)(const std::u16string&)) {
  return MakeTemplate<WideStringFunctionData>(isolate, BindWideStringFunction(function),
                                              &DispatchWideStringCall);
}

void DispatchDictionaryCall(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArgumentCursor cursor(info);
  const DictionaryFunctionData* data = DataOf<DictionaryFunctionData>(info);
  if (data == nullptr) return;
  ScriptDictionary options;
  if (!ConvertDictionaryParameter(&options, &cursor, data->flags())) return;
  RunWithArgument(info.GetIsolate(), data->callback(), &options);
}

void DispatchNoArgumentCall(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const NoArgumentFunctionData* data = DataOf<NoArgumentFunctionData>(info);
  if (data == nullptr) return;
  // With no argument to pass, this dispatcher bypasses RunWithArgument and so makes its own copy,
  // for the same lifetime reason.
  base::BoundCallback copy = data->callback();
  v8::MicrotasksScope scope(info.GetIsolate(), v8::MicrotasksScope::kDoNotRunMicrotasks);
  copy.Run();
}

void DispatchWideStringCall(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArgumentCursor cursor(info);
  const WideStringFunctionData* data = DataOf<WideStringFunctionData>(info);
  if (data == nullptr) return;
  std::u16string text;
  // One parameter is read, so text('a', 'b') runs the callback with "a" and ignores the rest.
  if (!ConvertWideStringParameter(&text, &cursor, data->flags())) return;
  RunWithArgument(info.GetIsolate(), data->callback(), &text);
}

}  // namespace app
