/*
 * Connects V8's debugger with the main thread's frames in two directions. Outward, new and dying
 * script contexts and uncaught errors become calls on debugger(). Inward, the debugger asks by
 * group number, and FrameOfGroup turns that number back into an attached in-process frame, or
 * null, before anything is touched. Both directions rest on one numbering: the group a context is
 * announced with is the one FrameOfGroup resolves later. Other threads reach the host through the
 * instance pointer and the task queue, each under its own lock, with InstanceLock taken first.
 */
#include "engine/inspector/main_thread_script_debugger_host.h"

#include <v8-inspector.h>

#include <string>
#include <utility>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/events/error_event_creation.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame.h"
#include "engine/frame/frame_id_registry.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/console/console_message_backlog.h"
#include "engine/html/console/frame_message_console.h"
#include "engine/html/window_object.h"
#include "engine/inspector/engine_script_session.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/protocol_value.h"
#include "engine/inspector/worker_script_debugger.h"
#include "runtime_base/page/page_console.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

// Read and written under InstanceLock, since InterruptAndRun looks at it from other threads.
MainThreadScriptDebuggerHost* g_instance = nullptr;

// The three pieces enclose the flag and the frame identifier: a main-world context of a frame
// whose identifier is 4242.7 gives {"isDefault":true,"frameId":"4242.7"}. The flag is a bare JSON
// boolean, while the identifier is a string, so its quotes belong to the middle and closing
// pieces.
constexpr char kAuxiliaryOpening[] = "{\"isDefault\":";  // 13 characters
constexpr char kAuxiliaryMiddle[] = ",\"frameId\":\"";   // 12 characters
constexpr char kAuxiliaryClose[] = "\"}";                // 2 characters
static_assert(sizeof(kAuxiliaryOpening) - 1 == 13);
static_assert(sizeof(kAuxiliaryMiddle) - 1 == 12);
static_assert(sizeof(kAuxiliaryClose) - 1 == 2);

// The cast to Document holds only after the IsDocument test. A null context, another kind of
// context and a document without a frame all give null, which callers take as nothing to report.
InProcessFrame* FrameOfContextOwner(ExecutionContext* context) {
  if (context == nullptr || !context->IsDocument()) return nullptr;
  return static_cast<Document*>(context)->frame();
}

// Keeps the host with the engine instance's data as the instance's debugger link. The data lets
// it go only when the instance goes, and the link before it may be gone by then: none is left.
class HostOwner final : public EngineInstanceAttachment {
 public:
  explicit HostOwner(v8::Isolate* isolate)
      : host(std::make_unique<MainThreadScriptDebuggerHost>(isolate)), isolate_(isolate) {
    EngineDebuggerLink::Install(isolate, host.get());
  }
  ~HostOwner() override {
    // The link is cleared only while it still names this host, so a link installed later by
    // someone else survives. It is cleared before the host is destroyed, so that the instance does
    // not point at a dead host in between.
    if (EngineDebuggerLink::From(isolate_) == host.get()) {
      EngineDebuggerLink::Install(isolate_, nullptr);
    }
    host.reset();
  }

  std::unique_ptr<MainThreadScriptDebuggerHost> host;

 private:
  v8::Isolate* isolate_;
};

}  // namespace

void ReportToClient(FrameMessageConsole* console, int32_t source, int32_t level,
                    const RefString& message, const ScriptSourceLocation* location) {
  // Without a console the message is dropped. Without a location the client still gets the
  // message, with the place fields left at their defaults.
  if (console == nullptr) return;
  ConsoleMessage where;
  if (location != nullptr) {
    where.url = RefStringToUtf8(location->url());
    where.line = location->line_number();
    where.column = location->column_number();
  }
  console->ReportMessageToClient(source, level, RefStringToUtf8(message), where);
}

// HeapUsageInfo ---------------------------------------------------------------------------------

