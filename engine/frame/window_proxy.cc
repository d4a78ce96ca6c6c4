/*
 * Connects a frame to the script contexts of its worlds. Each WindowProxy makes a context on
 * demand, binds the frame's window object to the context's global objects, and sets the security
 * token that decides which contexts may reach each other directly. The global proxy outlives a
 * context: disposal for a navigation detaches it and the next context takes it over, so references
 * held by script keep working. FrameWindowProxies passes frame-wide events on to the worlds'
 * proxies, and the hooks installed at the end let the bindings ask about frames without knowing
 * their classes.
 */
#include "engine/frame/window_proxy.h"

#include <string.h>

#include <utility>
#include <vector>

#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "base/time/time_values.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/element_animation_hooks.h"
#include "engine/animation/script_promise_slot.h"
#include "engine/animation/timelines/page_animation_driver.h"
#include "engine/animation/transition_update.h"
#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/engine_idle_notifier.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/bindings/support/per_type_installation_hook.h"
#include "engine/bindings/support/world_activity_logger.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/node_heap_snapshot.h"
#include "engine/dom/script_interfaces/worker_messaging_bindings.h"
#include "engine/dom/workers/message_port.h"
#include "engine/dom/workers/worker_global_scope.h"
#include "engine/frame/cross_origin_access.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page_popup_controller.h"
#include "engine/html/canvas/font_text_cache.h"
#include "engine/html/canvas/image_serialization.h"
#include "engine/html/fileapi/blob_bindings.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The serialisation of an opaque origin, which never serves as a token.
constexpr char kOpaqueOriginSerialisation[] = "null";

// The script engine compares security tokens by identity, so token text must be internalized:
// equal text then gives the same string object. The length is passed explicitly, so the text need
// not end at its first zero byte.
v8::Local<v8::String> InternalizedString(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kInternalized,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// The object that holds the window's own properties: the global proxy's prototype.
v8::Local<v8::Object> WindowObjectOf(v8::Local<v8::Object> global_proxy) {
  v8::Local<v8::Value> prototype = global_proxy->GetPrototype();
  KILN_CHECK(prototype->IsObject(), "a global proxy without its global object");
  return prototype.As<v8::Object>();
}

Document* DocumentOfWrapper(v8::Local<v8::Object> holder) {
  // An object with fewer than two internal fields has no room for a wrapper's native data, so this
  // test must come before the native pointer is read.
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &Document::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<Document*>(native);
}

// A complete trace event around one initialisation, with whether the frame is a main frame.
class InitializeTraceEvent {
 public:
  explicit InitializeTraceEvent(bool main_frame)
      : category_(base::GetCategoryEnabled(kWindowProxyTraceCategory)) {
    // With the category off, `active_` stays false and the destructor records nothing. The
    // destructor asks the category again, because tracing may have been switched off during the
    // initialisation.
    if (!category_->IsEnabledForScope()) return;
    const char* names[] = {"isMainFrame"};
    uint8_t types[] = {base::kTraceArgBool};
    base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromBool(main_frame)};
    handle_ =
        base::GetTraceRecorder()->AddTraceEventNow('X', category_, kWindowProxyInitializeEvent,
                                                   nullptr, 0, 1, names, types, values, nullptr, 0);
    active_ = true;
  }
  InitializeTraceEvent(const InitializeTraceEvent&) = delete;
  InitializeTraceEvent& operator=(const InitializeTraceEvent&) = delete;
  ~InitializeTraceEvent() {
    if (active_ && category_->IsEnabledForScope()) {
      base::GetTraceRecorder()->SetTraceEventDuration(category_, kWindowProxyInitializeEvent,
                                                      handle_);
    }
  }

 private:
  const base::TraceCategory* category_;
  base::RecordedEventHandle handle_;
  bool active_ = false;
};

// The initialisation-time histogram of main frames or of other frames, in microseconds.
base::Histogram* InitializeTimeHistogram(bool main_frame) {
  // Each histogram is looked up once and then kept. The range ends at 10'000'000 microseconds,
  // which is ten seconds.
  static base::Histogram* main_frames = base::Histogram::GetOrCreate(
      kMainFrameInitializeHistogram, 0, 10'000'000, 50, base::kReportingFlag);
  static base::Histogram* other_frames = base::Histogram::GetOrCreate(
      kSubframeInitializeHistogram, 0, 10'000'000, 50, base::kReportingFlag);
  return main_frame ? main_frames : other_frames;
}

}  // namespace

