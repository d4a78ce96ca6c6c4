// The module loader of sandboxed pages: a built-in module's exports object, made the first time a
// context asks for it and kept per context, and the program's arguments.
//
//   // script (sandboxed bootstrap): const image = binding.mod('image');
//   v8::Local<v8::Value> exports = app::LoadLinkedModule(isolate, name);
//
// The module's initializer runs once per context; later loads answer the same exports object. A
// name without a module throws an error (kind B) naming it and answers an empty handle; a name
// that is not a string throws the argument error before this runs. Engine thread, inside a
// context.

#ifndef APP_API_PROCESS_LINKED_MODULE_LOADER_H_
#define APP_API_PROCESS_LINKED_MODULE_LOADER_H_

#include <string>
#include <vector>

#include <v8.h>

namespace app {

// The error text for a missing module; %s is its name.
inline constexpr char kMissingModuleFormat[] = "no built-in module is named '%s'";

v8::Local<v8::Value> LoadLinkedModule(v8::Isolate* isolate, const std::string& name);
// The current context's cache of loaded modules (made on first use).
v8::Local<v8::Object> GetLinkedModuleCache(v8::Local<v8::Context> context);
// The process's arguments, the program first.
std::vector<std::string> GetProgramArguments();

}  // namespace app

#endif  // APP_API_PROCESS_LINKED_MODULE_LOADER_H_