HeapUsageInfo HeapUsageInfo::Of(v8::Isolate* isolate) {
  HeapUsageInfo info;
  // A null isolate gives three zeros.
  if (isolate == nullptr) return info;
  v8::HeapStatistics statistics;
  isolate->GetHeapStatistics(&statistics);
  info.used_size = static_cast<double>(statistics.used_heap_size());
  info.total_size = static_cast<double>(statistics.total_heap_size());
  info.size_limit = static_cast<double>(statistics.heap_size_limit());
  return info;
}

v8::Local<v8::Object> HeapUsageInfo::ToScriptObject(v8::Local<v8::Context> context) const {
  if (context.IsEmpty()) return {};
  v8::Isolate* isolate = context->GetIsolate();
  // The object is created in this inner scope, so it has to leave through Escape; returned
  // plainly, its handle would die with the scope. The caller needs an open handle scope of its own
  // to receive it.
  v8::EscapableHandleScope handles(isolate);
  v8::Context::Scope scope(context);
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  const std::pair<const char*, double> members[] = {
      {"usedHeapSize", used_size}, {"totalHeapSize", total_size}, {"heapSizeLimit", size_limit}};
  for (const auto& [name, value] : members) {
    v8::Local<v8::String> key;
    if (!v8::String::NewFromUtf8(isolate, name).ToLocal(&key)) return {};
    // CreateDataProperty defines an own property directly, so a setter that page script put on
    // Object.prototype is not run. A thrown exception and a refusal both come out as false here
    // and abandon the whole object, so no caller sees one with some figures missing.
    if (!object->CreateDataProperty(context, key, v8::Number::New(isolate, value))
             .FromMaybe(false)) {
      return {};
    }
  }
  return handles.Escape(object);
}

// InterruptTaskQueue ----------------------------------------------------------------------------

InterruptTaskQueue::~InterruptTaskQueue() {
  // Tasks still queued are released without being run.
  std::lock_guard<std::mutex> hold(lock_);
  tasks_.clear();
}

// The task must not be null, because RunAll dereferences what it takes out. After a successful
// push the caller's pointer is empty; after a refusal it still holds the task.
void InterruptTaskQueue::Push(std::unique_ptr<Task>* task) {
  std::lock_guard<std::mutex> hold(lock_);
  if (stopped_) return;
  tasks_.push_back(std::move(*task));
  condition_.notify_one();
}

// Takes effect between tasks: RunAll tests the flag before taking each one, so a task already
// running finishes and the rest stay queued until the destructor releases them.
void InterruptTaskQueue::Stop() {
  std::lock_guard<std::mutex> hold(lock_);
  stopped_ = true;
}

// Drains the queue instead of running one task per interrupt. If two tasks are pushed before the
// first interrupt is served, the first call runs both and the second call finds the queue empty
// and returns.
void InterruptTaskQueue::RunAll(v8::Isolate*, void* data) {
  auto* queue = static_cast<InterruptTaskQueue*>(data);
  (void)queue->first_word_;
  while (true) {
    std::unique_ptr<Task> task;
    {
      // The lock covers only taking the task out. The callback runs after it is released, so a
      // task may push another one, or call InterruptAndRun, without deadlocking on this lock.
      std::unique_lock<std::mutex> hold(queue->lock_);
      if (queue->stopped_) return;
      if (queue->tasks_.empty()) {
        // The zero-length wait gives up the lock for a moment, which lets in a push that is
        // waiting for it. Both conditions are read again afterwards because either may have
        // changed meanwhile; a queue that is still empty ends the run.
        queue->condition_.wait_for(hold, std::chrono::milliseconds(0));
        if (queue->tasks_.empty() || queue->stopped_) return;
      }
      task = std::move(queue->tasks_.front());
      queue->tasks_.pop_front();
    }
    if (task->callback) std::move(task->callback).RunOnce();
    task.reset();
  }
}

// MainThreadScriptDebuggerHost ------------------------------------------------------------------

std::mutex& MainThreadScriptDebuggerHost::InstanceLock() {
  // Allocated once and not deleted, so the lock stays usable for threads still running while the
  // process's static objects are destroyed.
  static std::mutex* const lock = new std::mutex();
  return *lock;
}