// Makes no context yet: the proxy starts without one, and InitializeIfNeeded or SetGlobalProxy
// brings it up later.
WindowProxy::WindowProxy(v8::Isolate* isolate, InProcessFrame* frame,
                         PlainRefPointer<ScriptWorld> world)
    : isolate_(isolate), frame_(frame), world_(std::move(world)) {}

WindowProxy::~WindowProxy() { Destroy(); }

// Returns true when a context is ready, making one if there was none yet or if the last one was
// disposed while the global proxy was kept. A detached frame is refused for good. Callers must
// test the result before they read script_context().
bool WindowProxy::InitializeIfNeeded() {
  if (frame_->is_detached() || lifecycle_ == kFrameIsDetached) return false;
  // A child frame whose first document is still on its way has no window yet: there is no global
  // to make, and scripts that reach for it get null until the document commits.
  if (lifecycle_ != kContextInitialized && frame_->window() == nullptr) return false;
  if (lifecycle_ == kContextUninitialized || lifecycle_ == kGlobalObjectIsDetached) Initialize();
  return true;
}

void WindowProxy::Initialize() {
  const bool main_frame = frame_->IsMainFrame();
  InitializeTraceEvent trace_event(main_frame);
  // Fetched before the clock starts, so that the first lookup of the histogram does not count as
  // initialisation time.
  base::Histogram* histogram = InitializeTimeHistogram(main_frame);
  base::MonotonicTime start = base::MonotonicTime::Now();
  InitializeContext();
  histogram->Add(static_cast<int32_t>((base::MonotonicTime::Now() - start).ToMicroseconds()));
}

// The steps build on each other. The context must exist before the window can be bound to its
// global, and the binding must be done before the document is wrapped with that global as its
// creation context. The token and the evaluation policy are settled before the debugger and the
// client hear of the context, since the client may run its own set-up in it.
void WindowProxy::InitializeContext() {
  ScriptPermitScope permit;
  v8::HandleScope handle_scope(isolate_);
  CreateContext();
  v8::HandleScope inner_scope(isolate_);
  v8::Local<v8::Context> context = script_context_->GetContext();
  v8::Context::Scope context_scope(context);

  // The first context's global proxy is kept for every later context of this world.
  if (global_proxy_.IsEmpty()) {
    global_proxy_.Reset(isolate_, context->Global());
    KILN_CHECK(!global_proxy_.IsEmpty(), "a window context without a global proxy");
  }
  SetUpPrototypeChain();

  Document* document = frame_->document();
  const runtime_base::SecurityOrigin* origin = nullptr;
  // Declared out here so that an isolated world's origin stays alive while the plain pointer
  // `origin` is handed to the debugger below.
  base::RefPtr<runtime_base::SecurityOrigin> world_origin;
  UpdateActivityLogger();
  if (world_->IsMainWorld()) {
    UpdateDocumentProperty();
    origin = document != nullptr ? &document->origin() : nullptr;
    SetSecurityToken(origin);
    // Code generation from strings follows the document's policies.
    if (document != nullptr && !document->policy().AllowsEval()) {
      // Both refusing cases switch evaluation off for the context. Only the enforced one sets a
      // message, because a report-only policy still lets the string run once DocumentAllowsEval
      // has been asked.
      context->AllowCodeGenerationFromStrings(false);
      context->SetErrorMessageForCodeGenerationFromStrings(
          InternalizedString(isolate_, document->policy().EvalRefusalMessage()));
    } else if (document != nullptr && document->policy().ReportsEval()) {
      // A report-only refusal: the engine asks before each evaluation, whose answer reports it
      // and allows it.
      context->AllowCodeGenerationFromStrings(false);
    }
  } else {
    world_origin = IsolatedWorldOrigin(*world_);
    origin = world_origin.get();
    SetSecurityToken(origin);
  }
  if (EngineDebuggerLink* debugger = EngineDebuggerLink::From(isolate_)) {
    debugger->ContextCreated(script_context_.get(), frame_, origin);
  }
  // DisposeContext adds the matching "released" entry, so each context made here shows up in the
  // client's list by its world's id.
  frame_->client().context_events.emplace_back("created", world_->id());
  // Members switched on for this context alone join the window's template members.
  if (world_->IsMainWorld()) {
    RunPerTypeInstallationHook(frame_->window()->GetWrapperTypeRecord(), script_context_.get(), {},
                               {});
    // Last: the client may set the context up further before the document's scripts run in it.
    if (frame_->client().main_world_context_created) {
      frame_->client().main_world_context_created(context);
    }
  } else if (frame_->client().isolated_world_context_created) {
    frame_->client().isolated_world_context_created(context, world_->id());
  }
}

