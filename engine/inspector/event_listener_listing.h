// Event listener listing: which script listeners are registered on a script object the tool
// holds, and, when the object is a node, on the nodes below it. GatherEventListeners collects
// them as plain records (engine code that lists listeners for script calls it too); the
// breakpoint domain's listing command turns them into protocol objects, capturing listeners
// first, with their handlers wrapped for the tool when it names an object group.
//
//   v8::HandleScope handles(isolate);
//   engine::EventListenerRecordVector records;
//   engine::GatherEventListeners(isolate, value, /*depth=*/1, /*pierce=*/false, &records);
//
//   // The breakpoint domain's command:
//   return engine::ListEventListenersOfObject(debugger, isolate, object_id, depth, pierce,
//                                             out_listeners);
//
// The records hold local handles: they live inside the caller's handle scope. Nothing persists
// between calls. Main thread of the document engine only.

#ifndef ENGINE_INSPECTOR_EVENT_LISTENER_LISTING_H_
#define ENGINE_INSPECTOR_EVENT_LISTENER_LISTING_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/heap/ref_string.h"
#include "engine/inspector/dom_breakpoint_bindings.h"
#include "engine/inspector/protocol_messages.h"

namespace engine {

class EventTarget;
class Node;
class ScriptDebugger;

// One registered script listener.
struct EventListenerRecord {
  // The event type it is registered under.
  RefString type;
  bool capture = false;
  bool passive = false;
  bool once = false;
  // The listener's handler object (a function, or an object with a handleEvent method).
  v8::Local<v8::Object> handler;
  // The stable id of the node it was found on; 0 when the target is not a node.
  int32_t backend_node_id = 0;
};
using EventListenerRecordVector = std::vector<EventListenerRecord>;

// The protocol form of one listener: the listing command's result element.
using EventListenerObject = DomBreakpointListenerRecord;

// The listeners of `value`: for a node wrapper, of the node and its descendants down to `depth`
// levels (1: the node alone; negative: every level) that have listeners, in tree order, and with
// `pierce` also of the documents of frames and the shadow trees below it and of every script
// world; for any other event target or a window, of that target in the current context's world
// only. Other values give nothing. Appends to `out`.
void GatherEventListeners(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t depth,
                          bool pierce, EventListenerRecordVector* out);

// Appends the script listeners of `target`, in its type order and each type's registration
// order, found on `node` (null when the target is not a node). Unless `all_contexts`, only the
// listeners of the script world whose context in the target's execution context is the current
// one are taken. Event handlers set by attribute or property count as script listeners (an
// attribute's text not compiled yet is compiled now, as its first event would); the engine's own
// listeners are left out. A target without an execution context gives nothing.
void CollectTargetListeners(v8::Isolate* isolate, EventTarget* target, Node* node,
                            bool all_contexts, EventListenerRecordVector* out);

// The function script calls for `handler`: the handler itself when it is a function, else its
// handleEvent method (an ordinary data property of the object or its prototypes); a bound
// function stands for the function it binds. Empty when there is none. Runs no page script.
v8::Local<v8::Function> EffectiveListenerFunction(v8::Local<v8::Context> context,
                                                  v8::Local<v8::Object> handler);

// The protocol object of `record`, or null when its handler has no effective function. With a
// non-empty `object_group` the function and the handler are wrapped by `debugger` under that
// group, and a non-zero node id is given.
std::unique_ptr<EventListenerObject> BuildListenerObject(ScriptDebugger* debugger,
                                                         v8::Local<v8::Context> context,
                                                         const EventListenerRecord& record,
                                                         const RefString& object_group);

// The breakpoint domain's listing command: unwraps `object_id` through `debugger` (a failure is
// answered -32000 with the debugger's reason, and `out` is left alone), then gathers the
// object's listeners (depth 1 and no piercing unless given) in the object's context and answers
// their objects, those of capturing listeners first, each group in gathering order.
[[nodiscard]] ResponseStatus ListEventListenersOfObject(
    ScriptDebugger* debugger, v8::Isolate* isolate, const RefString& object_id,
    std::optional<int32_t> depth, std::optional<bool> pierce,
    std::unique_ptr<std::vector<std::unique_ptr<EventListenerObject>>>* out);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_EVENT_LISTENER_LISTING_H_
