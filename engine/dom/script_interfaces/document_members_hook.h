// The hook through which a higher layer adds members to the Document interface's template (the
// HTML layer's event handler properties), installed once at start-up and called by the
// interface's own installation (document_bindings.cc) each time a world makes the template.
//
//   engine::SetDocumentMembersInstaller(&InstallHtmlDocumentMembers);
//
// Without one the template has the node tree's members only. Main thread.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_DOCUMENT_MEMBERS_HOOK_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_DOCUMENT_MEMBERS_HOOK_H_

#include <v8.h>

namespace engine {

using DocumentMembersInstaller = void (*)(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> t);

// Sets the installer (null removes it); templates made before keep what they have.
void SetDocumentMembersInstaller(DocumentMembersInstaller installer);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_DOCUMENT_MEMBERS_HOOK_H_