// The logger is chosen by world and document URL, so it is looked up again whenever the frame's
// document changes. Without a document the lookup uses an empty URL. Once the context's data is
// disposed there is nowhere to keep a logger, and the call does nothing.
void WindowProxy::UpdateActivityLogger() {
  ScriptContextData* data = script_context_->per_context_data();
  if (data == nullptr) return;
  Document* document = frame_->document();
  data->set_activity_logger(ActivityLoggerRegistry::FindForContext(
      world_->id(), document != nullptr ? document->url() : std::string()));
}

// Makes the context and its state but binds nothing: the global is still an empty shell until
// SetUpPrototypeChain runs. On return the lifecycle is already kContextInitialized, so code in the
// later steps that asks for this world's proxy does not start a second context.
void WindowProxy::CreateContext() {
  v8::Local<v8::FunctionTemplate> interface_template = WindowInterfaceTemplate(isolate_, *world_);
  v8::Local<v8::ObjectTemplate> global_template = interface_template->InstanceTemplate();
  KILN_CHECK(!global_template.IsEmpty(), "the window interface has no global template");

  // `extensions` keeps a pointer into this vector, which therefore has to live, unchanged, until
  // the context has been made.
  std::vector<const char*> extension_names;
  if (frame_->client().allows_script_extensions) extension_names = RegisteredScriptExtensionNames();
  v8::ExtensionConfiguration extensions(static_cast<int>(extension_names.size()),
                                        extension_names.data());

  // Making the context runs the engine's own set-up, which counts no feature use.
  EngineInstanceData* data = EngineInstanceData::From(isolate_);
  // The previous setting is saved and put back rather than cleared, so that a caller who had
  // already suppressed counting keeps it suppressed.
  bool suppressed = data->use_counting_suppressed();
  data->set_use_counting_suppressed(true);
  v8::MaybeLocal<v8::Value> reused_proxy;
  // After a navigation the held proxy is passed in and the new context's Global() is that same
  // object. For a first context the handle stays empty and the script engine makes a new proxy.
  if (!global_proxy_.IsEmpty()) reused_proxy = global_proxy_.Get(isolate_);
  v8::Local<v8::Context> context =
      v8::Context::New(isolate_, &extensions, global_template, reused_proxy);
  data->set_use_counting_suppressed(suppressed);
  KILN_CHECK(!context.IsEmpty(), "a window context could not be created");

  script_context_ = ScriptContextState::Create(context, world_.get());
  // The owner ties the context's state back to its frame; DisposeContext clears it again.
  script_context_->set_owner(frame_);
  lifecycle_ = kContextInitialized;
}

// Four objects stand for one window here: the global proxy, its prototype (the window object),
// that object's prototype, and the named-properties object behind it. All four get the window's
// native pointer, so a property found on any of them leads to the same window. Only the window
// object is registered as the window's wrapper in this world. The frame must already have its
// window.
void WindowProxy::SetUpPrototypeChain() {
  WindowObject* window = frame_->window();
  KILN_CHECK(window != nullptr, "a window context of a frame without a window");
  const WrapperTypeRecord* record = window->GetWrapperTypeRecord();
  v8::Local<v8::Context> context = script_context_->GetContext();
  v8::Local<v8::Object> global_proxy = context->Global();
  KILN_CHECK(global_proxy == GlobalProxy(), "the context's global is not the held global proxy");

  // A reused proxy had its native fields cleared in DisposeContext, so they are written again for
  // each context.
  SetWrapperNativeInfo(isolate_, global_proxy, record, window);
  global_proxy_.SetWrapperClassId(record->WrapperClassId());

  // The global object is the window's wrapper in this world.
  v8::Local<v8::Object> window_object = WindowObjectOf(global_proxy);
  v8::Local<v8::Object> bound = AssociateWrapperWithNative(isolate_, window, record, window_object);
  // The association hands back the wrapper that counts in this world. Any other object than the
  // one offered means that the window was bound twice, and script would see two identities for it.
  KILN_CHECK(bound == window_object, "the window already has another wrapper in this world");

  v8::Local<v8::Value> window_prototype = window_object->GetPrototype();
  KILN_CHECK(window_prototype->IsObject(), "the window object has no prototype");
  v8::Local<v8::Value> named_properties = window_prototype.As<v8::Object>()->GetPrototype();
  KILN_CHECK(named_properties->IsObject(), "the window prototype has no named-properties object");
  SetWrapperNativeInfo(isolate_, window_prototype.As<v8::Object>(), record, window);
  SetWrapperNativeInfo(isolate_, named_properties.As<v8::Object>(), record, window);
  InstallPopupHostAccessor(context, window_object);
}

