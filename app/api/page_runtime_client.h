// PageRuntimeClient: the client of a page process whose pages may use the script runtime. A
// qualifying context (see Qualifies) gets an environment of the script runtime, whose process
// object carries the process type and whose uncaught errors (a callback's, a rejection no handler
// took) are error and unhandledrejection events at the page's window and errors of the frame's
// console (runtime_base/page/page_console.h), after which the page's process goes on; the
// runtime's loop runs on the page's main
// thread for the first environment until it is released. That environment's process object also
// hears every document's start and finish, the main frame's and its children's alike (the events
// kDocumentStartEventName and kDocumentEndEventName; its own document's start comes before its
// scripts run, so only a later document's start reaches them). Every frame gets the channel
// observer (app/api/process/page_channel.h) beside the companions of PageProcessClient; every
// script context runs the page bootstrap (the start script archive's pageview/bootstrap.js) with
// the channel's send functions, and keeps the emitter it answers as the receiver of the main
// process's channel messages. A frame whose document is sandboxed (DocumentFrame::sandbox_flags:
// an iframe's sandbox attribute, its parent's sandbox) gets none of this: no environment, no
// bootstrap, no channel, no isolated world; its scripts run as a web page's.
//
// Script contexts reach the environment through each frame's isolated-world observer
// (app/api/page/isolated_world_frame_observer.h), with this client as its delegate: without the
// isolated-world switch a frame's main-world context gets its environment and bootstrap; with it,
// a main frame's main-world context sets up world 999 (name, origin, start script) instead, while
// a child frame's main-world context is handled as without the switch. The engine makes world
// 999's context of the document while the world is set up and reports it; that context gets the
// application's environment and bootstrap, out of reach of the page's own scripts, and is
// released before the document's main-world context. Only a frame without an engine showing its
// documents (which has no worlds) gives its main-world context the environment instead; a
// main-world context the observer does not forward is released here too.
//
//   runtime_base::PageProcessClientInterface* client = new app::PageRuntimeClient;
//   // the main routine calls client->OnProcessStarted(thread); pages then come and go
//
// The bootstrap's options object carries `post` and `postSync`, the speech and settings
// functions of PageSpeechRelay (app/api/page_speech_functions.h), the preload path
// (kPreloadPathSwitch, ASCII only) under preloadFilePath, the page role (kPageRoleSwitch) under
// pageRole, and isIsolated and isRuntimeEnabled, the presence of the isolated-world and the
// runtime-page switches. A bootstrap that cannot be read or does not compile ends the process: no
// page may run without it.
//
// Workers: with the page's worker switch (page_preference_switches::kNodeIntegrationInWorker),
// each worker context the engine reports gets an environment of its own thread's WorkerRuntime
// (app/api/worker_runtime.h), which hears kContextReleaseEventName and is freed with its context;
// without it workers get nothing. Navigations the engine starts with the method
// kHandedOverNavigationMethod are handed to the main side (CheckNavigationText). Main thread of
// the page process, but for the worker operations, which run on the worker's thread.

#ifndef APP_API_PAGE_RUNTIME_CLIENT_H_
#define APP_API_PAGE_RUNTIME_CLIENT_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <v8.h>

#include "app/api/page/isolated_world_frame_observer.h"
#include "app/api/page_process_client.h"
#include "app/api/page_speech_functions.h"
#include "app/api/process/process_module_state.h"
#include "app/api/process/runtime_loop_bridge.h"

namespace node {
class Environment;
class IsolateData;
}  // namespace node

