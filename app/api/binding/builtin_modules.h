// Built-in modules of the script runtime: API modules register a record (name and initializer)
// at start-up, and every runtime environment made afterwards offers them to its scripts.
//
//   const app::BuiltinModuleRecord kTrayModule = {"tray", &InstallTrayModule};
//   app::RegisterBuiltinModule(&kTrayModule);           // at start-up, before environments exist
//   ...
//   app::InstallBuiltinModules(environment);           // when an environment is made
//   // in script: const tray = process._linkedBinding('tray');
//
// The runtime runs an initializer the first time a script of an environment loads the module,
// with the exports object, a module value the initializer ignores, and the context. Records are
// static and live for the process. Registration and installation happen on the main thread.

#ifndef APP_API_BINDING_BUILTIN_MODULES_H_
#define APP_API_BINDING_BUILTIN_MODULES_H_

#include <utility>

#include <v8-context.h>
#include <v8-function.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_dictionary.h"

namespace node {
class Environment;
}

namespace app {

using BuiltinModuleInitializer = void (*)(v8::Local<v8::Object> exports,
                                          v8::Local<v8::Value> module,
                                          v8::Local<v8::Context> context);

struct BuiltinModuleRecord {
  const char* name;
  BuiltinModuleInitializer initializer;
};

// Adds the record; a record already registered (by address or by name) is not added twice.
void RegisterBuiltinModule(const BuiltinModuleRecord* record);

// The registered record of `name`, or null.
const BuiltinModuleRecord* FindBuiltinModule(const char* name);
// Offers every registered module to the environment's scripts.
void InstallBuiltinModules(node::Environment* environment);

// Sets a plain function bound to `function` (parameters converted as the bound-method frame
// converts them) on a module's exports object under `name`; a function the engine refuses to make
// is left out.
template <typename R, typename... Params>
void SetModuleFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> exports,
                       const char* name, R (*function)(Params...)) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> made;
  if (!CreateFunctionTemplate(isolate, function)->GetFunction(context).ToLocal(&made)) return;
  exports->Set(context, MakeScriptString(isolate, name), made).Check();
}

// The same for a bound callback (base::BindRepeating with the values it keeps, such as the
// service the function works on).
template <typename R, typename... Params>
void SetModuleCallback(v8::Local<v8::Context> context, v8::Local<v8::Object> exports,
                       const char* name, base::Callback<R(Params...)> callback) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> made;
  if (!CreateFunctionTemplate(isolate, std::move(callback))->GetFunction(context).ToLocal(&made)) {
    return;
  }
  exports->Set(context, MakeScriptString(isolate, name), made).Check();
}

}  // namespace app

#endif  // APP_API_BINDING_BUILTIN_MODULES_H_
