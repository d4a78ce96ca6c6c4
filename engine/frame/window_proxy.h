// WindowProxy: one frame's script context in one world, behind the global proxy that scripts
// hold as that frame's window; FrameWindowProxies, the frame's set of them (the main world's and
// one per isolated world).
//
//   engine::WindowProxy* proxy =
//   frame->script().window_proxies().ForWorld(engine::MainScriptWorld());
//   proxy->InitializeIfNeeded();
//   v8::Local<v8::Context> context = proxy->script_context()->GetContext();
//   proxy->DisposeContext(engine::kGlobalObjectIsDetached);   // navigation: the proxy is kept
//
// A proxy makes its context from the window interface's global template, ties the global proxy,
// the window object and its prototypes to the frame's native window (with the popup controller's
// accessor on a popup page), sets the activity logger and the security token, publishes the
// document as `window.document`, tells the instance's debugger link of the new context, runs the
// per-type installation hook for the window in the main world, and keeps the document's named
// items as properties of the document wrapper. Disposal tells the debugger link first and the
// context-disposal notifier after. Disposing with kGlobalObjectIsDetached keeps the global
// proxy so that the next context reuses it (script references to the window survive
// navigation); kFrameIsDetached drops it. Broken invariants end the process. Main thread only;
// the set belongs to its frame's script controller.
//
// Every initialisation is a complete trace event (kWindowProxyTraceCategory,
// kWindowProxyInitializeEvent, argument "isMainFrame") and a sample, in microseconds, of the
// main-frame or the other-frame initialisation-time histogram.
//
// When a frame takes another's place, the old frame's proxies hand their global proxies over
// (ReleaseGlobalProxies, after their contexts were disposed with kGlobalObjectIsDetached) and the
// new frame's proxies take them (SetGlobalProxies), so that script references to the old window
// reach the new one. A proxy that holds a global proxy already cannot take another (a broken
// invariant).
//
// InstallFrameScriptHooks() makes the binding layer's window lookups and context owners answer
// from frames and their proxies, documents answer the start-up's policy and feature-use hooks,
// and gives engine start-up the cross-origin checks and heap-snapshot groups to install: call it
// once, before StartMainThreadScriptEngine.

#ifndef ENGINE_FRAME_WINDOW_PROXY_H_
#define ENGINE_FRAME_WINDOW_PROXY_H_

#include <stdint.h>
#include <v8.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class Document;
class InProcessFrame;
class WrappableObject;

// Lifecycles of a window proxy's context.
inline constexpr int32_t kContextUninitialized = 0;
inline constexpr int32_t kContextInitialized = 1;
inline constexpr int32_t kGlobalObjectIsDetached = 2;
inline constexpr int32_t kFrameIsDetached = 3;

inline constexpr char kWindowProxyTraceCategory[] = "kiln.engine";
inline constexpr char kWindowProxyInitializeEvent[] = "WindowProxy::Initialize";
inline constexpr char kMainFrameInitializeHistogram[] =
    "Kiln.Frame.WindowProxyInitializeMicroseconds.MainFrame";
inline constexpr char kSubframeInitializeHistogram[] =
    "Kiln.Frame.WindowProxyInitializeMicroseconds.Subframe";

class WindowProxy {
 public:
  WindowProxy(v8::Isolate* isolate, InProcessFrame* frame, PlainRefPointer<ScriptWorld> world);
  ~WindowProxy();
  WindowProxy(const WindowProxy&) = delete;
  WindowProxy& operator=(const WindowProxy&) = delete;

  // Creates and sets up the context (lifecycle 1).
  void Initialize();
  // Initialize unless a context is initialised already or the frame is detached; true when a
  // context is initialised afterwards.
  bool InitializeIfNeeded();
  void CreateContext();
  void SetUpPrototypeChain();
  // The per-context data's activity logger: the one registered for the world and the URL of the
  // frame's document (an empty URL without a document).
  void UpdateActivityLogger();
  // Stores the document's wrapper in the global object's cached-document slot.
  void UpdateDocumentProperty();
  // Sets the context's security token for `origin`: the default token (the global itself) when
  // script set the domain of the main world's origin or of an isolated world's frame, so that
  // every access goes through the access check.
  void SetSecurityToken(const runtime_base::SecurityOrigin* origin);
  // The security token again, after the document's origin changed (lifecycle 1 only).
  void UpdateSecurityOrigin();
  // The activity logger, the document property and, in lifecycle 1 and 3, the security token of
  // the document's origin.
  void UpdateDocument();
  // Disposes of the current context (lifecycle 1 only) and moves to `next` (2 or 3).
  void DisposeContext(int32_t next);
  // Keep the document wrapper's named-item properties (lifecycle 1 only).
  void NamedItemAdded(Document* document, const std::string& name);
  void NamedItemRemoved(Document* document, const std::string& name);
  // Releases the script context, the global proxy and the world.
  void Destroy();
  // Hands the held global proxy over (empty when there is none); the proxy holds none afterwards.
  v8::Local<v8::Object> ReleaseGlobalProxy();
  // Takes `global_proxy` over for the next context and makes that context unless the frame is
  // detached; holding one already is a broken invariant.
  void SetGlobalProxy(v8::Local<v8::Object> global_proxy);