namespace app {

inline constexpr char kPreloadPathSwitch[] = "page-preload-path";
inline constexpr char kPageRoleSwitch[] = "page-role";
// Test runs only: the main process's switch that adds process._collectGarbageForTesting(), copied
// to its pages, whose process objects get the function too.
inline constexpr char kPageTestCollectionSwitch[] = "test-collect-garbage";
inline constexpr char kPageTestCollectionFunctionName[] = "_collectGarbageForTesting";
// Under the same switch: process._pageHeapForTesting() answers what the page process keeps, as
// { heapBytes, frames, documents }: the collected heap's live bytes after its last collection,
// and the engine frames and documents not yet destroyed.
inline constexpr char kPageHeapFigureFunctionName[] = "_pageHeapForTesting";
// The option keys the bootstrap reads.
inline constexpr char kPreloadPathOption[] = "preloadFilePath";
inline constexpr char kPageRoleOption[] = "pageRole";
inline constexpr char kIsolatedOption[] = "isIsolated";
inline constexpr char kRuntimeEnabledOption[] = "isRuntimeEnabled";
// The event the process object of a released context hears.
inline constexpr char kContextReleaseEventName[] = "drop";
// The events of a document's start (its context exists, none of its scripts ran) and finish (its
// scripts ran and its frames were made), whichever frame's document it is.
inline constexpr char kDocumentStartEventName[] = "document-start";
inline constexpr char kDocumentEndEventName[] = "document-end";
// The bootstrap's entry in the start script archive.
inline constexpr char16_t kPageBootstrapEntry[] = u"pageview/bootstrap.js";
// The start script of a worker's environment.
inline constexpr char16_t kWorkerStartScriptEntry[] = u"worker/init.js";
// The request method of the navigations the main side takes over.
inline constexpr char kHandedOverNavigationMethod[] = "GET";

// The process object of the context's environment; empty when the context has none. Inside a
// handle scope.
v8::Local<v8::Object> ProcessObjectOf(v8::Local<v8::Context> context);
// Raises the event `name` on the process object of `context` (entered by the caller); nothing
// when the context has no process object.
void EmitProcessObjectEvent(v8::Local<v8::Context> context, const char* name);

// The text of a start script archive entry; false when the archive or the entry cannot be read.
bool ReadStartScriptEntry(std::u16string_view entry, std::string* text);

// The function a bootstrap entry's script evaluates to, compiled and run in `context` (which the
// caller has entered, inside a handle scope); `*source` caches the entry's text. An entry that
// cannot be read, does not compile or is not a function ends the process.
v8::Local<v8::Function> CompileBootstrapFunction(v8::Local<v8::Context> context,
                                                 std::u16string_view entry, std::string* source);

class PageRuntimeClient : public PageProcessClient, private FrameScriptDelegate {
 public:
  explicit PageRuntimeClient(const base::CommandLine* line = nullptr);
  ~PageRuntimeClient() override;

  // DocumentObserver.
  void DidCreateFrame(runtime_base::DocumentFrame* frame) override;
  void WillDestroyFrame(runtime_base::DocumentFrame* frame) override;
  void DidCreateScriptContext(runtime_base::DocumentFrame* frame,
                              v8::Local<v8::Context> context) override;
  void WillReleaseScriptContext(runtime_base::DocumentFrame* frame,
                                v8::Local<v8::Context> context) override;
  // World 999's contexts of isolated main frames take the application's environment.
  void DidCreateIsolatedWorldContext(runtime_base::DocumentFrame* frame,
                                     v8::Local<v8::Context> context, int32_t world_id) override;
  void WillReleaseIsolatedWorldContext(runtime_base::DocumentFrame* frame,
                                       v8::Local<v8::Context> context, int32_t world_id) override;
  void DidStartDocument(runtime_base::DocumentFrame* frame) override { OnPageNotificationA(); }
  void DidFinishDocument(runtime_base::DocumentFrame* frame) override { OnPageNotificationB(); }
  void DidCreateWorkerContext(v8::Local<v8::Context> context) override {
    SetUpWorkerEnvironment(context);
  }
  void WillReleaseWorkerContext(v8::Local<v8::Context> context) override {
    ReleaseWorkerEnvironment(context);
  }
  // True exactly when `method` is kHandedOverNavigationMethod (same length, same bytes); sets
  // `*send_referrer` to true in every case.
  bool CheckNavigationText(runtime_base::DocumentFrame* frame, const runtime_base::ParsedUrl& url,
                           std::string_view method, bool initial, bool redirect,
                           bool* send_referrer) override;
  // Frees the environments still alive, the runtime's per-instance data and the loop bridge's
  // polling, then the pages.
  void OnProcessEnding() override;

