// The mutation observers' side of the node tree's mutation hooks (DomMutationHooks): the sinks of
// a child-list or attribute change are the interested observers (InterestedObservers), a data
// change queues a characterData record for the observers that want one, a resumed context
// brings its waiting observers back into delivery, and a torn-down document's pending slotchange
// events are dropped; and the intersection observers' side: an element with intersection records
// that enters or leaves a document resumes or stops the observers rooted at it.
//
//   engine::InstallMutationObserverDomHooks();      // start-up, main thread
//   observer->Observe(node, init, &errors);          // the node's changes now queue records
//
// Installed into the calling thread's node-tree services; the hooks hold no state. Main thread
// only.

#ifndef ENGINE_DOM_OBSERVERS_MUTATION_OBSERVER_DOM_HOOKS_H_
#define ENGINE_DOM_OBSERVERS_MUTATION_OBSERVER_DOM_HOOKS_H_

#include "engine/dom/hooks/dom_mutation_hooks.h"

namespace engine {

DomMutationHooks* GetMutationObserverDomHooks();
// Installs them into the calling thread's node-tree services.
void InstallMutationObserverDomHooks();

}  // namespace engine

#endif  // ENGINE_DOM_OBSERVERS_MUTATION_OBSERVER_DOM_HOOKS_H_
