#include "app/api/page_runtime_client.h"

#include <node.h>
#include <uv.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "app/api/binding/binding_teardown.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/collection_for_testing.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/modules/script_utility_module.h"
#include "app/api/page/document_frame_object.h"
#include "app/api/preferences_getter.h"
#include "app/api/process/page_channel.h"
#include "app/api/process/process_module.h"
#include "app/api/process/runtime_loop_bridge.h"
#include "app/api/process/script_runtime_start.h"
#include "app/api/session/page_preferences.h"
#include "app/api/worker_runtime.h"
#include "app/host/application_switches.h"
#include "app/host/archive_file_access.h"
#include "app/host/printing/frame_printer.h"
#include "app/services/inspection/page_inspection_endpoint.h"
#include "base/check/check.h"
#include "base/process/logging.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame.h"
#include "engine/frame/page/page_script_error_hooks.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_collector.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/page/page_console.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/page/page_script_engine.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {

bool ReadStartScriptEntry(std::u16string_view entry, std::string* text) {
  std::u16string path =
      RuntimeLoopBridge::GetResourcesDirectory().AddComponent(kStartScriptArchiveName).value();
  path += u'/';
  path += entry;
  return ReadFileAllowingArchive(path, text);
}

v8::Local<v8::Function> CompileBootstrapFunction(v8::Local<v8::Context> context,
                                                 std::u16string_view entry, std::string* source) {
  if (source->empty()) {
    KILN_CHECK(ReadStartScriptEntry(entry, source) && !source->empty(),
               "a page bootstrap cannot be read from the start script archive");
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> text =
      v8::String::NewFromUtf8(isolate, source->data(), v8::NewStringType::kNormal,
                              static_cast<int>(source->size()))
          .ToLocalChecked();
  v8::Local<v8::Value> function =
      v8::Script::Compile(context, text).ToLocalChecked()->Run(context).ToLocalChecked();
  KILN_CHECK(function->IsFunction(), "a page bootstrap is not a function");
  return function.As<v8::Function>();
}

namespace {

// The listener of the runtime's uncaught exceptions in a page's environment (the few the runtime
// raises itself rather than through the engine's message listeners): the error reaches the main
// process as an error of the frame's console, with the place the error was made, and, the runtime
// having a listener, the page's process goes on.
void ReportUncaughtError(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  runtime_base::DocumentFrame* frame = runtime_base::DocumentFrame::FromContext(context);
  if (frame == nullptr || info.Length() < 1) return;
  // The document engine puts what its own callbacks leave uncaught on the console already.
  if (engine::TakeReportedPageScriptError(isolate, info[0])) return;
  v8::TryCatch try_catch(isolate);
  std::u16string origin;
  const bool in_promise = info.Length() > 1 && ScriptValueToWideStringOrEmpty(info[1], &origin) &&
                          origin == u"unhandledRejection";
  std::u16string text = in_promise ? u"Uncaught (in promise) " : u"Uncaught ";
  v8::Local<v8::String> detail;
  std::u16string detail_text;
  if (info[0]->ToDetailString(context).ToLocal(&detail) &&
      ScriptValueToWideStringOrEmpty(detail, &detail_text)) {
    text += detail_text;
  }
  int32_t line = 0;
  std::u16string source;
  v8::Local<v8::Message> place = v8::Exception::CreateMessage(isolate, info[0]);
  if (!place.IsEmpty()) {
    line = place->GetLineNumber(context).FromMaybe(0);
    ScriptValueToWideStringOrEmpty(place->GetScriptResourceName(), &source);
  }
  runtime_base::SendConsoleMessage(frame, runtime_base::kConsoleError, std::move(text), line,
                                   std::move(source));
}

// process._pageHeapForTesting(): the figures of kPageHeapFigureFunctionName.
void ReportPageHeapForTesting(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const runtime_base::GcHeapStatistics heap =
      runtime_base::GetGcHeapStatistics(engine::CurrentGcThreadData());
  v8::Local<v8::Object> figures = v8::Object::New(isolate);
  auto set = [&](const char* name, double value) {
    figures
        ->Set(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(),
              v8::Number::New(isolate, value))
        .Check();
  };
  set("heapBytes", static_cast<double>(heap.live_bytes));
  set("frames", engine::Frame::LiveFrameCount());
  set("documents", static_cast<double>(engine::Document::LiveDocumentCount()));
  info.GetReturnValue().Set(figures);
}

void MonitorUncaughtErrors(v8::Local<v8::Context> context, v8::Local<v8::Object> process) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> on;
  v8::Local<v8::Function> listener;
  if (!process->Get(context, MakeScriptString(isolate, "on")).ToLocal(&on) || !on->IsFunction() ||
      !v8::Function::New(context, &ReportUncaughtError).ToLocal(&listener)) {
    return;
  }
  v8::Local<v8::Value> arguments[] = {MakeScriptString(isolate, "uncaughtException"), listener};
  // The answer is the process object itself.
  on.As<v8::Function>()->Call(context, process, 2, arguments).IsEmpty();
}

// The window's interface objects (Event, EventTarget, ...) as the engine made them, held while
// the runtime sets up its environment in the same context: the runtime defines globals of the
// same names, whose objects the document refuses (a runtime Event cannot be dispatched at a
// node). Restore puts the window's back; the runtime's other globals stay.
class WindowInterfaceObjects {
 public:
  explicit WindowInterfaceObjects(v8::Local<v8::Context> context) {
    v8::Isolate* isolate = context->GetIsolate();
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Object> global = context->Global();
    v8::Local<v8::Array> names;
    if (!global->GetOwnPropertyNames(context, v8::SKIP_SYMBOLS).ToLocal(&names)) return;
    for (uint32_t i = 0; i < names->Length(); ++i) {
      v8::Local<v8::Value> name;
      v8::Local<v8::Value> value;
      if (!names->Get(context, i).ToLocal(&name) || !name->IsString()) continue;
      v8::String::Utf8Value text(isolate, name);
      // Interface objects are the constructors named with a capital; the window's
      // structuredClone stays too, as only the engine's clone knows the engine's objects, and so
      // do the window's timers: a page's setTimeout is the window's own (a number handle, run as
      // a task of the page, stopped with its frame, refused by the document's policy for code
      // text); the runtime's timers stay reachable through its timers module.
      if (*text == nullptr) continue;
      const bool window_clone = std::string_view(*text) == "structuredClone";
      const bool window_timer = IsWindowTimerName(*text);
      // The window's fetch goes through the frame's loader and the document's policies, and
      // answers with the window's own Response.
      const bool window_fetch = std::string_view(*text) == "fetch";
      if (!window_clone && !window_timer && !window_fetch &&
          ((*text)[0] < 'A' || (*text)[0] > 'Z')) {
        continue;
      }
      if (!global->Get(context, name).ToLocal(&value) || !value->IsFunction()) continue;
      Held held{v8::Global<v8::String>(isolate, name.As<v8::String>()),
                v8::Global<v8::Value>(isolate, value),
                {},
                window_timer || window_fetch};
      v8::Local<v8::Function> getter;
      if (OwnGetter(context, global, name.As<v8::String>(), &getter)) {
        held.getter.Reset(isolate, getter);
      }
      held_.push_back(std::move(held));
    }
  }

  void Restore(v8::Local<v8::Context> context) {
    v8::Isolate* isolate = context->GetIsolate();
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Object> global = context->Global();
    for (const Held& held : held_) {
      v8::Local<v8::String> name = held.name.Get(isolate);
      v8::Local<v8::Value> window_value = held.value.Get(isolate);
      // Optimization: a getter the runtime put in the window's place is not called. The
      // runtime's getters (Blob, DOMException, MessageChannel, MessagePort, MessageEvent,
      // Performance) load and compile the module behind the name on first use, only for its
      // object to be replaced here; a property whose getter is still the window's own is read
      // as before.
      v8::Local<v8::Function> getter;
      const bool runtime_getter =
          OwnGetter(context, global, name, &getter) &&
          (held.getter.IsEmpty() || !getter->StrictEquals(held.getter.Get(isolate)));
      v8::Local<v8::Value> now;
      if (!runtime_getter && global->Get(context, name).ToLocal(&now) &&
          now->StrictEquals(window_value)) {
        continue;
      }
      // The window's operations are enumerable, its interface objects not.
      global
          ->DefineOwnProperty(context, name, window_value, held.operation ? v8::None : v8::DontEnum)
          .IsNothing();
    }
  }

 private:
  struct Held {
    v8::Global<v8::String> name;
    v8::Global<v8::Value> value;
    // The getter of the window's own property when it is an accessor; empty otherwise.
    v8::Global<v8::Function> getter;
    // A method of the window (its timers, fetch), not an interface object.
    bool operation = false;
  };

  static bool IsWindowTimerName(std::string_view name) {
    return name == "setTimeout" || name == "setInterval" || name == "clearTimeout" ||
           name == "clearInterval";
  }

  // Whether `object` has an own accessor property `name` with a getter function, set into
  // `getter`. Reads the property's descriptor only: no getter is called.
  static bool OwnGetter(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                        v8::Local<v8::String> name, v8::Local<v8::Function>* getter) {
    v8::Isolate* isolate = context->GetIsolate();
    v8::Local<v8::Value> descriptor;
    v8::Local<v8::Value> get;
    if (!object->GetOwnPropertyDescriptor(context, name).ToLocal(&descriptor) ||
        !descriptor->IsObject() ||
        !descriptor.As<v8::Object>()
             ->Get(context, v8::String::NewFromUtf8Literal(isolate, "get"))
             .ToLocal(&get) ||
        !get->IsFunction()) {
      return false;
    }
    *getter = get.As<v8::Function>();
    return true;
  }

  std::vector<Held> held_;
};

}  // namespace