// Wraps the document and stores it on the window object under a private key, which page script
// cannot name or overwrite. Running it again replaces the stored value, so after a navigation the
// window does not keep handing out the earlier document. Without a document, script null is
// stored.
void WindowProxy::UpdateDocumentProperty() {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = script_context_->GetContext();
  v8::Context::Scope context_scope(context);
  Document* document = frame_->document();
  v8::Local<v8::Value> wrapper = document != nullptr
                                     ? WrapNative(document, context->Global(), isolate_)
                                     : v8::Null(isolate_).As<v8::Value>();
  KILN_CHECK(!wrapper.IsEmpty(), "the document could not be wrapped");
  v8::Local<v8::Object> window_object = WindowObjectOf(context->Global());
  KILN_CHECK(
      window_object->SetPrivate(context, CachedDocumentKey(isolate_), wrapper).FromMaybe(false),
      "the document could not be stored on the window");
}

// An empty token and the text "null" both mean an origin without an identity of its own. Such
// contexts get the default token, because a shared "null" token would let unrelated opaque origins
// reach each other unchecked.
void WindowProxy::SetSecurityTokenOrDefault(v8::Local<v8::Context> context,
                                            const std::string& token) {
  if (token.empty() || token == kOpaqueOriginSerialisation) {
    context->UseDefaultSecurityToken();
    return;
  }
  context->SetSecurityToken(InternalizedString(isolate_, token));
}

void WindowProxy::SetSecurityToken(const runtime_base::SecurityOrigin* origin) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = script_context_->GetContext();
  // A domain set by script makes access checks go the slow way: the default token matches none.
  if (world_->IsMainWorld() && origin != nullptr && origin->domain_was_set()) {
    context->UseDefaultSecurityToken();
    return;
  }
  std::string token = OriginSecurityToken(origin);
  if (token.empty() || token == kOpaqueOriginSerialisation ||
      world_->kind() != kScriptWorldKindIsolated) {
    SetSecurityTokenOrDefault(context, token);
    return;
  }
  // An isolated world's token joins the frame's own token and the world's.
  Document* document = frame_->document();
  std::string frame_token =
      OriginSecurityToken(document != nullptr ? &document->origin() : nullptr);
  // If the frame has no usable token of its own, the world's token alone would match that world's
  // contexts in frames of any other origin, so the default token is used instead.
  if ((document != nullptr && document->domain_was_set()) || frame_token.empty() ||
      frame_token == kOpaqueOriginSerialisation) {
    context->UseDefaultSecurityToken();
    return;
  }
  SetSecurityTokenOrDefault(context, frame_token + token);
}

// Refreshes what was derived from the previous document. Without a live context there is nothing
// to do, since InitializeContext reads the frame's current document when it runs.
void WindowProxy::UpdateDocument() {
  if (lifecycle_ != kContextInitialized) return;
  UpdateActivityLogger();
  if (world_->IsMainWorld()) UpdateDocumentProperty();
  if (world_->IsMainWorld()) UpdateSecurityOrigin();
}

// Computes the token afresh from the origin that applies to this world: its own for an isolated
// world, the document's for the main world.
void WindowProxy::UpdateSecurityOrigin() {
  if (lifecycle_ != kContextInitialized) return;
  if (!world_->IsMainWorld()) {
    SetSecurityToken(IsolatedWorldOrigin(*world_).get());
    return;
  }
  Document* document = frame_->document();
  SetSecurityToken(document != nullptr ? &document->origin() : nullptr);
}

