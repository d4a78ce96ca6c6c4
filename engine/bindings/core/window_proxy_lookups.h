// The lookups from a script context, a frame or a value to the window, frame and context state
// behind it, and the settings of isolated worlds.
//
//   engine::ScriptContextState* state = engine::ContextStateForWorld(controller, world);
//   v8::Local<v8::Value> proxy = engine::GlobalProxyForWorld(frame, isolate);
//
// This layer knows no frame or window: the frame's window proxies answer through WindowProxyHooks,
// which the frame's script set-up installs at start-up. Until then every lookup answers empty
// (null states, null natives, empty handles; a missing frame gives the null value). Runs on the
// instance's thread; the hooks are set once before use.

#ifndef ENGINE_BINDINGS_CORE_WINDOW_PROXY_LOOKUPS_H_
#define ENGINE_BINDINGS_CORE_WINDOW_PROXY_LOOKUPS_H_

#include <stdint.h>
#include <v8.h>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class ScriptContextState;
class ScriptWorld;
class WrappableObject;

struct WindowProxyHooks {
  // The window interface's record (FindHolder finds windows by it); may be null.
  const WrapperTypeRecord* window_record = nullptr;
  // The usable context state of a frame's script controller in a world, or null.
  ScriptContextState* (*context_state_for_world)(const void* controller,
                                                 const ScriptWorld& world) = nullptr;
  // The global proxy of a frame in the world of the current context, or empty.
  v8::Local<v8::Value> (*global_proxy_for_world)(const void* frame, v8::Isolate* isolate) = nullptr;
  // The frame of a window object whose frame still has its client, or null.
  const void* (*frame_of_window)(WrappableObject* window) = nullptr;
};

// Installs the hooks (null restores the empty answers).
void SetWindowProxyHooks(const WindowProxyHooks* hooks);

// The window object behind a value (its holder of the window interface), or null.
WrappableObject* ToWindowObject(v8::Isolate* isolate, v8::Local<v8::Value> value);
WrappableObject* WindowObjectOfContext(v8::Local<v8::Context> context);
WrappableObject* CurrentWindowObject(v8::Isolate* isolate);
WrappableObject* EnteredWindowObject(v8::Isolate* isolate);
const void* FrameOfContext(v8::Local<v8::Context> context);
// True when `object`'s interface is the hooks' window interface.
bool IsWindowObject(const WrappableObject* object);
// The frame of a window object while that frame has its client, else null.
const void* FrameOfWindow(WrappableObject* window);
ScriptContextState* ContextStateForWorld(const void* controller, const ScriptWorld& world);
v8::Local<v8::Value> GlobalProxyForWorld(const void* frame, v8::Isolate* isolate);

// Isolated-world settings, by world id.
// A non-null origin is stored for the world (replacing an older one); null removes the entry.
void SetIsolatedWorldOrigin(int32_t world_id, base::RefPtr<runtime_base::SecurityOrigin> origin);
// The origin stored for the world's id, or null.
base::RefPtr<runtime_base::SecurityOrigin> IsolatedWorldOrigin(const ScriptWorld& world);
void SetIsolatedWorldHumanReadableName(int32_t world_id, const RefString& name);
RefString IsolatedWorldHumanReadableName(int32_t world_id);
// A non-empty policy text sets the world's own-policy flag; an empty or null one removes it.
void SetIsolatedWorldHasOwnPolicy(int32_t world_id, const RefString& policy);
// The flag of the current context's world when it is an isolated world with one, else 0.
int32_t CurrentIsolatedWorldFlag(v8::Isolate* isolate);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_WINDOW_PROXY_LOOKUPS_H_