v8::Local<v8::Object> ProcessObjectOf(v8::Local<v8::Context> context) {
  v8::Local<v8::Value> process;
  if (!context->Global()
           ->Get(context, v8::String::NewFromUtf8Literal(context->GetIsolate(), "process"))
           .ToLocal(&process) ||
      !process->IsObject()) {
    return v8::Local<v8::Object>();
  }
  return process.As<v8::Object>();
}

void EmitProcessObjectEvent(v8::Local<v8::Context> context, const char* name) {
  v8::Local<v8::Object> process = ProcessObjectOf(context);
  if (process.IsEmpty()) return;
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> arguments[] = {
      v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kNormal).ToLocalChecked()};
  CallScriptFunction(isolate, process, kEmitMethodName, 1, arguments);
}

PageRuntimeClient::PageRuntimeClient(const base::CommandLine* line)
    : PageProcessClient(line),
      bridge_(std::make_unique<RuntimeLoopBridge>(RuntimeLoopBridge::kPage, uv_default_loop())),
      speech_relay_(std::make_unique<PageSpeechRelay>(&controllers()->speech())) {}

PageRuntimeClient::~PageRuntimeClient() { OnProcessEnding(); }

void PageRuntimeClient::OnProcessEnding() {
  // The pages go first: their contexts release (and free) their environments.
  if (runtime_base::DocumentPages* all = pages()) all->ClosePages();
  // Every environment went with its context; one still alive would be used after its data.
  KILN_CHECK(environment_count_ == 0, "a script environment outlived its context");
  if (names_ != nullptr) {
    node::FreeIsolateData(names_);
    names_ = nullptr;
  }
  bridge_.reset();
  if (process_module_state_.constructed()) process_module_state_.Destroy();
  PageProcessClient::OnProcessEnding();
}