MainThreadScriptDebuggerHost::MainThreadScriptDebuggerHost(v8::Isolate* isolate)
    : ScriptDebuggerHost(isolate), task_queue_(std::make_unique<InterruptTaskQueue>()) {
  // The task queue is made in the initializer list, before the pointer is published, so a thread
  // that finds the instance also finds its queue.
  std::lock_guard<std::mutex> hold(InstanceLock());
  g_instance = this;
}

MainThreadScriptDebuggerHost::~MainThreadScriptDebuggerHost() {
  {
    // The pointer is withdrawn under the lock before the queue is destroyed. A thread inside
    // InterruptAndRun holds the same lock, so it either finishes its push first or finds no host.
    // A newer instance's pointer is left alone.
    std::lock_guard<std::mutex> hold(InstanceLock());
    if (g_instance == this) g_instance = nullptr;
  }
  task_queue_.reset();
  pause_loop_.reset();
}

MainThreadScriptDebuggerHost* MainThreadScriptDebuggerHost::Instance() {
  // The lock covers just the read, not later use of the pointer. Another thread must therefore not
  // keep the result; InterruptAndRun holds the lock for as long as it uses the host.
  std::lock_guard<std::mutex> hold(InstanceLock());
  return g_instance;
}

MainThreadScriptDebuggerHost* MainThreadScriptDebuggerHost::EnsureForEngine(v8::Isolate* isolate,
                                                                            Frame* frame) {
  // The cast fails both when the instance has no host and when its host is of another kind; either
  // way the checks below decide whether one can be made.
  if (auto* host = dynamic_cast<MainThreadScriptDebuggerHost*>(FromEngineInstance(isolate))) {
    return host;
  }
  EngineInstanceData* data = EngineInstanceData::FromIfAny(isolate);
  // Null is returned when there is no instance data to own the host, or when a main thread host
  // already exists elsewhere in the process.
  if (data == nullptr || Instance() != nullptr) return nullptr;
  auto owner = std::make_unique<HostOwner>(isolate);
  MainThreadScriptDebuggerHost* host = owner->host.get();
  data->set_debugger_owner(std::move(owner));
  // Starts at the local root, so the siblings and parents of the given frame in the same group are
  // announced too. This happens only for a host just made; an existing one is returned above
  // without announcing anything again.
  if (frame != nullptr) host->AnnounceFrameTree(Frame::LocalRoot(frame));
  return host;
}

void MainThreadScriptDebuggerHost::AnnounceFrameTree(Frame* frame) {
  if (frame == nullptr) return;
  if (frame->IsInProcess()) {
    auto* in_process = static_cast<InProcessFrame*>(frame);
    WindowProxy* proxy = in_process->script().window_proxies().MainWorldProxy();
    if (!in_process->is_detached() && proxy != nullptr && proxy->script_context() != nullptr) {
      Document* document = in_process->document();
      AnnounceContext(proxy->script_context(), in_process,
                      document != nullptr ? &document->origin() : nullptr);
    }
  }
  // Children are visited even when the frame itself was skipped as remote, detached or without a
  // context. An in-process frame below a remote one is announced under its own local root, because
  // AnnounceContext works out the group from each frame.
  for (Frame* child = frame->FirstChild(); child != nullptr; child = child->NextSibling()) {
    AnnounceFrameTree(child);
  }
}

// Every frame under one local root gets the same number. 0 stands for no group, and FrameOfGroup
// rejects it.
int32_t MainThreadScriptDebuggerHost::ContextGroupIdOfFrame(Frame* frame) {
  if (frame == nullptr) return 0;
  return static_cast<int32_t>(FrameIdRegistry::Instance().IdForFrame(Frame::LocalRoot(frame)));
}

