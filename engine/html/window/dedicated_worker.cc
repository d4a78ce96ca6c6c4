/*
 * Carries a page's worker from `new Worker(url)` to its end. The script constructor checks the URL
 * and makes the object, which at once creates its message pipe and an idle thread object and asks
 * for the script. ScriptFetched then announces the worker to the inspection side and starts the
 * thread, handing it the far end of the pipe. Reports from the worker come back through the Parent
 * methods. The terminated_ flag joins these paths: a fetch answer or report that arrives after
 * Terminate is dropped.
 */
#include "engine/html/window/dedicated_worker.h"

#include <iterator>
#include <string>
#include <utility>

#include "base/check/check.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/events/error_event_creation.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/script_interfaces/event_handler_property.h"
#include "engine/dom/script_interfaces/worker_messaging_bindings.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/html_frame_hooks.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

constexpr uint32_t kMember = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The cast is unchecked; the signature given to the members in InstallWorker keeps receivers of
// other kinds out.
DedicatedWorker* HolderWorker(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<DedicatedWorker*>(NativeOfWrapper(info.Holder()));
}

// new Worker(url): `url` resolved against the document's URL; it must parse and have the
// document's origin.
void ConstructWorker(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "Worker", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The cast to Document below rests on this check, which also turns away contexts that are not
  // documents, such as a worker's own global.
  ExecutionContext* owner = ResolveScriptContextOwner(context);
  if (owner == nullptr || !owner->IsDocument()) {
    errors.ThrowDomException(kInvalidStateErrorCode, "Workers can be made only by a document.");
    return;
  }
  auto* document = static_cast<Document*>(owner);
  v8::Local<v8::String> given;
  if (!info[0]->ToString(context).ToLocal(&given)) return;  // the conversion threw
  v8::String::Utf8Value given_text(isolate, given);
  // Utf8Value holds a null pointer when the conversion fails, and a std::string must not be built
  // from null.
  const std::string text = *given_text != nullptr ? *given_text : "";
  // A document URL that does not parse cannot serve as a base; the given text must then be a
  // complete URL by itself. With a valid base, "w.js" given by a page in /a/ resolves to /a/w.js.
  runtime_base::ParsedUrl base(document->url());
  runtime_base::ParsedUrl resolved =
      base.is_valid() ? base.Resolve(text) : runtime_base::ParsedUrl(text);
  if (!resolved.is_valid()) {
    errors.ThrowDomException(kSyntaxErrorCode,
                             ("The worker's script URL '" + text + "' is not valid.").c_str());
    return;
  }
  RefString resolved_text;
  MakeRefStringFromUtf8(&resolved_text, resolved.text().data(), resolved.text().size());
  // The origin test takes the resolved URL, so relative and absolute spellings of one script are
  // judged alike, and the URL tested is the one fetched.
  if (!document->CanRequest(resolved_text)) {
    errors.ThrowDomException(
        kSecurityErrorCode,
        ("The worker's script at '" + resolved.text() + "' is not of the page's origin.").c_str());
    return;
  }
  DedicatedWorker* worker = DedicatedWorker::Create(document, resolved.text());
  // The object V8 made for the `new` expression becomes the wrapper, so the script receives the
  // one whose prototype was set up for the call.
  v8::Local<v8::Object> bound = AssociateWrapperWithNative(
      isolate, worker, &DedicatedWorker::kWrapperTypeRecord, info.This());
  KILN_CHECK(NativeOfWrapper(bound) == worker, "a worker's object names another native");
  info.GetReturnValue().Set(bound);
}

// Usable as soon as the constructor returns, because the link is made and started there; what is
// posted before the script arrives waits for the worker to run.
void PostMessageMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Worker", "postMessage");
  DedicatedWorker* worker = HolderWorker(info);
  // A terminated worker takes nothing, silently; the arguments are still checked.
  if (worker->link() == nullptr) {
    if (info.Length() < 1) errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  (void)PostScriptMessageThroughLink(info, worker->link(), worker->context(), errors);
}

void TerminateMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HolderWorker(info)->Terminate();
}

// Named arrays rather than literals, because a string literal cannot be a template argument.
constexpr char kMessage[] = "message";
constexpr char kError[] = "error";

template <const char* kType>
void HandlerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetEventHandlerProperty(info, HolderWorker(info), kType);
}

template <const char* kType>
void HandlerSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventHandlerProperty(info, HolderWorker(info), kType);
}