bool PageRuntimeClient::Qualifies(runtime_base::DocumentFrame* frame) const {
  // The process's switches come from its page's preferences: a sandboxed page, or one without
  // the runtime, has no context that qualifies.
  if (PageSwitchesForbidRuntime(command_line())) return false;
  if (frame->sandbox_flags() != 0) return false;
  return frame->is_main_frame() || frame->url().SchemeIs(kApplicationScheme);
}

void PageRuntimeClient::SetUpScriptEnvironment(v8::Local<v8::Context> context,
                                               runtime_base::DocumentFrame* frame) {
  if (!Qualifies(frame)) return;
  v8::Isolate* isolate = context->GetIsolate();
  if (!runtime_initialized_) {
    runtime_initialized_ = true;
    std::string error;
    KILN_CHECK(InitializeScriptRuntime(&error), error.c_str());
    // The document engine's instance was not made by the runtime: it gets the runtime's own
    // callbacks now, but for the promise-rejection hook. A page keeps the document engine's: an
    // error no script catches is an error event at its window and a report on its console (the
    // engine's message listener comes first), and a rejection no handler took an
    // unhandledrejection event there. The runtime's own message listener still hears each error,
    // so that it unwinds its callback state; the page's uncaught-exception listener (below) keeps
    // it from ending the page's process, as its rule for the main script would.
    // The code-generation answer stays the document engine's too: a page's eval and Function
    // are asked of its document's policies, which report a refusal (and allow the string when
    // the refusing policy only reports).
    if (frame->page()->pages()->engine()->adopted()) {
      node::IsolateSettings settings;
      settings.flags |= node::SHOULD_NOT_SET_PROMISE_REJECTION_CALLBACK |
                        node::ALLOW_MODIFY_CODE_GENERATION_FROM_STRINGS_CALLBACK;
      settings.modify_code_generation_from_strings_callback =
          &engine::AllowCodeGenerationFromStrings;
      node::SetIsolateUpForNode(isolate, settings);
    }
    names_ = node::CreateIsolateData(isolate, bridge_->loop(), runtime_base::GetEnginePlatform(),
                                     runtime_base::GetSharedArrayBufferAllocator());
    process_module_state_.Construct(bridge_->loop());
    bridge_->PrepareLoop();
    RegisterScriptUtilityModule();
    RegisterDocumentFrameModule();
  }
  v8::HandleScope handles(isolate);
  v8::Context::Scope scope(context);
  WindowInterfaceObjects window_interfaces(context);
  node::Environment* environment = bridge_->CreateEnvironment(names_, context);
  ++environment_count_;
  InstallBuiltinModules(environment);
  v8::Local<v8::Object> process = ProcessObjectOf(context);
  if (!process.IsEmpty()) {
    InstallProcessModule(&process_module_state_, isolate, process);
    InstallPreferencesGetter(&controllers()->preferences(), isolate, process);
    if (command_line().HasNamedSwitch(kPageTestCollectionSwitch)) {
      SetModuleFunction(context, process, kPageTestCollectionFunctionName,
                        &CollectAllGarbageForTesting);
      v8::Local<v8::Function> figures;
      if (v8::Function::New(context, &ReportPageHeapForTesting).ToLocal(&figures)) {
        process->Set(context, MakeScriptString(isolate, kPageHeapFigureFunctionName), figures)
            .Check();
      }
    }
  }
  std::string start_script;
  if (!ReadStartScriptEntry(u"pageview/init.js", &start_script)) {
    KILN_LOG(base::kLogError) << "the page start script cannot be read";
  }
  node::LoadEnvironment(environment, start_script.c_str());
  // In a page the window's interfaces are the ones its scripts see.
  window_interfaces.Restore(context);
  if (!process.IsEmpty()) {
    MonitorUncaughtErrors(context, process);
    EmitProcessEvent(isolate, process);
  }
  if (bridge_->environment() == nullptr) {
    bridge_->SetEnvironment(environment, isolate, context);
    bridge_->StartPolling();
  }
}