// A group can outlive its frame from the debugger's point of view, so the lookup is made afresh
// for each request and gives null for an unknown id, a remote frame or a detached one.
InProcessFrame* MainThreadScriptDebuggerHost::FrameOfGroup(int32_t group) {
  if (group <= 0) return nullptr;
  Frame* frame = FrameIdRegistry::Instance().FrameForId(static_cast<uint32_t>(group));
  if (frame == nullptr || !frame->IsInProcess()) return nullptr;
  auto* in_process = static_cast<InProcessFrame*>(frame);
  return in_process->is_detached() ? nullptr : in_process;
}

int32_t MainThreadScriptDebuggerHost::ContextGroupIdOf(ExecutionContext* context) {
  InProcessFrame* frame = FrameOfContextOwner(context);
  return frame != nullptr ? ContextGroupIdOfFrame(frame) : 0;
}

void MainThreadScriptDebuggerHost::ReportConsoleMessage(ExecutionContext* context, int32_t source,
                                                        int32_t level, const RefString& message,
                                                        const ScriptSourceLocation* location) {
  InProcessFrame* frame = FrameOfContextOwner(context);
  // Messages with source 2 are not passed to the client from here.
  if (frame == nullptr || source == 2 || frame->window() == nullptr) return;
  ReportToClient(frame->window()->FrameConsole(), source, level, message, location);
}

RefString MainThreadScriptDebuggerHost::AuxiliaryContextText(bool main_world,
                                                             InProcessFrame* frame) {
  std::string text = kAuxiliaryOpening;
  text += main_world ? "true" : "false";
  text += kAuxiliaryMiddle;
  text += RefStringToUtf8(MakeProtocolIdentifier(FrameIdRegistry::Instance().IdForFrame(frame)));
  text += kAuxiliaryClose;
  return MakeProtocolTextFromUtf8(text);
}

void MainThreadScriptDebuggerHost::AnnounceContext(ScriptContextState* state, InProcessFrame* frame,
                                                   const runtime_base::SecurityOrigin* origin) {
  if (state == nullptr || frame == nullptr) return;
  v8::HandleScope handles(state->isolate());
  v8::Local<v8::Context> context = state->GetContext();
  // An empty handle means the state no longer has a context, so there is nothing to announce.
  if (context.IsEmpty()) return;
  const bool main_world = state->world().IsMainWorld();
  RefString name;
  // Only isolated worlds get a name; for other kinds the debugger receives an empty one.
  if (state->world().kind() == kScriptWorldKindIsolated) {
    name = IsolatedWorldHumanReadableName(state->world().id());
  }
  // The info struct holds string views, not copies, so the name, origin and auxiliary texts are
  // kept in locals that live until contextCreated returns. Passing a temporary to
  // ToEngineStringView here would leave a dangling view.
  const RefString origin_text =
      origin != nullptr ? MakeProtocolTextFromUtf8(origin->ToString()) : RefString();
  const RefString aux = AuxiliaryContextText(main_world, frame);
  v8_inspector::V8ContextInfo info(context, ContextGroupIdOfFrame(frame), ToEngineStringView(name));
  info.origin = ToEngineStringView(origin_text);
  info.auxData = ToEngineStringView(aux);
  ExecutionContext* owner = ResolveScriptContextOwner(context);
  info.hasMemoryOnConsole = owner != nullptr && owner->IsDocument();
  debugger()->contextCreated(info);
}

void MainThreadScriptDebuggerHost::ContextCreated(ScriptContextState* context, const void* frame,
                                                  const runtime_base::SecurityOrigin* origin) {
  // The link's interface passes the frame untyped, so the pointer must have started as an
  // InProcessFrame; a pointer to any other type would be misread.
  AnnounceContext(context, const_cast<InProcessFrame*>(static_cast<const InProcessFrame*>(frame)),
                  origin);
}

// Must run while the state can still give its context, since the debugger identifies what to
// forget by that context. Once the handle is empty, nothing is told.
void MainThreadScriptDebuggerHost::WithdrawContext(ScriptContextState* state) {
  if (state == nullptr) return;
  v8::HandleScope handles(state->isolate());
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return;
  debugger()->contextDestroyed(context);
}