  // With the worker switch, the worker context's environment on the calling thread's
  // WorkerRuntime; otherwise, or before the script runtime started in the process (a log line),
  // nothing. The engine runs one worker context per thread (a second one is a fatal trap).
  void SetUpWorkerEnvironment(v8::Local<v8::Context> context);
  // With the worker switch: the release event on the context's environment, if it has one, then
  // the thread's WorkerRuntime is destroyed and freed, and the bindings kept for the context's
  // engine instance are released (binding_teardown.h), as the instance goes after its context.
  // Otherwise nothing.
  void ReleaseWorkerEnvironment(v8::Local<v8::Context> context);

  // A context qualifies for an environment when its frame is a page's main frame or shows a page
  // of the application's scheme and its document is not sandboxed, unless the process's switches
  // keep the runtime out (PageSwitchesForbidRuntime): then none does.
  bool Qualifies(runtime_base::DocumentFrame* frame) const;
  // The context's environment: the runtime's start (once), the environment with the process
  // module, the page start script, the loaded event; the first environment drives the loop.
  void SetUpScriptEnvironment(v8::Local<v8::Context> context, runtime_base::DocumentFrame* frame);
  // The release event on the context's environment, which then stops driving the loop, leaves
  // the process module's list and is freed.
  void ReleaseScriptEnvironment(v8::Local<v8::Context> context, runtime_base::DocumentFrame* frame);

  // kDocumentStartEventName (A) and kDocumentEndEventName (B) on the process object of the
  // environment that drives the loop; nothing while there is none.
  void OnPageNotificationA();
  void OnPageNotificationB();

  // Attaches the channel observer to the frame (owned by it), then applies the background.
  void AttachFrameObserver(runtime_base::DocumentFrame* frame);
  // Runs the bootstrap in `context` (see the header comment).
  void RunContextBootstrap(v8::Local<v8::Context> context);
  // The options object of the bootstrap, made in `context`.
  v8::Local<v8::Object> MakeBootstrapOptions(v8::Local<v8::Context> context) const;

  ProcessModuleState* process_module_state() { return &process_module_state_; }
  RuntimeLoopBridge* loop_bridge() const { return bridge_.get(); }
  // How many environments live now.
  size_t environment_count() const { return environment_count_; }

 private:
  // FrameScriptDelegate, for the frames' isolated-world observers.
  bool UsesIsolatedWorld() const override { return isolated_world(); }
  void DidCreateScriptContext(runtime_base::FrameCallRecorder* frame,
                              v8::Local<v8::Context> context) override;
  bool WillReleaseScriptContext(runtime_base::FrameCallRecorder* frame,
                                v8::Local<v8::Context> context) override;
  void DidSetUpIsolatedWorld(v8::Local<v8::Context> context) override;
  // The frame whose call recorder is `calls`; null for none.
  runtime_base::DocumentFrame* FrameOfCalls(runtime_base::FrameCallRecorder* calls) const;

  void FreeEnvironment(node::Environment* environment, v8::Local<v8::Context> context);
  // Raises `name` on the process object of the loop's environment.
  void EmitOnLoopEnvironment(const char* name);

  std::string bootstrap_source_;
  bool runtime_initialized_ = false;
  std::unique_ptr<RuntimeLoopBridge> bridge_;
  std::unique_ptr<PageSpeechRelay> speech_relay_;
  ProcessModuleState process_module_state_;
  node::IsolateData* names_ = nullptr;
  size_t environment_count_ = 0;
  // One per live frame, made with it and gone with it.
  std::map<runtime_base::DocumentFrame*, std::unique_ptr<IsolatedWorldFrameObserver>>
      world_observers_;
  // The frame whose new context its observer is being told of; null otherwise.
  runtime_base::DocumentFrame* context_frame_ = nullptr;
};

}  // namespace app

#endif  // APP_API_PAGE_RUNTIME_CLIENT_H_