void PageRuntimeClient::ReleaseScriptEnvironment(v8::Local<v8::Context> context,
                                                 runtime_base::DocumentFrame* frame) {
  if (!Qualifies(frame)) return;
  node::Environment* environment = node::GetCurrentEnvironment(context);
  if (environment == nullptr) return;
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handles(isolate);
  v8::Context::Scope scope(context);
  EmitProcessObjectEvent(context, kContextReleaseEventName);
  if (bridge_->environment() == environment) {
    bridge_->SetEnvironment(nullptr, nullptr, v8::Local<v8::Context>());
  }
  auto& pending = process_module_state_.pending();
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (it->environment == environment) {
      pending.erase(it);
      break;
    }
  }
  FreeEnvironment(environment, context);
}

void PageRuntimeClient::FreeEnvironment(node::Environment* environment,
                                        v8::Local<v8::Context> context) {
  v8::Context::Scope scope(context);
  node::RunAtExit(environment);
  node::FreeEnvironment(environment);
  --environment_count_;
}

bool PageRuntimeClient::CheckNavigationText(runtime_base::DocumentFrame* frame,
                                            const runtime_base::ParsedUrl& url,
                                            std::string_view method, bool initial, bool redirect,
                                            bool* send_referrer) {
  *send_referrer = true;
  return method == std::string_view(kHandedOverNavigationMethod);
}

