// The members of the window class's prototype: the window's own operations and those forwarded
// to its HostWindow, each one a checked method that converts its arguments and its result. Kept
// in a unit of their own, since every member's binding is a template of its own to compile.
// Called once per isolate, on its thread, when the class template is made.

#ifndef APP_API_WINDOW_INTERNAL_SCRIPT_WINDOW_MEMBERS_H_
#define APP_API_WINDOW_INTERNAL_SCRIPT_WINDOW_MEMBERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-template.h>

namespace app {

// Sets the window members on `prototype`, in their order.
void InstallWindowMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype);

}  // namespace app

#endif  // APP_API_WINDOW_INTERNAL_SCRIPT_WINDOW_MEMBERS_H_