// Ends the live context. With kGlobalObjectIsDetached the global proxy is kept for the next
// context, as in a navigation; with kFrameIsDetached it is dropped and no context follows.
void WindowProxy::DisposeContext(int32_t next) {
  KILN_CHECK(next == kGlobalObjectIsDetached || next == kFrameIsDetached,
             "a window context disposed into an unknown state");
  // A proxy without a live context keeps its state even when the frame is being detached. That is
  // why InitializeIfNeeded asks the frame itself as well as the lifecycle.
  if (lifecycle_ != kContextInitialized) return;
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = script_context_->GetContext();
  {
    v8::Context::Scope context_scope(context);
    frame_->client().context_events.emplace_back("released", world_->id());
    // The debugger hears while the context is still entered and its per-context data still exists;
    // both end below.
    if (EngineDebuggerLink* debugger = EngineDebuggerLink::From(isolate_)) {
      debugger->ContextWillBeDestroyed(script_context_.get());
    }

    if (next == kGlobalObjectIsDetached) {
      // The global proxy outlives this context: cut it from the window and from the context.
      v8::Local<v8::Object> global_proxy = context->Global();
      KILN_CHECK(global_proxy == GlobalProxy(),
                 "the context's global is not the held global proxy");
      KILN_CHECK(NativeOfWrapper(global_proxy) == NativeOfWrapper(WindowObjectOf(global_proxy)),
                 "the global proxy and the window object name different windows");
      // Script elsewhere may still hold the proxy. With the class id and both native fields
      // cleared it no longer leads to the old window, and DetachGlobal frees it to be attached to
      // the next context.
      global_proxy_.SetWrapperClassId(0);
      global_proxy->SetAlignedPointerInInternalField(0, nullptr);
      global_proxy->SetAlignedPointerInInternalField(1, nullptr);
      context->DetachGlobal();
    }
    script_context_->DisposePerContextData();
    script_context_->set_owner(nullptr);
  }
  EngineIdleNotifier::Instance()->NotifyContextDisposed(isolate_, frame_->IsMainFrame());
  if (next == kFrameIsDetached) global_proxy_.Reset();
  // Set last, so the proxy still counts as initialized while the client's list, the debugger and
  // the idle notifier are served.
  lifecycle_ = next;
}

// Defines an accessor rather than a value: DocumentNamedItemGetter looks the item up at every
// read, so a second element of the same name is found without any change here. A world in which
// the document has no wrapper is skipped.
void WindowProxy::NamedItemAdded(Document* document, const std::string& name) {
  if (lifecycle_ != kContextInitialized) return;
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = script_context_->GetContext();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> wrapper = FindWrapperOfNative(document, isolate_);
  if (wrapper.IsEmpty()) return;
  KILN_CHECK(wrapper
                 ->SetAccessor(context, InternalizedString(isolate_, name),
                               &DocumentNamedItemGetter, nullptr, {}, v8::DEFAULT, v8::None)
                 .FromMaybe(false),
             "a named item could not be defined on the document");
}

// The document must have dropped the item from its own record before this call. With two items
// named "a", removing the first leaves the accessor in place because the name is still known;
// removing the second deletes it.
void WindowProxy::NamedItemRemoved(Document* document, const std::string& name) {
  if (lifecycle_ != kContextInitialized) return;
  if (document->HasNamedItem(name) || document->HasExtraNamedItem(name)) return;
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = script_context_->GetContext();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> wrapper = FindWrapperOfNative(document, isolate_);
  if (wrapper.IsEmpty()) return;
  KILN_CHECK(wrapper->Delete(context, InternalizedString(isolate_, name)).FromMaybe(false),
             "a named item could not be removed from the document");
}

// Only lets go of references: no client or debugger is told and `lifecycle_` does not change, so a
// live context has to go through DisposeContext first. Calling it again, as the destructor does,
// is harmless. Afterwards `world_` is null, and methods that read it must not be called.
void WindowProxy::Destroy() {
  script_context_ = PlainRefPointer<ScriptContextState>();
  global_proxy_.Reset();
  world_ = PlainRefPointer<ScriptWorld>();
}

// Moves the proxy out for another frame to take over. The result is a local handle, so the caller
// needs an open handle scope that lasts until SetGlobalProxy has stored it. It is empty if this
// world never had a context.
v8::Local<v8::Object> WindowProxy::ReleaseGlobalProxy() {
  v8::Local<v8::Object> global_proxy = global_proxy_.Get(isolate_);
  global_proxy_.Reset();
  return global_proxy;
}

// Takes over a proxy that another WindowProxy released. This one must not hold a proxy yet, or
// script would see two identities for one window. The context is made at once if the frame is
// ready for it, and it is built around the given proxy.
void WindowProxy::SetGlobalProxy(v8::Local<v8::Object> global_proxy) {
  KILN_CHECK(global_proxy_.IsEmpty(), "a window proxy given a second global proxy");
  global_proxy_.Reset(isolate_, global_proxy);
  InitializeIfNeeded();
}