void PageRuntimeClient::SetUpWorkerEnvironment(v8::Local<v8::Context> context) {
  if (!command_line().HasNamedSwitch(page_preference_switches::kNodeIntegrationInWorker)) return;
  if (!IsScriptRuntimeInitialized()) {
    // The runtime starts on the main thread with the first page environment; a worker cannot
    // start it from its own thread.
    KILN_LOG(base::kLogError) << "a worker started before the script runtime: it runs without it";
    return;
  }
  GetWorkerRuntime()->SetUpEnvironment(context);
}

void PageRuntimeClient::ReleaseWorkerEnvironment(v8::Local<v8::Context> context) {
  if (!command_line().HasNamedSwitch(page_preference_switches::kNodeIntegrationInWorker)) return;
  WorkerRuntime* runtime = GetWorkerRuntime();
  if (node::GetCurrentEnvironment(context) != nullptr) {
    v8::Isolate* isolate = context->GetIsolate();
    v8::HandleScope handles(isolate);
    v8::Context::Scope scope(context);
    EmitProcessObjectEvent(context, kContextReleaseEventName);
  }
  runtime->Destroy();
  delete runtime;
  // The worker's engine instance goes soon after its context: what the application's bindings
  // keep for it goes now, on its own thread, so that a later instance at the same address finds
  // none of it.
  ReleaseBindingsOf(context->GetIsolate());
}

void PageRuntimeClient::OnPageNotificationA() { EmitOnLoopEnvironment(kDocumentStartEventName); }

void PageRuntimeClient::OnPageNotificationB() { EmitOnLoopEnvironment(kDocumentEndEventName); }

void PageRuntimeClient::EmitOnLoopEnvironment(const char* name) {
  if (bridge_->environment() == nullptr || pages() == nullptr) return;
  v8::Isolate* isolate = pages()->engine()->isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = bridge_->context();
  if (context.IsEmpty()) return;
  v8::Context::Scope scope(context);
  EmitProcessObjectEvent(context, name);
}

void PageRuntimeClient::WillReleaseScriptContext(runtime_base::DocumentFrame* frame,
                                                 v8::Local<v8::Context> context) {
  auto found = world_observers_.find(frame);
  if (found != world_observers_.end() && found->second->OnContextReleased(context, 0)) return;
  // Not forwarded: the main frame's main-world context of an isolated page, which holds an
  // environment only when its frame had no engine to make world 999's context.
  ReleaseScriptEnvironment(context, frame);
}

void PageRuntimeClient::DidCreateIsolatedWorldContext(runtime_base::DocumentFrame* frame,
                                                      v8::Local<v8::Context> context,
                                                      int32_t world_id) {
  auto found = world_observers_.find(frame);
  if (found != world_observers_.end()) found->second->OnContextCreated(context, world_id);
}

void PageRuntimeClient::WillReleaseIsolatedWorldContext(runtime_base::DocumentFrame* frame,
                                                        v8::Local<v8::Context> context,
                                                        int32_t world_id) {
  auto found = world_observers_.find(frame);
  if (found != world_observers_.end()) (void)found->second->OnContextReleased(context, world_id);
}

void PageRuntimeClient::DidCreateFrame(runtime_base::DocumentFrame* frame) {
  // A new page takes the font settings its view's preferences gave this process.
  if (frame->is_main_frame() && frame->page() != nullptr &&
      frame->page()->engine_view() != nullptr) {
    runtime_base::EngineView* view = frame->page()->engine_view();
    runtime_base::EnginePreferences preferences = view->preferences();
    ReadEngineSettingSwitches(command_line(), &preferences);
    if (!(preferences == view->preferences())) view->ApplyPreferences(preferences);
  }
  OnFrameCreated(frame);
  AttachFrameObserver(frame);
  world_observers_[frame] = std::make_unique<IsolatedWorldFrameObserver>(
      frame->calls(), static_cast<FrameScriptDelegate*>(this));
}

void PageRuntimeClient::WillDestroyFrame(runtime_base::DocumentFrame* frame) {
  world_observers_.erase(frame);
  PageProcessClient::WillDestroyFrame(frame);
}

runtime_base::DocumentFrame* PageRuntimeClient::FrameOfCalls(
    runtime_base::FrameCallRecorder* calls) const {
  for (const auto& [frame, observer] : world_observers_) {
    if (frame->calls() == calls) return frame;
  }
  return nullptr;
}

