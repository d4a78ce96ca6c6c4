// The custom-element folder's side of the node tree's custom-element hooks
// (DomCustomElementHooks): the reactions of defined custom elements (connected, disconnected,
// attributeChanged for observed attributes, the upgrade try of an undefined element) and the
// callbacks of upgraded legacy ones (attached, detached, attribute changed), queued in the order
// the node tree's changes call for; and the undefined element a clone of a custom name starts from.
//
//   engine::InstallCustomElementDomHooks();         // start-up, main thread
//   document->body()->AppendChild(custom, &errors);  // its connected reaction is queued
//
// Installed into the calling thread's node-tree services; the hooks hold no state. Main thread
// only.

#ifndef ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_DOM_HOOKS_H_
#define ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_DOM_HOOKS_H_

#include "engine/dom/hooks/dom_custom_element_hooks.h"

namespace engine {

DomCustomElementHooks* GetCustomElementDomHooks();
// Installs them into the calling thread's node-tree services.
void InstallCustomElementDomHooks();

}  // namespace engine

#endif  // ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_DOM_HOOKS_H_
