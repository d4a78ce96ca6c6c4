#include "engine/inspector/event_listener_listing.h"

#include <stdint.h>

#include <limits>
#include <string>
#include <utility>

#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/events/event_listener_store.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/event_handler_listener.h"
#include "engine/html/window_object.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/script_debugger.h"

namespace engine {
namespace {

constexpr char kObjectContextGoneMessage[] = "the script object has no usable context";

// How far a handler's prototypes and bound functions are followed: further links are not looked
// at (script can build chains of any length).
constexpr int32_t kMaxPrototypeSteps = 1024;
constexpr int32_t kMaxBoundSteps = 64;

// The script world a listener belongs to, or null when it has none any more. Event handlers
// (set by attribute or by property) belong to the world of the function they run.
const ScriptWorld* WorldOfListener(v8::Isolate* isolate, EventListener* listener,
                                   v8::Local<v8::Object> handler) {
  if (listener->IsScriptListener()) return &static_cast<ScriptEventListener*>(listener)->world();
  v8::Local<v8::Context> creation;
  if (!handler->GetCreationContext().ToLocal(&creation)) return nullptr;
  ScriptContextState* state = ScriptContextState::FromContextIfAny(creation);
  return state != nullptr ? &state->world() : nullptr;
}

// The listener's handler object, or empty: a script listener's object, an event handler's
// function (an attribute's text compiled now when it was not yet). Listeners of the engine's own
// have none.
v8::Local<v8::Object> HandlerObjectOf(v8::Isolate* isolate, EventListener* listener) {
  if (listener->IsScriptListener()) {
    return static_cast<ScriptEventListener*>(listener)->GetListenerObject();
  }
  if (!listener->IsAttributeListener()) return {};
  auto* handler = dynamic_cast<EventHandlerListener*>(listener);
  if (handler == nullptr) return {};
  v8::Local<v8::Value> function = handler->HandlerFunction(isolate);
  if (function.IsEmpty() || !function->IsObject()) return {};
  return function.As<v8::Object>();
}

// The context of `world` in the frame showing `context` (a document), or empty when that world
// has no usable context there (or the context is not a frame's document).
v8::Local<v8::Context> WorldContextIn(ExecutionContext* context, const ScriptWorld* world) {
  if (world == nullptr || !context->IsDocument()) return {};
  InProcessFrame* frame = static_cast<Document*>(context)->frame();
  if (frame == nullptr) return {};
  ScriptContextState* state = ContextStateForWorld(&frame->script(), *world);
  return state != nullptr ? state->GetContext() : v8::Local<v8::Context>();
}

bool SameContext(v8::Local<v8::Context> a, v8::Local<v8::Context> b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return a == b;
}

// The value of `name` on `object` or its prototypes when it is an ordinary data property; empty
// for an accessor (whose getter would run page script), behind a proxy, or when there is none.
v8::Local<v8::Value> DataPropertyOf(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                                    v8::Local<v8::Name> name) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> value_key = v8::String::NewFromUtf8Literal(isolate, "value");
  v8::Local<v8::Value> current = object;
  for (int32_t step = 0; step < kMaxPrototypeSteps && current->IsObject(); ++step) {
    v8::Local<v8::Object> holder = current.As<v8::Object>();
    // A proxy's traps are page script.
    if (holder->IsProxy()) return {};
    v8::Local<v8::Value> descriptor;
    if (!holder->GetOwnPropertyDescriptor(context, name).ToLocal(&descriptor)) return {};
    if (descriptor->IsObject()) {
      v8::Local<v8::Object> fields = descriptor.As<v8::Object>();
      // Only a data descriptor has a value of its own; an accessor's would be looked up on the
      // descriptor's prototypes.
      bool has_value = false;
      if (!fields->HasOwnProperty(context, value_key).To(&has_value) || !has_value) return {};
      v8::Local<v8::Value> value;
      if (!fields->Get(context, value_key).ToLocal(&value)) return {};
      return value;
    }
    current = holder->GetPrototype();
  }
  return {};
}

}  // namespace

v8::Local<v8::Function> EffectiveListenerFunction(v8::Local<v8::Context> context,
                                                  v8::Local<v8::Object> handler) {
  if (handler.IsEmpty()) return {};
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handles(isolate);
  // Nothing the lookup meets may throw into the caller.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> callable = handler;
  if (!handler->IsFunction()) {
    callable =
        DataPropertyOf(context, handler, v8::String::NewFromUtf8Literal(isolate, "handleEvent"));
  }
  if (callable.IsEmpty() || !callable->IsFunction()) return {};
  v8::Local<v8::Function> function = callable.As<v8::Function>();
  // A bound function runs the one it binds, and that one has the script position.
  for (int32_t step = 0; step < kMaxBoundSteps; ++step) {
    v8::Local<v8::Value> target = function->GetBoundFunction();
    if (!target->IsFunction()) break;
    function = target.As<v8::Function>();
  }
  return handles.Escape(function);
}