void PageRuntimeClient::DidCreateScriptContext(runtime_base::FrameCallRecorder* calls,
                                               v8::Local<v8::Context> context) {
  runtime_base::DocumentFrame* frame = FrameOfCalls(calls);
  if (frame == nullptr || frame->sandbox_flags() != 0) return;
  SetUpScriptEnvironment(context, frame);
  RunContextBootstrap(context);
}

bool PageRuntimeClient::WillReleaseScriptContext(runtime_base::FrameCallRecorder* calls,
                                                 v8::Local<v8::Context> context) {
  runtime_base::DocumentFrame* frame = FrameOfCalls(calls);
  if (frame != nullptr) ReleaseScriptEnvironment(context, frame);
  return true;
}

void PageRuntimeClient::DidSetUpIsolatedWorld(v8::Local<v8::Context> context) {
  // World 999's context took the application's environment while it was set up (the engine
  // reported it). A frame without an engine showing its documents has no worlds: its main
  // world's context takes the environment, as it would without isolation.
  runtime_base::DocumentFrame* frame = context_frame_;
  if (frame == nullptr) return;
  if (frame->engine_frame() != nullptr && frame->engine_frame()->ShowsDocuments()) return;
  DidCreateScriptContext(frame->calls(), context);
}

void PageRuntimeClient::AttachFrameObserver(runtime_base::DocumentFrame* frame) {
  frame->AttachObserver(std::make_unique<PageChannelObserver>(frame, isolated_world()));
  // The frame's print jobs: the main side's print requests and document renderings.
  frame->AttachObserver(std::make_unique<FramePrinter>(frame->page_frame()));
  // Inspection clients' sessions of the frame's document.
  frame->AttachObserver(std::make_unique<PageInspectionEndpoint>(frame));
  ApplyBackgroundColour(frame);
}

void PageRuntimeClient::DidCreateScriptContext(runtime_base::DocumentFrame* frame,
                                               v8::Local<v8::Context> context) {
  // A sandboxed document's scripts reach nothing of the application: not the runtime, not the
  // channel, not the preload.
  if (frame->sandbox_flags() != 0) return;
  auto found = world_observers_.find(frame);
  if (found == world_observers_.end()) {
    SetUpScriptEnvironment(context, frame);
    RunContextBootstrap(context);
    return;
  }
  context_frame_ = frame;
  found->second->OnContextCreated(context, 0);
  context_frame_ = nullptr;
}

v8::Local<v8::Object> PageRuntimeClient::MakeBootstrapOptions(
    v8::Local<v8::Context> context) const {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope scope(context);
  v8::Local<v8::Object> options = v8::Object::New(isolate);
  InstallChannelFunctions(options, context);
  speech_relay_->InstallFunctions(options, context);
  ScriptDictionary dictionary(isolate, options);
  const base::CommandLine& line = command_line();
  if (line.HasNamedSwitch(kPreloadPathSwitch)) {
    dictionary.SetString(kPreloadPathOption, line.SwitchValueNarrow(kPreloadPathSwitch));
  }
  if (line.HasNamedSwitch(kPageRoleSwitch)) {
    dictionary.SetString(kPageRoleOption, line.SwitchValueNarrow(kPageRoleSwitch));
  }
  dictionary.SetBoolean(kIsolatedOption, line.HasNamedSwitch(kIsolatedWorldSwitch));
  dictionary.SetBoolean(kRuntimeEnabledOption, line.HasNamedSwitch(kRuntimePageSwitch));
  return options;
}

void PageRuntimeClient::RunContextBootstrap(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handles(isolate);
  v8::Context::Scope scope(context);
  v8::Local<v8::Function> function =
      CompileBootstrapFunction(context, kPageBootstrapEntry, &bootstrap_source_);
  v8::Local<v8::Value> arguments[] = {MakeBootstrapOptions(context)};
  v8::Local<v8::Value> emitter;
  v8::TryCatch try_catch(isolate);
  if (function->Call(context, v8::Undefined(isolate), 1, arguments).ToLocal(&emitter) &&
      emitter->IsObject()) {
    SetChannelEmitter(context, emitter.As<v8::Object>());
  }
}

}  // namespace app