  int32_t lifecycle() const { return lifecycle_; }
  ScriptWorld& world() const { return *world_; }
  InProcessFrame* frame() const { return frame_; }
  ScriptContextState* script_context() const { return script_context_.get(); }
  // The held global proxy, or empty.
  v8::Local<v8::Object> GlobalProxy() const { return global_proxy_.Get(isolate_); }
  // The held global proxy while the context is initialised (lifecycle 1), else empty.
  v8::Local<v8::Object> GlobalProxyIfInitialized() const {
    return lifecycle_ == kContextInitialized ? GlobalProxy() : v8::Local<v8::Object>();
  }

 private:
  // The work of Initialize, inside its trace event and timing.
  void InitializeContext();
  void SetSecurityTokenOrDefault(v8::Local<v8::Context> context, const std::string& token);

  v8::Isolate* isolate_;
  InProcessFrame* frame_;
  PlainRefPointer<ScriptWorld> world_;
  v8::Global<v8::Object> global_proxy_;
  int32_t lifecycle_ = kContextUninitialized;
  PlainRefPointer<ScriptContextState> script_context_;
};

// One world's global proxy, handed from a frame to the frame that replaces it.
struct WorldGlobalProxy {
  PlainRefPointer<ScriptWorld> world;
  v8::Local<v8::Object> global_proxy;
};

class FrameWindowProxies {
 public:
  FrameWindowProxies(v8::Isolate* isolate, InProcessFrame* frame);
  ~FrameWindowProxies();

  // The proxy of `world`, made (uninitialised) on first use.
  WindowProxy* ForWorld(ScriptWorld& world);
  // The main world's proxy.
  WindowProxy* MainWorldProxy() { return main_world_.get(); }
  // Every proxy disposes its context (the main world's first, then each isolated world's).
  void DisposeContexts(int32_t next);
  // Every initialised proxy updates its document property and security token.
  void UpdateDocument();
  // Every initialised proxy sets its security token again (script changed the document origin).
  void UpdateSecurityOrigin();
  void NamedItemAdded(Document* document, const std::string& name);
  void NamedItemRemoved(Document* document, const std::string& name);
  // Every proxy releases its context, global proxy and world.
  void DestroyAll();
  // Appends every proxy's world and global proxy (the main world's first, then the isolated
  // worlds' in id order), leaving the proxies without one.
  void ReleaseGlobalProxies(std::vector<WorldGlobalProxy>* out);
  // Each world's proxy (made when needed) takes its global proxy over, in vector order.
  void SetGlobalProxies(const std::vector<WorldGlobalProxy>& proxies);

 private:
  v8::Isolate* isolate_;
  InProcessFrame* frame_;
  std::unique_ptr<WindowProxy> main_world_;
  std::map<int32_t, std::unique_ptr<WindowProxy>> isolated_worlds_;
};

// The security token of an origin for fast access checks: its serialisation, empty for an
// origin that may only access itself (an opaque one) and for none.
std::string OriginSecurityToken(const runtime_base::SecurityOrigin* origin);

// The value of the document's named item `name`: a single inline frame's window, a single
// element's wrapper, or the items as a script array; empty when it has none.
v8::Local<v8::Value> GetDocumentNamedItem(Document* document, const std::string& name,
                                          v8::Local<v8::Object> creation_context,
                                          v8::Isolate* isolate);
// The accessor getter of named items on document wrappers.
void DocumentNamedItemGetter(v8::Local<v8::Name> name,
                             const v8::PropertyCallbackInfo<v8::Value>& info);
// The global proxy of `frame` in the current context's world (initialising its context when
// needed); the null value for no frame.
v8::Local<v8::Value> FrameGlobalProxyForWorld(InProcessFrame* frame, v8::Isolate* isolate);
// A script value of an event target: null for none, a window's global proxy, else its wrapper.
v8::Local<v8::Value> EventTargetToScriptValue(WrappableObject* target,
                                              v8::Local<v8::Object> creation_context,
                                              v8::Isolate* isolate);

// Installs the window lookups, script context owners, document origin observer and engine
// start-up hooks of the binding layer for frames.
void InstallFrameScriptHooks();

}  // namespace engine

#endif  // ENGINE_FRAME_WINDOW_PROXY_H_