void MainThreadScriptDebuggerHost::ReportErrorEvent(ExecutionContext* context, ErrorEvent* event) {
  InProcessFrame* frame = FrameOfContextOwner(context);
  if (frame == nullptr || frame->is_detached() || event == nullptr || event->world() == nullptr) {
    return;
  }
  // An event has a separate wrapper in each script world, so the thrown value is looked up in the
  // context of the world the event came from. If that world has no context in this frame, there is
  // no place to report the error to.
  WindowProxy* proxy = frame->script().window_proxies().ForWorld(*event->world());
  ScriptContextState* state = proxy != nullptr ? proxy->script_context() : nullptr;
  if (state == nullptr) return;
  v8::Isolate* isolate = state->isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> script_context = state->GetContext();
  if (script_context.IsEmpty()) return;
  v8::Context::Scope scope(script_context);
  v8::Local<v8::Value> exception = ExceptionOfEventWrapper(isolate, event);
  const ErrorEvent::SourcePosition& position = event->position();
  const RefString message = event->message();
  // The event and the debugger both count lines and columns from 1 (0: unknown).
  const unsigned line = position.line;
  const unsigned column = position.column;
  static constexpr char kUncaughtMessage[] = "Uncaught";
  // The byte cast selects the 8-bit form of the view, and the length leaves out the terminating
  // zero: 8 characters.
  const v8_inspector::StringView default_message(reinterpret_cast<const uint8_t*>(kUncaughtMessage),
                                                 sizeof(kUncaughtMessage) - 1);
  (void)debugger()->exceptionThrown(script_context, default_message, exception,
                                    ToEngineStringView(message),
                                    ToEngineStringView(position.file_name), line, column,
                                    debugger()->captureStackTrace(true), /*scriptId=*/0);
}

void MainThreadScriptDebuggerHost::SetPauseLoop(std::unique_ptr<DebuggerPauseLoop> loop) {
  pause_loop_ = std::move(loop);
}

void MainThreadScriptDebuggerHost::InterruptAndRun(std::unique_ptr<InterruptTaskQueue::Task> task) {
  {
    // Held across both the push and the interrupt request, so the host and its queue cannot be
    // destroyed between the two. The push comes first, so the interrupt finds the task even if it
    // is served at once.
    std::lock_guard<std::mutex> hold(InstanceLock());
    if (g_instance != nullptr) {
      InterruptTaskQueue* queue = g_instance->task_queue_.get();
      queue->Push(&task);
      g_instance->engine_instance()->RequestInterrupt(&InterruptTaskQueue::RunAll, queue);
    }
  }
  // A task nobody took is released here, unrun.
  task.reset();
}

void MainThreadScriptDebuggerHost::RunPauseLoop(int32_t group) {
  InProcessFrame* frame = FrameOfGroup(group);
  if (frame == nullptr) return;
  // Set before Run, which returns only after the pause ends. With no loop installed the flag is
  // still set and stays so until QuitPauseLoop; with no frame for the group nothing changes.
  paused_ = true;
  if (pause_loop_ != nullptr) pause_loop_->Run(frame);
}

void MainThreadScriptDebuggerHost::QuitPauseLoop() {
  // Reached from inside the nested Run, so the flag is already false when Run returns to
  // RunPauseLoop.
  paused_ = false;
  if (pause_loop_ != nullptr) pause_loop_->Quit();
}

// Mutes feature use and deprecations together on the frame's page; ResumeFeatureCounting is the
// counterpart and has to undo both.
void MainThreadScriptDebuggerHost::SuppressFeatureCounting(int32_t group) {
  InProcessFrame* frame = FrameOfGroup(group);
  if (frame == nullptr || frame->page() == nullptr) return;
  frame->page()->feature_use_recorder().Mute();
  frame->page()->MuteDeprecations();
}

