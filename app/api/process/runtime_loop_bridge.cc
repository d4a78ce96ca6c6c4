#include "app/api/process/runtime_loop_bridge.h"

#include <errno.h>
#include <node.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <v8-locker.h>

#include <optional>

#include "app/api/binding/script_dictionary.h"
#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

// The path key of the program that child processes are started with.
constexpr int32_t kHelperProgramPathKey = 4000;

std::string ToUtf8(const std::u16string& text) { return base::ConvertWideToUtf8(text); }

}  // namespace

namespace {

// The bridge whose isolate runs on this thread: the call-completed callback carries only the
// isolate.
thread_local RuntimeLoopBridge* g_bridge_of_thread = nullptr;

}  // namespace

RuntimeLoopBridge::RuntimeLoopBridge(Kind kind, uv_loop_t* loop) : kind_(kind), loop_(loop) {
  if (kind_ == kWorker || loop_ == nullptr) {
    loop_ = new uv_loop_t;
    KILN_CHECK(uv_loop_init(loop_) == 0, "a runtime loop could not be made");
    owns_loop_ = true;
  }
}

RuntimeLoopBridge::~RuntimeLoopBridge() {
  // The isolate may be gone by now: its callback stays and finds no bridge.
  if (g_bridge_of_thread == this) g_bridge_of_thread = nullptr;
  if (prepared_) {
    stopping_.store(true, std::memory_order_release);
    uv_sem_post(&wake_);
    // A poll under way returns: the keep-alive handle makes the loop's descriptor readable.
    uv_async_send(&keep_alive_);
    uv_thread_join(&polling_thread_);
    uv_sem_destroy(&wake_);
    uv_close(reinterpret_cast<uv_handle_t*>(&keep_alive_), nullptr);
    // The close completes in the loop's next iteration; it is run here so that no handle of this
    // object stays registered with the loop.
    uv_run(loop_, UV_RUN_NOWAIT);
    if (poll_descriptor_ >= 0) close(poll_descriptor_);
  }
  if (owns_loop_) {
    uv_loop_close(loop_);
    delete loop_;
  }
  self_.Reset();
  weak_links_.Invalidate();
  task_runner_ = nullptr;
}

void RuntimeLoopBridge::PrepareLoop() {
  KILN_CHECK(!prepared_, "the runtime loop bridge is already prepared");
  prepared_ = true;
  // No callback: the handle only keeps the loop alive and lets WakeUp end a poll.
  uv_async_init(loop_, &keep_alive_, nullptr);
  uv_sem_init(&wake_, 0);
  // The poll watches the loop's own descriptor through a set of our own, so the loop's events
  // stay where they are for the loop to take.
  poll_descriptor_ = epoll_create1(EPOLL_CLOEXEC);
  KILN_CHECK(poll_descriptor_ >= 0, "the runtime loop bridge could not make its poll set");
  epoll_event watched{};
  watched.events = EPOLLIN;
  KILN_CHECK(epoll_ctl(poll_descriptor_, EPOLL_CTL_ADD, uv_backend_fd(loop_), &watched) == 0,
             "the runtime loop's descriptor cannot be watched");
  self_ = weak_links_.GetWeakLink();
  KILN_CHECK(uv_thread_create(&polling_thread_, &RuntimeLoopBridge::RunPollingThread, this) == 0,
             "the runtime loop bridge could not start its polling thread");
}

void RuntimeLoopBridge::StartPolling() {
  KILN_CHECK(base::HasCurrentTaskRunner(), "the runtime loop bridge needs a task runner");
  // Set once, before the first poll is handed over: the polling thread reads it after every
  // wake, also while a later environment starts polling again.
  if (task_runner_ == nullptr) task_runner_ = base::GetCurrentTaskRunner();
  RunOnce();
}

