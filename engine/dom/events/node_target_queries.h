// What the event code asks of the node tree about an event target or an execution context:
// whether a target is one of a document's top-level targets, the node name of a node, and the
// feature counting of a context that is a document. Declared here for event registration and the
// event interfaces; answered by the nodes (nodes/node_event_target.cc), which know documents and
// elements, through event_node_hooks.h.
//
//   if (engine::IsDocumentLevelTarget(target)) ...   // a window, a document, its element, its body
//   engine::CountDocumentFeatureUse(target->GetExecutionContext(), feature_id);
//
// Main thread only (the thread of the node tree).

#ifndef ENGINE_DOM_EVENTS_NODE_TARGET_QUERIES_H_
#define ENGINE_DOM_EVENTS_NODE_TARGET_QUERIES_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class EventTarget;
class ExecutionContext;
class Node;

// Whether `target` is a window, or a node that is its document, the document's element or the
// document's body (the first body child of the document element).
bool IsDocumentLevelTarget(const EventTarget* target);
// The node name of `node`, as the DOM's nodeName gives it.
RefString NodeNameOf(const Node& node);
// Counts feature `feature_id` for `context` when it is a document; nothing for null or any other
// context.
void CountDocumentFeatureUse(ExecutionContext* context, uint16_t feature_id);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_NODE_TARGET_QUERIES_H_