const MemberEntry kWorkerAccessors[] = {
    {"onmessage", &HandlerGetter<kMessage>, &HandlerSetter<kMessage>, nullptr, nullptr, kMember},
    {"onerror", &HandlerGetter<kError>, &HandlerSetter<kError>, nullptr, nullptr, kMember},
};
const MethodEntry kWorkerMethods[] = {
    {"postMessage", &PostMessageMethod, 1, kMethod},
    {"terminate", &TerminateMethod, 0, kMethod},
};

// Inherits from EventTarget's template of the same world, which gives workers the listener
// methods. The call handler makes the interface constructible, and the signature ties every
// accessor and method to objects of this template.
void InstallWorker(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Worker",
                         EventTarget::kWrapperTypeRecord.template_getter(isolate, world), 2);
  t->SetCallHandler(&ConstructWorker);
  t->SetLength(1);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kWorkerAccessors, std::size(kWorkerAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kWorkerMethods, std::size(kWorkerMethods));
}

v8::Local<v8::FunctionTemplate> WorkerTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DedicatedWorker::kWrapperTypeRecord,
                                       &InstallWorker);
}

}  // namespace

// The pending-activity flag has HasPendingActivity asked, which is true until termination; this
// keeps the wrapper, and the handlers set on it, alive while the script holds no reference to the
// worker. The class id is shifted up a bit to leave room for the flag.
const WrapperTypeRecord DedicatedWorker::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &WorkerTemplate,
    nullptr,
    nullptr,
    nullptr,
    "Worker",
    (kWrapperClassIdOther << 1) | kWrapperMayHavePendingActivity,
    &EventTarget::kWrapperTypeRecord};

// The collector owns the result, so callers never delete it.
DedicatedWorker* DedicatedWorker::Create(Document* document, const std::string& url) {
  return MakeGarbageCollected<DedicatedWorker>(document, url);
}

// Makes everything Terminate has to undo before asking for the script, so the worker can be ended
// at any time while the fetch is out.
DedicatedWorker::DedicatedWorker(Document* document, const std::string& url) : url_(url) {
  SetContext(document);
  TrackedObjectMixin::Construct();
  auto [page_side, worker_side] = runtime_base::MessageChannelEndpoint::CreatePair();
  link_ = std::make_unique<WorkerMessageLink>(std::move(page_side), this);
  link_->Start();
  // Held here until ScriptFetched passes it to the thread; if the worker is terminated first,
  // Terminate drops it.
  worker_endpoint_ = std::move(worker_side);
  // Only the object is made here. It starts in ScriptFetched, once there is a script to run.
  thread_ = std::make_unique<DedicatedWorkerThread>(this);
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (frames == nullptr || document->frame() == nullptr) {
    // Nothing can fetch the script: the failure is told in a later task, as a failed fetch is.
    document->PostTask(
        kWorkerMessageTaskType, KILN_FROM_HERE,
        [keep = GcRootHandle<DedicatedWorker>(this)](ExecutionContext*) {
          // The root handle keeps the worker alive until the task has run, even if the page has
          // dropped it. If it was terminated meanwhile, ScriptFetched returns without an event.
          keep.Get()->ScriptFetched(false, std::string());
        },
        RefString());
    return;
  }
  // The fetch keeps the worker while it is out; a fetch dropped unanswered lets it go.
  frames->FetchScriptResponse(
      *document, url_, runtime_base::FetchCorsMode::kNoCors,
      [keep = GcRootHandle<DedicatedWorker>(this)](bool ok, const std::string& text,
                                                   runtime_base::FetchResponseType) {
        keep.Get()->ScriptFetched(ok, text);
      });
}

// After Terminate the proxy and the link are already gone, and only the thread is left to join. A
// worker collected without it has its end announced here.
DedicatedWorker::~DedicatedWorker() {
  // The proxy posts to the thread's debugger queue: it ends first.
  EndDebugProxy();
  // The thread is joined and hears of nothing here any more.
  thread_.reset();
  link_.reset();
}

