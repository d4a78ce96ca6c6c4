// The module loader of sandboxed pages: a built-in module's exports object, made the first time a
// context asks for it and kept per context, and the program's arguments.
//
//   // script (sandboxed bootstrap): const image = binding.mod('image');
//   v8::Local<v8::Value> exports = app::LoadLinkedModule(isolate, name);
//
// The module's initializer runs once per context; later loads answer the same exports object. A
// name without a module throws an error (kind B) naming it and answers an empty handle; a name
// that is not a string throws the argument error before this runs. A process may install a gate
// (SetModuleLoadGate) that every load passes first; a load it refuses throws
// kModulesRefusedMessage (kind B) and loads nothing. The page gate (MayLoadPageModules) keeps
// modules to a page's own documents. Engine thread, inside a context.

#ifndef APP_API_PROCESS_LINKED_MODULE_LOADER_H_
#define APP_API_PROCESS_LINKED_MODULE_LOADER_H_

#include <string>
#include <vector>

#include <v8.h>

namespace runtime_base {
class DocumentFrame;
}

namespace app {

// The error text for a missing module; %s is its name.
inline constexpr char kMissingModuleFormat[] = "no built-in module is named '%s'";

// The error text for a load from a frame of another origin, or from no frame.
inline constexpr char kModulesRefusedMessage[] =
    "built-in modules are not available to a frame of another origin than its page";

v8::Local<v8::Value> LoadLinkedModule(v8::Isolate* isolate, const std::string& name);

// Whether a load may go on, asked with the isolate inside the loader's context.
using ModuleLoadGate = bool (*)(v8::Isolate* isolate);
// Null lets every load through (the default). Installed at the process's start.
void SetModuleLoadGate(ModuleLoadGate gate);
ModuleLoadGate GetModuleLoadGate();

// The gate of page processes: both the frame whose script runs and the frame whose loader it
// called must share their page's origin (FrameSharesPageOrigin), so a frame of another origin
// reaching a same-origin frame's loader gets nothing either; a context of no frame (a removed
// frame's, or none a page made) loads nothing.
bool MayLoadPageModules(v8::Isolate* isolate);
// Whether the frame's document has the origin of its page's main frame's: the main frame always
// does; a child does when its document's origin (the engine's, which a blank or srcdoc child
// takes from the document holding its frame element) is that of the main frame's document, or,
// without the engine, when both addresses have the same tuple origin.
bool FrameSharesPageOrigin(runtime_base::DocumentFrame* frame);
// The current context's cache of loaded modules (made on first use).
v8::Local<v8::Object> GetLinkedModuleCache(v8::Local<v8::Context> context);
// The process's arguments, the program first.
std::vector<std::string> GetProgramArguments();

}  // namespace app

#endif  // APP_API_PROCESS_LINKED_MODULE_LOADER_H_