void RuntimeLoopBridge::RunOnce() {
  if (!attached_) return;
  in_iteration_ = true;
  if (isolate_ != nullptr) {
    std::optional<v8::Locker> locker;
    if (v8::Locker::IsActive()) locker.emplace(isolate_);
    v8::HandleScope handles(isolate_);
    v8::Local<v8::Context> context = context_.Get(isolate_);
    v8::Context::Scope context_scope(context);
    // Note: no microtask scope is opened here. The runtime runs microtasks itself at the end of
    // each callback it makes, and an open scope would hold those checkpoints back.
    uv_run(loop_, UV_RUN_NOWAIT);
  } else {
    uv_run(loop_, UV_RUN_NOWAIT);
  }
  in_iteration_ = false;
  // No poll before there is a runner to post its result to.
  if (!prepared_ || task_runner_ == nullptr) return;
  next_timeout_ms_.store(uv_backend_timeout(loop_), std::memory_order_relaxed);
  uv_sem_post(&wake_);
}

void RuntimeLoopBridge::WakeUp() {
  if (prepared_) uv_async_send(&keep_alive_);
}

void RuntimeLoopBridge::WakeForSoonerTimeout() {
  if (!prepared_ || in_iteration_ || task_runner_ == nullptr) return;
  const int timeout = uv_backend_timeout(loop_);
  if (timeout < 0) return;
  const int waiting = next_timeout_ms_.load(std::memory_order_relaxed);
  if (waiting < 0 || timeout < waiting) WakeUp();
}

void RuntimeLoopBridge::OnScriptCallCompleted(v8::Isolate* isolate) {
  RuntimeLoopBridge* bridge = g_bridge_of_thread;
  if (bridge == nullptr || bridge->isolate_ != isolate) return;
  bridge->WakeForSoonerTimeout();
  bridge->PostTickRun();
}

void RuntimeLoopBridge::PostTickRun() {
  // Inside an iteration the runtime's own callback scopes run the queue; while the queue is being
  // run here, the calls it makes need no second run.
  if (!prepared_ || in_iteration_ || running_ticks_ || tick_run_posted_ ||
      task_runner_ == nullptr || environment_ == nullptr || isolate_ == nullptr) {
    return;
  }
  tick_run_posted_ = true;
  task_runner_->PostTask(KILN_FROM_HERE, base::BindOnce(&RuntimeLoopBridge::RunTicks, self_));
}

void RuntimeLoopBridge::RunTicks() {
  tick_run_posted_ = false;
  if (environment_ == nullptr || isolate_ == nullptr) return;
  running_ticks_ = true;
  {
    std::optional<v8::Locker> locker;
    if (v8::Locker::IsActive()) locker.emplace(isolate_);
    v8::HandleScope handles(isolate_);
    v8::Context::Scope context_scope(context_.Get(isolate_));
    // Closing the scope runs the environment's tick queue (and its microtasks); inside another
    // callback scope of the environment it does nothing and that scope's end runs them.
    node::CallbackScope scope(environment_, v8::Object::New(isolate_), {0, 0});
  }
  running_ticks_ = false;
  // The deferred work may have started sockets or timers the waiting poll does not know of.
  WakeForSoonerTimeout();
}

void RuntimeLoopBridge::OnMicrotasksCompleted(v8::Isolate* isolate, void* data) {
  OnScriptCallCompleted(isolate);
}

void RuntimeLoopBridge::SetEnvironment(node::Environment* environment, v8::Isolate* isolate,
                                       v8::Local<v8::Context> context) {
  if (isolate_ != nullptr && isolate_ != isolate) {
    isolate_->RemoveCallCompletedCallback(&OnScriptCallCompleted);
    isolate_->RemoveMicrotasksCompletedCallback(&OnMicrotasksCompleted);
    if (g_bridge_of_thread == this) g_bridge_of_thread = nullptr;
  }
  if (isolate != nullptr && isolate != isolate_) {
    isolate->AddCallCompletedCallback(&OnScriptCallCompleted);
    // Reactions run by a checkpoint of their own (after an event listener returned inside the
    // engine's microtask scope, where the call's end ran none) end no call: the checkpoint's end
    // is heard instead, or a timer they set would wait for an unrelated wake.
    isolate->AddMicrotasksCompletedCallback(&OnMicrotasksCompleted);
    g_bridge_of_thread = this;
  }
  environment_ = environment;
  attached_ = environment != nullptr;
  isolate_ = isolate;
  if (isolate != nullptr && !context.IsEmpty()) {
    context_.Reset(isolate, context);
  } else {
    context_.Reset();
  }
}