// Receives the outcome of the fetch, or of the task that stands for a failed one. On failure the
// thread is never started and no inspection proxy is made.
void DedicatedWorker::ScriptFetched(bool ok, const std::string& text) {
  // Terminate has already dropped the worker's endpoint by then, and a thread started now would
  // belong to an ended worker.
  if (terminated_) return;
  if (!ok) {
    DispatchAsTask(Event::CreateWithCurrentTime(InternedString("error").string(), false, false));
    return;
  }
  // Each worker of the process has an id of its own, the name of its inspection sessions.
  static uint64_t last_worker_number = 0;
  // The number is taken when a script arrives, not when its worker is constructed: of two workers,
  // the one fetched first is "worker.1" and the other "worker.2". Failed fetches use none up.
  const std::string id = "worker." + std::to_string(++last_worker_number);
  RefString id_text;
  MakeRefStringFromUtf8(&id_text, id.data(), id.size());
  RefString url_text;
  MakeRefStringFromUtf8(&url_text, url_.data(), url_.size());
  auto* document = static_cast<Document*>(context());
  // The proxy gets a bare pointer to the thread, which must therefore outlive it.
  debug_proxy_ = std::make_unique<WorkerDebugProxy>(id_text, url_text, document, thread_.get());
  // The inspection side connects to the worker now (and may have it wait for its debugger).
  const bool held = debug_proxy_->AnnounceStart();
  // The announcement runs inspection code that may terminate this worker. Terminate then leaves
  // debug_proxy_ and worker_endpoint_ null, and the lines below would use both.
  if (terminated_) return;
  debug_proxy_->SetThreadRunning(true);
  // The endpoint now belongs to the thread, so worker_endpoint_ is null from here on and its reset
  // in Terminate does nothing.
  thread_->Start(url_, text, std::move(worker_endpoint_), held);
}

// The proxy is moved out before it announces, so a call that comes back here during the
// announcement finds null and the end is told once. It is destroyed on return.
void DedicatedWorker::EndDebugProxy() {
  if (debug_proxy_ == nullptr) return;
  std::unique_ptr<WorkerDebugProxy> proxy = std::move(debug_proxy_);
  proxy->AnnounceEnd();
}

void DedicatedWorker::WorkerDebuggerMessage(const std::string& message) {
  if (terminated_ || debug_proxy_ == nullptr) return;
  RefString text;
  MakeRefStringFromUtf8(&text, message.data(), message.size());
  debug_proxy_->RelayFromWorker(text);
}

// Ends only the inspection side. terminated_ stays false and the link stays, so a later Terminate
// still runs in full, its own EndDebugProxy finding nothing to do.
void DedicatedWorker::WorkerClosedItself() {
  if (!terminated_) EndDebugProxy();
}

void DedicatedWorker::DispatchAsTask(Event* event) {
  (void)DispatchTrustedEvent(event);
  // The event is a task of its own: the promise reactions its listeners queued run now.
  if (v8::Isolate* isolate = EngineInstanceOf(context())) PerformMicrotaskCheckpoint(isolate);
}

// The flag goes up before anything is torn down, so whatever calls back during the steps below
// already finds the worker ended. The thread object itself stays until the destructor, which joins
// it.
void DedicatedWorker::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (thread_ != nullptr) thread_->Terminate();
  if (link_ != nullptr) link_->Close();
  // A null link is how PostMessageMethod recognises a terminated worker.
  link_.reset();
  worker_endpoint_.reset();
  EndDebugProxy();
}

// Only text and numbers arrive: the thrown value belongs to the worker's isolate and cannot be
// used in the page's. The event is built anew from them on this side.
void DedicatedWorker::WorkerErrorReported(const std::string& message, const std::string& file_name,
                                          uint32_t line, uint32_t column) {
  if (terminated_) return;
  RefString message_text;
  MakeRefStringFromUtf8(&message_text, message.data(), message.size());
  RefString file_text;
  MakeRefStringFromUtf8(&file_text, file_name.data(), file_name.size());
  ErrorEvent* event =
      CreateErrorEvent(message_text,
                       ScriptSourceLocation::Create(file_text, static_cast<int32_t>(line),
                                                    static_cast<int32_t>(column), nullptr, 0),
                       nullptr);
  DispatchAsTask(event);
}

void DedicatedWorker::WorkerFeatureUsed(uint16_t feature_id, bool deprecated) {
  ExecutionContext* owner = context();
  // The document may be gone or going when a late report arrives, and then there is nothing to
  // count on.
  if (terminated_ || owner == nullptr || owner->IsContextDestroyed()) return;
  // A use is counted one way or the other, never both.
  if (deprecated) {
    owner->CountDeprecation(feature_id);
  } else {
    owner->CountFeature(feature_id);
  }
}

}  // namespace engine
