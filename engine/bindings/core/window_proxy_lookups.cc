/*
 * Finds the window, frame, context state or global proxy behind a script value or context, and
 * keeps settings for isolated worlds. Context lookups share one path: from the context to its
 * global object, to the holder carrying the window record, to the native object and, where asked,
 * to its frame. Frame and controller questions go to the installed hooks, and a hook is tested
 * before it is called, so a partly filled table also gives empty answers. The settings are
 * independent of the hooks and sit in maps for the whole process.
 */
#include "engine/bindings/core/window_proxy_lookups.h"

#include <unordered_map>
#include <utility>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {
namespace {

// Not owned: the pointer is kept as given, so the hook table has to outlive its use here.
const WindowProxyHooks* g_hooks = nullptr;

struct IsolatedWorldSettings {
  std::unordered_map<int32_t, base::RefPtr<runtime_base::SecurityOrigin>> origins;
  std::unordered_map<int32_t, RefString> names;
  // Holds 1 for a world with its own policy; a world without one has no entry.
  std::unordered_map<int32_t, int32_t> own_policy;
};

IsolatedWorldSettings& Settings() {
  // Allocated once and never destroyed, so the maps stay usable during static destruction at exit.
  static IsolatedWorldSettings* settings = new IsolatedWorldSettings;
  return *settings;
}

}  // namespace

void SetWindowProxyHooks(const WindowProxyHooks* hooks) { g_hooks = hooks; }

WrappableObject* ToWindowObject(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsObject() || g_hooks == nullptr ||
      g_hooks->window_record == nullptr) {
    return nullptr;
  }
  v8::Local<v8::Object> holder =
      EngineInstanceData::From(isolate)->FindHolder(g_hooks->window_record, value);
  return holder.IsEmpty() ? nullptr : NativeOfWrapper(holder);
}

WrappableObject* WindowObjectOfContext(v8::Local<v8::Context> context) {
  if (context.IsEmpty()) return nullptr;
  return ToWindowObject(context->GetIsolate(), context->Global());
}

WrappableObject* CurrentWindowObject(v8::Isolate* isolate) {
  return WindowObjectOfContext(isolate->GetCurrentContext());
}

WrappableObject* EnteredWindowObject(v8::Isolate* isolate) {
  return WindowObjectOfContext(isolate->GetEnteredOrMicrotaskContext());
}

const void* FrameOfContext(v8::Local<v8::Context> context) {
  return FrameOfWindow(WindowObjectOfContext(context));
}

// Compares record addresses, so only an object answering the very record in the hooks matches. The
// test for a null window record keeps an object with a null record from counting as a window.
bool IsWindowObject(const WrappableObject* object) {
  return object != nullptr && g_hooks != nullptr && g_hooks->window_record != nullptr &&
         object->GetWrapperTypeRecord() == g_hooks->window_record;
}

const void* FrameOfWindow(WrappableObject* window) {
  if (window == nullptr || g_hooks == nullptr || g_hooks->frame_of_window == nullptr) {
    return nullptr;
  }
  return g_hooks->frame_of_window(window);
}

ScriptContextState* ContextStateForWorld(const void* controller, const ScriptWorld& world) {
  if (controller == nullptr || g_hooks == nullptr || g_hooks->context_state_for_world == nullptr) {
    return nullptr;
  }
  ScriptContextState* state = g_hooks->context_state_for_world(controller, world);
  // A state that exists but is not usable is reported as null, so callers need only one test.
  return state != nullptr && state->IsUsable() ? state : nullptr;
}

v8::Local<v8::Value> GlobalProxyForWorld(const void* frame, v8::Isolate* isolate) {
  // A missing frame gives script null, a value that can be handed on, whereas a missing hook gives
  // an empty handle. Callers have to tell the two apart.
  if (frame == nullptr) return v8::Null(isolate);
  if (g_hooks == nullptr || g_hooks->global_proxy_for_world == nullptr) return {};
  return g_hooks->global_proxy_for_world(frame, isolate);
}

void SetIsolatedWorldOrigin(int32_t world_id, base::RefPtr<runtime_base::SecurityOrigin> origin) {
  if (!origin) {
    Settings().origins.erase(world_id);
    return;
  }
  Settings().origins[world_id] = std::move(origin);
}

base::RefPtr<runtime_base::SecurityOrigin> IsolatedWorldOrigin(const ScriptWorld& world) {
  auto found = Settings().origins.find(world.id());
  return found == Settings().origins.end() ? nullptr : found->second;
}

void SetIsolatedWorldHumanReadableName(int32_t world_id, const RefString& name) {
  // An empty name is stored like any other; unlike the origin and policy setters, this one removes
  // nothing.
  Settings().names[world_id] = name;
}

RefString IsolatedWorldHumanReadableName(int32_t world_id) {
  auto found = Settings().names.find(world_id);
  return found == Settings().names.end() ? RefString() : found->second;
}

void SetIsolatedWorldHasOwnPolicy(int32_t world_id, const RefString& policy) {
  if (policy.IsEmpty()) {
    Settings().own_policy.erase(world_id);
  } else {
    // The policy text itself is not kept, only the fact that there is one.
    Settings().own_policy[world_id] = 1;
  }
}

int32_t CurrentIsolatedWorldFlag(v8::Isolate* isolate) {
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The window test comes first, so a context whose global is not a window gives 0 before its
  // state is read.
  if (context.IsEmpty() || CurrentWindowObject(isolate) == nullptr) return 0;
  const ScriptWorld& world = ScriptContextState::FromContext(context)->world();
  if (world.kind() != kScriptWorldKindIsolated) return 0;
  auto found = Settings().own_policy.find(world.id());
  return found == Settings().own_policy.end() ? 0 : found->second;
}

}  // namespace engine