FrameWindowProxies::FrameWindowProxies(v8::Isolate* isolate, InProcessFrame* frame)
    : isolate_(isolate), frame_(frame) {}

FrameWindowProxies::~FrameWindowProxies() = default;

// Finds or makes the proxy of a world, but not its context, so the result may still be
// uninitialized. Isolated worlds are found by id, and each proxy holds a reference to its world.
WindowProxy* FrameWindowProxies::ForWorld(ScriptWorld& world) {
  if (world.IsMainWorld()) {
    if (!main_world_) {
      main_world_ = std::make_unique<WindowProxy>(isolate_, frame_, PlainRefPointer(&world));
    }
    return main_world_.get();
  }
  std::unique_ptr<WindowProxy>& proxy = isolated_worlds_[world.id()];
  if (!proxy) proxy = std::make_unique<WindowProxy>(isolate_, frame_, PlainRefPointer(&world));
  return proxy.get();
}

// Like the other calls that go to all worlds, this reaches just the proxies that already exist; a
// world the frame never used gets none.
void FrameWindowProxies::DisposeContexts(int32_t next) {
  if (main_world_) main_world_->DisposeContext(next);
  for (auto& [id, proxy] : isolated_worlds_) proxy->DisposeContext(next);
}

void FrameWindowProxies::UpdateDocument() {
  if (main_world_) main_world_->UpdateDocument();
  for (auto& [id, proxy] : isolated_worlds_) proxy->UpdateDocument();
}

void FrameWindowProxies::UpdateSecurityOrigin() {
  if (main_world_) main_world_->UpdateSecurityOrigin();
  for (auto& [id, proxy] : isolated_worlds_) proxy->UpdateSecurityOrigin();
}

void FrameWindowProxies::NamedItemAdded(Document* document, const std::string& name) {
  if (main_world_) main_world_->NamedItemAdded(document, name);
  for (auto& [id, proxy] : isolated_worlds_) proxy->NamedItemAdded(document, name);
}

void FrameWindowProxies::NamedItemRemoved(Document* document, const std::string& name) {
  if (main_world_) main_world_->NamedItemRemoved(document, name);
  for (auto& [id, proxy] : isolated_worlds_) proxy->NamedItemRemoved(document, name);
}

// The main world's entry comes first and is present even if its proxy had to be made just now,
// possibly with an empty handle. One extra place is reserved for it.
void FrameWindowProxies::ReleaseGlobalProxies(std::vector<WorldGlobalProxy>* out) {
  out->reserve(out->size() + isolated_worlds_.size() + 1);
  WindowProxy* main = ForWorld(MainScriptWorld());
  out->push_back({PlainRefPointer<ScriptWorld>(&main->world()), main->ReleaseGlobalProxy()});
  for (auto& [id, proxy] : isolated_worlds_) {
    out->push_back({PlainRefPointer<ScriptWorld>(&proxy->world()), proxy->ReleaseGlobalProxy()});
  }
}

// Worlds this frame has not used yet get their proxies here through ForWorld. Each must still be
// without a global proxy, because SetGlobalProxy refuses a second one.
void FrameWindowProxies::SetGlobalProxies(const std::vector<WorldGlobalProxy>& proxies) {
  for (const WorldGlobalProxy& entry : proxies) {
    ForWorld(*entry.world)->SetGlobalProxy(entry.global_proxy);
  }
}

void FrameWindowProxies::DestroyAll() {
  if (main_world_) main_world_->Destroy();
  for (auto& [id, proxy] : isolated_worlds_) proxy->Destroy();
}

// An empty string stands for "no token": a missing origin and a unique one both give it, and the
// callers turn it into the context's default token.
std::string OriginSecurityToken(const runtime_base::SecurityOrigin* origin) {
  if (origin == nullptr || origin->IsUnique()) return std::string();
  return origin->ToString();
}