void CollectTargetListeners(v8::Isolate* isolate, EventTarget* target, Node* node,
                            bool all_contexts, EventListenerRecordVector* out) {
  ExecutionContext* context = target->GetExecutionContext();
  if (context == nullptr) return;
  EventListenerStore* store = target->GetListenerStore();
  if (store == nullptr) return;
  const int32_t node_id =
      node != nullptr ? static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(node)) : 0;
  v8::Local<v8::Context> current =
      isolate->InContext() ? isolate->GetCurrentContext() : v8::Local<v8::Context>();
  for (const RefString& type : target->EventTypes()) {
    ListenerVector* listeners = store->Find(InternedString(type));
    if (listeners == nullptr) continue;
    // Note: a handler attribute compiled below may change the store; each entry is read by
    // index against the vector's size at that moment.
    for (uint32_t i = 0; i < listeners->size(); ++i) {
      const ListenerEntry entry = listeners->at(i);
      EventListener* listener = entry.listener();
      // Script listeners, and the event handlers of attributes and properties; the engine's own
      // listeners have no script handler to show.
      if (!listener->IsScriptListener() && !listener->IsAttributeListener()) continue;
      v8::Local<v8::Object> handler = HandlerObjectOf(isolate, listener);
      if (handler.IsEmpty()) continue;
      if (!all_contexts) {
        v8::Local<v8::Context> world_context =
            WorldContextIn(context, WorldOfListener(isolate, listener, handler));
        if (!SameContext(world_context, current)) continue;
      }
      out->push_back({type, entry.capture(), entry.passive(), entry.once(), handler, node_id});
    }
  }
}

void GatherEventListeners(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t depth,
                          bool pierce, EventListenerRecordVector* out) {
  if (value.IsEmpty()) return;
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  // A node: it and the nodes below it that have listeners.
  if (data->HasInstance(&Node::kWrapperTypeRecord, value)) {
    auto* node = static_cast<Node*>(NativeOfWrapper(value.As<v8::Object>()));
    if (node == nullptr) return;
    std::vector<Node*> nodes;
    NodeTreeAgent::CollectNodes(
        node, depth >= 0 ? depth : std::numeric_limits<int32_t>::max(), pierce,
        [](Node* candidate) { return candidate->HasEventListeners(); }, &nodes);
    for (Node* found : nodes) CollectTargetListeners(isolate, found, found, pierce, out);
    return;
  }
  // Another event target, or the window behind a global.
  EventTarget* target = nullptr;
  if (data->HasInstance(&EventTarget::kWrapperTypeRecord, value)) {
    target = static_cast<EventTarget*>(NativeOfWrapper(value.As<v8::Object>()));
  } else if (WrappableObject* window = ToWindowObject(isolate, value);
             window != nullptr && IsWindowObject(window)) {
    target = static_cast<WindowObject*>(window);
  }
  if (target != nullptr) CollectTargetListeners(isolate, target, nullptr, false, out);
}

std::unique_ptr<EventListenerObject> BuildListenerObject(ScriptDebugger* debugger,
                                                         v8::Local<v8::Context> context,
                                                         const EventListenerRecord& record,
                                                         const RefString& object_group) {
  if (record.handler.IsEmpty()) return nullptr;
  v8::Local<v8::Function> function = EffectiveListenerFunction(context, record.handler);
  if (function.IsEmpty()) return nullptr;
  auto object = std::make_unique<EventListenerObject>();
  object->type = record.type;
  object->capture = record.capture;
  object->passive = record.passive;
  object->once = record.once;
  object->script_id = MakeProtocolTextFromUtf8(std::to_string(function->ScriptId()));
  object->line = function->GetScriptLineNumber();
  object->column = function->GetScriptColumnNumber();
  if (object_group.IsEmpty() || debugger == nullptr) return object;
  // A wrap that fails leaves its field out: an empty text is no JSON value.
  RefString wrapped = debugger->WrapObject(context, function, object_group);
  if (!wrapped.IsEmpty()) object->handler = wrapped;
  RefString registered = debugger->WrapObject(context, record.handler, object_group);
  if (!registered.IsEmpty()) object->registered_handler = registered;
  if (record.backend_node_id != 0) object->backend_node_id = record.backend_node_id;
  return object;
}

ResponseStatus ListEventListenersOfObject(
    ScriptDebugger* debugger, v8::Isolate* isolate, const RefString& object_id,
    std::optional<int32_t> depth, std::optional<bool> pierce,
    std::unique_ptr<std::vector<std::unique_ptr<EventListenerObject>>>* out) {
  if (debugger == nullptr) return ResponseStatus::ServerError(kNotAvailableMessage);
  v8::HandleScope handles(isolate);
  RefString error;
  v8::Local<v8::Value> value;
  v8::Local<v8::Context> context;
  RefString group;
  if (!debugger->UnwrapObjectInGroup(object_id, &error, &value, &context, &group)) {
    return ResponseStatus::ServerError(error);
  }
  if (context.IsEmpty()) return ResponseStatus::ServerError(kObjectContextGoneMessage);
  v8::Context::Scope in_context(context);
  *out = std::make_unique<std::vector<std::unique_ptr<EventListenerObject>>>();
  EventListenerRecordVector records;
  GatherEventListeners(isolate, value, depth.value_or(1), pierce.value_or(false), &records);
  // Capturing listeners first, across all nodes; then the others.
  for (bool capture : {true, false}) {
    for (const EventListenerRecord& record : records) {
      if (record.capture != capture) continue;
      std::unique_ptr<EventListenerObject> object =
          BuildListenerObject(debugger, context, record, group);
      if (object != nullptr) (*out)->push_back(std::move(object));
    }
  }
  return ResponseStatus::Success();
}

}  // namespace engine
