// Function templates whose calls from scripts are dispatched to a bound native function: the
// smallest kind of script binding.
//
//   v8::Local<v8::FunctionTemplate> tmpl =
//       app::CreateWideStringFunctionTemplate(isolate, &WriteToStandardStream);
//   v8::Local<v8::Function> function = tmpl->GetFunction(context).ToLocalChecked();
//
// Each kind binds the native function into a plain-function callback state, wraps it in its own
// BoundFunctionData subclass (owned by the engine from then on) and makes a template whose data is
// that object's External. When a script calls the function, the kind's dispatcher converts the
// parameter (app/api/binding/argument_conversion.h) and runs the callback only when that succeeded;
// the script sees undefined as the result. A failed conversion leaves one pending exception and
// runs nothing. Engine-thread only, inside a handle scope and an entered context.

#ifndef APP_API_PROCESS_FUNCTION_TEMPLATES_H_
#define APP_API_PROCESS_FUNCTION_TEMPLATES_H_

#include <string>

#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-template.h>

#include "app/api/binding/script_dictionary.h"

namespace app {

// A function taking one options object (an object that is not a function).
v8::Local<v8::FunctionTemplate> CreateDictionaryFunctionTemplate(
    v8::Isolate* isolate, void (*function)(const ScriptDictionary&));

// A function taking no arguments; arguments given are ignored.
v8::Local<v8::FunctionTemplate> CreateNoArgumentFunctionTemplate(v8::Isolate* isolate,
                                                                 void (*function)());

// A function taking one string, converted to UTF-16.
v8::Local<v8::FunctionTemplate> CreateWideStringFunctionTemplate(
    v8::Isolate* isolate, void (*function)(const std::u16string&));

// The engine callbacks of the three kinds.
void DispatchDictionaryCall(const v8::FunctionCallbackInfo<v8::Value>& info);
void DispatchNoArgumentCall(const v8::FunctionCallbackInfo<v8::Value>& info);
void DispatchWideStringCall(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace app

#endif  // APP_API_PROCESS_FUNCTION_TEMPLATES_H_