void MainThreadScriptDebuggerHost::ResumeFeatureCounting(int32_t group) {
  InProcessFrame* frame = FrameOfGroup(group);
  if (frame == nullptr || frame->page() == nullptr) return;
  frame->page()->feature_use_recorder().Unmute();
  frame->page()->UnmuteDeprecations();
}

// Opens no handle scope, so the returned handle lives in the caller's. An empty handle means the
// group has no frame or its main world has no context.
v8::Local<v8::Context> MainThreadScriptDebuggerHost::GroupDefaultContext(int32_t group) {
  InProcessFrame* frame = FrameOfGroup(group);
  if (frame == nullptr) return v8::Local<v8::Context>();
  WindowProxy* proxy = frame->script().window_proxies().MainWorldProxy();
  if (proxy == nullptr || proxy->script_context() == nullptr) return v8::Local<v8::Context>();
  return proxy->script_context()->GetContext();
}

void MainThreadScriptDebuggerHost::BeginEnsureAllContexts(int32_t group) {
  InProcessFrame* frame = FrameOfGroup(group);
  if (frame == nullptr || frame->page() == nullptr) return;
  // The setting belongs to the page, not to the group's frame, so it applies to the page as a
  // whole until EndEnsureAllContexts turns it off.
  frame->page()->settings().SetForcesMainWorldContexts(true);
}

void MainThreadScriptDebuggerHost::EndEnsureAllContexts(int32_t group) {
  InProcessFrame* frame = FrameOfGroup(group);
  if (frame == nullptr || frame->page() == nullptr) return;
  frame->page()->settings().SetForcesMainWorldContexts(false);
}

bool MainThreadScriptDebuggerHost::ScriptsMayRun(int32_t group) {
  InProcessFrame* frame = FrameOfGroup(group);
  if (frame == nullptr || frame->document() == nullptr) return false;
  return frame->document()->CanExecuteScripts(1);
}

void MainThreadScriptDebuggerHost::ResumeStartupWait(int32_t group) {
  // Unlike the other group requests, a null frame is passed on, because the loop accepts null as
  // none known.
  if (pause_loop_ != nullptr) pause_loop_->ResumeWaitingFrame(FrameOfGroup(group));
}

void MainThreadScriptDebuggerHost::ForwardConsoleCall(int32_t group, int32_t level,
                                                      const RefString& message,
                                                      const RefString& url, uint32_t line,
                                                      uint32_t column) {
  // The page's own console sent this call to the main process already and passed it on here
  // only for the debugger's clients.
  if (runtime_base::IsPassingCallToEngineConsole()) return;
  InProcessFrame* frame = FrameOfGroup(group);
  if (frame == nullptr || frame->window() == nullptr) return;
  // The debugger gives a bare place without a stack trace. The location has to live until
  // ReportToClient returns, which reads it through a plain pointer.
  std::unique_ptr<ScriptSourceLocation> location = ScriptSourceLocation::Create(
      url, static_cast<int32_t>(line), static_cast<int32_t>(column), nullptr, 0);
  const int32_t console_level = static_cast<int32_t>(ConsoleLevelFromInspectorLevel(level));
  ReportToClient(frame->window()->FrameConsole(), /*source=*/3, console_level, message,
                 location.get());
}

v8::Local<v8::Value> MainThreadScriptDebuggerHost::HeapUsageValue(v8::Isolate* isolate,
                                                                  v8::Local<v8::Context> context) {
  v8::Local<v8::Object> object = HeapUsageInfo::Of(isolate).ToScriptObject(context);
  // A failed object becomes script null, so the caller gets a usable value and not an empty
  // handle.
  if (object.IsEmpty()) return v8::Null(isolate);
  return object;
}

void MainThreadScriptDebuggerHost::ClearConsoleMessages(int32_t group) {
  InProcessFrame* frame = FrameOfGroup(group);
  if (frame == nullptr || frame->window() == nullptr) return;
  // A window may have no backlog, in which case there is nothing to clear.
  if (ConsoleMessageBacklog* backlog = frame->window()->console_ring()) backlog->Clear();
}

}  // namespace engine