// The number of matches decides the kind of result. No match gives an empty handle, and one match
// gives the element, or its frame's window if it has a content frame. Several give an array in the
// order of NamedItemsOf, in which frame elements appear as elements and not as windows. An empty
// handle also comes back when wrapping or storing an element fails.
v8::Local<v8::Value> GetDocumentNamedItem(Document* document, const std::string& name,
                                          v8::Local<v8::Object> creation_context,
                                          v8::Isolate* isolate) {
  if (!document->HasNamedItem(name) && !document->HasExtraNamedItem(name)) return {};
  std::vector<Document::NamedItem> items = document->NamedItemsOf(name);
  if (items.empty()) return {};
  if (items.size() == 1) {
    if (items[0].content_frame != nullptr) {
      return FrameGlobalProxyForWorld(items[0].content_frame, isolate);
    }
    return WrapNative(items[0].element, creation_context, isolate);
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> collection = v8::Array::New(isolate, static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    v8::Local<v8::Value> element = WrapNative(items[i].element, creation_context, isolate);
    if (element.IsEmpty() ||
        !collection->CreateDataProperty(context, static_cast<uint32_t>(i), element)
             .FromMaybe(false)) {
      return {};
    }
  }
  return collection;
}

void DocumentNamedItemGetter(v8::Local<v8::Name> name,
                             const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Leaving without a return value gives script undefined; that covers symbols here and holders
  // that are no document wrapper below.
  if (!name->IsString()) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Object> holder = info.Holder();
  Document* document = DocumentOfWrapper(holder);
  if (document == nullptr) return;
  v8::String::Utf8Value text(isolate, name);
  v8::Local<v8::Value> item =
      GetDocumentNamedItem(document, std::string(*text, text.length()), holder, isolate);
  if (!item.IsEmpty()) {
    info.GetReturnValue().Set(item);
    return;
  }
  // The accessor can hide a property of the same name further up. If the document has no such item
  // at the time of the read, the value from the prototype chain is returned, as if the accessor
  // were not there.
  v8::Local<v8::Value> inherited;
  if (holder
          ->GetRealNamedPropertyInPrototypeChain(isolate->GetCurrentContext(),
                                                 name.As<v8::String>())
          .ToLocal(&inherited)) {
    info.GetReturnValue().Set(inherited);
  }
}

// Gives the frame's window as the running script's own world sees it, so a global never crosses
// from one world into another. Some context must be entered, because the world is read from it.
// Script null stands for a missing frame and for a world without a live context in that frame.
v8::Local<v8::Value> FrameGlobalProxyForWorld(InProcessFrame* frame, v8::Isolate* isolate) {
  if (frame == nullptr) return v8::Null(isolate);
  ScriptContextState* current = ScriptContextState::FromContext(isolate->GetCurrentContext());
  WindowProxy* proxy = frame->WindowProxyForWorld(current->world());
  if (proxy->lifecycle() != kContextInitialized) return v8::Null(isolate);
  return proxy->GlobalProxy();
}

v8::Local<v8::Value> EventTargetToScriptValue(WrappableObject* target,
                                              v8::Local<v8::Object> creation_context,
                                              v8::Isolate* isolate) {
  if (target == nullptr) return v8::Null(isolate);
  // A window is handed out as its frame's global proxy, never as the window object behind it: the
  // proxy is the identity script knows, and it survives navigations. The match is by interface
  // name.
  if (strcmp(target->GetWrapperTypeRecord()->interface_name,
             WindowObject::kWrapperTypeRecord.interface_name) == 0) {
    return FrameGlobalProxyForWorld(static_cast<WindowObject*>(target)->frame(), isolate);
  }
  return WrapNative(target, creation_context, isolate);
}

namespace {

// The hook passes its arguments as const and untyped, hence the casts; `controller` must be a
// FrameScriptController. Looking a world up here may make its proxy but no context, and without a
// live context the answer is null.
ScriptContextState* ContextStateOfController(const void* controller, const ScriptWorld& world) {
  auto* script = static_cast<FrameScriptController*>(const_cast<void*>(controller));
  WindowProxy* proxy = script->window_proxies().ForWorld(const_cast<ScriptWorld&>(world));
  return proxy->lifecycle() == kContextInitialized ? proxy->script_context() : nullptr;
}

v8::Local<v8::Value> GlobalProxyOfFrame(const void* frame, v8::Isolate* isolate) {
  return FrameGlobalProxyForWorld(static_cast<InProcessFrame*>(const_cast<void*>(frame)), isolate);
}

const void* FrameOfWindowObject(WrappableObject* window) {
  return static_cast<WindowObject*>(window)->frame();
}

ExecutionContext* DocumentOfWindow(WrappableObject* window) {
  return static_cast<WindowObject*>(window)->document();
}

bool IsDocumentContext(const ExecutionContext* context) { return context->IsDocument(); }

void DocumentOriginChanged(Document* document) {
  // A document that its frame no longer shows must not alter the tokens, which belong to the
  // document now in the frame.
  if (document->frame() != nullptr && document->frame()->document() == document) {
    document->frame()->script().window_proxies().UpdateSecurityOrigin();
  }
}

// An owner that is not a document gets a refusal without any policy being asked.
bool DocumentAllowsEval(ExecutionContext* owner) {
  // Asked as evaluation is attempted: each refusing policy reports; the exception the script
  // engine raises tells the author.
  return owner->IsDocument() && static_cast<Document*>(owner)->policy().AllowsEvalAndReport(
                                    "A string was not run as script", 0);
}

ExecutionContext* WorkerScopeOfGlobal(WrappableObject* global) {
  return static_cast<WorkerGlobalScope*>(global);
}

// A document counts on its page; a worker's scope in its own counter, which tells its page.
void CountDocumentFeature(ExecutionContext* owner, uint16_t feature_id) {
  if (owner->IsDocument()) {
    static_cast<Document*>(owner)->CountFeatureUse(feature_id);
  } else if (WorkerGlobalScope::From(owner) != nullptr) {
    owner->CountFeature(feature_id);
  }
}

// The script state an animation promise of a document settles in: that of the document's frame in
// the world, while the document is the one its frame shows.
ScriptContextState* PromiseSlotStateOf(ExecutionContext* context, const ScriptWorld& world) {
  if (context == nullptr || !context->IsDocument()) return nullptr;
  auto* document = static_cast<Document*>(context);
  InProcessFrame* frame = document->frame();
  if (frame == nullptr || frame->document() != document) return nullptr;
  return ContextStateOfController(&frame->script(), world);
}

// The engine stopped script while a listener of `owner` ran: a document's frame keeps that.
void MarkFrameScriptTerminated(ExecutionContext* owner) {
  if (!owner->IsDocument()) return;
  InProcessFrame* frame = static_cast<Document*>(owner)->frame();
  if (frame != nullptr) frame->script().MarkScriptTerminated();
}

PageAnimationDriver* AnimationDriverOf(const Document& document) {
  InProcessFrame* frame = document.frame();
  // The detached and page tests come before frame->page() is used, so documents without a running
  // page get null instead of a driver.
  if (frame == nullptr || !frame->has_page() || frame->is_detached()) return nullptr;
  return &frame->page()->animation_driver();
}

}  // namespace

// Must run before the first window context is made, since making and wrapping go through these
// hooks. The tables are function statics because the setters are given their addresses, which have
// to stay valid for as long as the hooks are in use. The call can be repeated: the test fixture
// makes it for each test after clearing some of the hooks in between.
void InstallFrameScriptHooks() {
  static const WindowProxyHooks window_hooks = {&WindowObject::kWrapperTypeRecord,
                                                &ContextStateOfController, &GlobalProxyOfFrame,
                                                &FrameOfWindowObject};
  static const ScriptContextOwnerHooks owner_hooks = {
      &DocumentOfWindow,
      {{&WorkerGlobalScope::kWrapperTypeRecord, &WorkerScopeOfGlobal}},
      &IsDocumentContext};
  static const ScriptEngineStartupHooks startup_hooks = {&DocumentAllowsEval, &CountDocumentFeature,
                                                         &InstallCrossOriginAccessHooks,
                                                         &InstallNodeHeapSnapshotGroups};
  SetWindowProxyHooks(&window_hooks);
  SetScriptContextOwnerHooks(&owner_hooks);
  SetScriptEngineStartupHooks(&startup_hooks);
  SetScriptTerminatedHandler(&MarkFrameScriptTerminated);
  InstallElementAnimationHooks();
  InstallStyleTransitionParts();
  SetDocumentOriginObserver(&DocumentOriginChanged);
  InstallExecutionContextLifecycleHooks();
  InstallMessagePortSerialization();
  InstallDedicatedWorkerScopeBindings();
  InstallBlobObjectUrlHooks();
  InstallBlobSerialization();
  InstallImageSerialization();
  SetPromiseSlotScriptStateLookup(&PromiseSlotStateOf);
  SetPageAnimationDriverLookup(&AnimationDriverOf);
  InstallDocumentTimelines();
  InstallFontTextCaches();
}

}  // namespace engine