void RuntimeLoopBridge::PollEvents(int timeout_ms) {
  epoll_event ready{};
  int count;
  do {
    count = epoll_wait(poll_descriptor_, &ready, 1, timeout_ms);
  } while (count < 0 && errno == EINTR);
}

void RuntimeLoopBridge::RunPollingThread(void* argument) {
  auto* bridge = static_cast<RuntimeLoopBridge*>(argument);
  for (;;) {
    uv_sem_wait(&bridge->wake_);
    if (bridge->stopping_.load(std::memory_order_acquire)) return;
    bridge->PollEvents(bridge->next_timeout_ms_.load(std::memory_order_relaxed));
    if (bridge->stopping_.load(std::memory_order_acquire)) return;
    bridge->poll_count_.fetch_add(1, std::memory_order_relaxed);
    bridge->task_runner_->PostTask(KILN_FROM_HERE,
                                   base::BindOnce(&RuntimeLoopBridge::RunOnce, bridge->self_));
  }
}

const char16_t* RuntimeLoopBridge::ProcessTypeName(Kind kind) {
  switch (kind) {
    case kMainProcess:
      return u"primary";
    case kPage:
      return u"pageview";
    case kWorker:
      return u"worker";
  }
  return u"worker";
}

base::FilePath RuntimeLoopBridge::GetResourcesDirectory() {
  base::FilePath program;
  if (!base::GetPathForKey(base::kPathExecutableFile, &program)) {
    const base::CommandLine* line = base::CommandLine::OfThisProcess();
    if (line != nullptr && !line->argv().empty()) {
      std::u16string first = line->argv()[0];
      program = base::FilePath(first.substr(0, first.find(u'\0')));
    }
  }
  return program.Parent().AddComponent(kResourcesFolderName);
}

base::FilePath RuntimeLoopBridge::GetStartScriptPath(Kind kind) {
  return GetResourcesDirectory()
      .AddComponent(kStartScriptArchiveName)
      .AddComponent(ProcessTypeName(kind))
      .AddComponent(kStartScriptName);
}

node::Environment* RuntimeLoopBridge::CreateEnvironment(node::IsolateData* names,
                                                        v8::Local<v8::Context> context) {
  std::vector<std::string> arguments;
  if (const base::CommandLine* line = base::CommandLine::OfThisProcess()) {
    for (const std::u16string& argument : line->argv()) arguments.push_back(ToUtf8(argument));
  }
  if (arguments.empty()) arguments.push_back("kiln");
  const base::FilePath resources = GetResourcesDirectory();
  arguments.insert(arguments.begin() + 1, GetStartScriptPath(kind_).ToUtf8Text());
  KILN_CHECK(node::InitializeContext(context).FromMaybe(false),
             "the script runtime could not set up its context");
  // A worker's environment shares the process with the page's: it leaves the process-wide state
  // (working folder, signals, the debugger hook) to the page's main thread.
  // A page's scripts are debugged by the engine's own script debugger (the page's inspection
  // sessions): the runtime makes no debugger of its own in a page, which would take the engine
  // instance's debugger hooks from it.
  node::EnvironmentFlags::Flags flags =
      kind_ == kWorker ? node::EnvironmentFlags::kNoFlags : node::EnvironmentFlags::kDefaultFlags;
  if (kind_ == kPage) {
    flags = static_cast<node::EnvironmentFlags::Flags>(flags |
                                                       node::EnvironmentFlags::kNoCreateInspector);
  }
  node::Environment* environment = node::CreateEnvironment(names, context, arguments, {}, flags);
  KILN_CHECK(environment != nullptr, "the script runtime could not create its environment");

  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> process;
  if (!context->Global()->Get(context, MakeScriptString(isolate, "process")).ToLocal(&process) ||
      !process->IsObject()) {
    return environment;
  }
  // A property that cannot be set is left out.
  ScriptDictionary object(isolate, process.As<v8::Object>());
  object.SetWideString(kProcessTypeProperty, ProcessTypeName(kind_));
  object.SetFilePath(kResourcesPathProperty, resources);
  if (kind_ != kMainProcess) object.SetFilePath(kPageResourcesPathProperty, resources);
  base::FilePath helper;
  if (base::GetPathForKey(kHelperProgramPathKey, &helper)) {
    object.SetFilePath(kHelperProgramProperty, helper);
  }
  return environment;
}

}  // namespace app
