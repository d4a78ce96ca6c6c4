/*
 * Runs scripts in worker scopes on threads of their own and checks what the scope's script
 * controller makes of them: values, error events, use counts, termination, imports and promise
 * rejections. RunInWorker makes the thread, engine instance and scope, calls the test's body
 * there, disposes the scope and joins. Eval gives a script's completion value as text, while
 * Evaluate gives success or failure and puts the error event in an out slot or, without one,
 * dispatches it at the scope. Several tests set hooks shared by the whole process, before the
 * worker starts, and clear them after the join.
 */
#include "engine/dom/workers/worker_script_controller.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/tasks/task_loop.h"
#include "engine/bindings/callbacks/rejected_promise_tracker.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "engine/dom/events/error_event_creation.h"
#include "engine/dom/workers/worker_global_scope.h"
#include "engine/frame/deprecation.h"
#include "engine/frame/page/page_script_error_hooks.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/worker_script_debugger.h"
#include "runtime_base/loader/script_resource.h"

namespace engine {
namespace {

// Default for both the scope and its scripts, so a test gets a script of the scope's own origin
// unless it names another url.
constexpr char kScopeUrl[] = "https://a.example/worker.js";

// `line` is the zero-based line at which the text starts in its resource; the start column is 0.
ScriptCompileInput Source(const std::string& text, const std::string& url = kScopeUrl,
                          int32_t line = 0) {
  return ScriptCompileInput{Str(text), url, line, 0};
}

// The inspector's side of the worker debugger: what it heard of contexts.
class RecordingInspector final : public WorkerScriptInspector {
 public:
  // Group and origin go into one string, so a test can compare the whole list of notices at once.
  void ContextCreated(const ContextInfo& info) override {
    events.push_back("created " + std::to_string(info.context_group_id) + " " +
                     RefStringToUtf8(FromInspectorStringView(info.origin)));
    created = info.context;
  }
  // Compares the pointer with the one kept at creation, without following it; a notice about a
  // different context would show up in the list as "destroyed another".
  void ContextDestroyed(ScriptContextState* context) override {
    events.push_back(context == created ? "destroyed" : "destroyed another");
  }
  // Exceptions are left out, so `events` holds context notices alone.
  void ExceptionThrown(ExceptionInfo info) override {}
  std::vector<std::string> events;
  ScriptContextState* created = nullptr;
};

// The worker thread as its debugger sees it, passing the scope's context notices on.
class TestWorkerThread final : public WorkerDebuggerTarget, public WorkerDebugNotifier {
 public:
  explicit TestWorkerThread(WorkerScriptDebugger* debugger) : debugger_(debugger) {}
  // The thread object is passed as notifier when the scope is created, so it exists first and
  // learns of the scope afterwards. GlobalScopeUrl and MainWorldScriptState follow this pointer,
  // so it must be set before either is called.
  void set_scope(WorkerGlobalScope* scope) { scope_ = scope; }

  // Adds this object as the target, which is how the debugger ties the context to the worker's
  // group and url.
  void ContextCreated(ScriptContextState* context) override {
    debugger_->ContextCreated(this, context);
  }
  void ContextWillBeDestroyed(ScriptContextState* context) override {
    debugger_->ContextWillBeDestroyed(this, context);
  }

  // An arbitrary group id; the first test expects the same 7 in the notice and uses it to look the
  // worker up.
  int32_t context_group_id() const override { return 7; }
  void ReportConsoleMessage(WorkerConsoleSource, WorkerConsoleLevel, const RefString&,
                            std::unique_ptr<ScriptSourceLocation>) override {}
  RefString GlobalScopeUrl() const override { return scope_->url_text(); }
  ScriptContextState* MainWorldScriptState() const override {
    return scope_->script_controller()->script_context();
  }
  void RunPausedDebuggerLoop() override {}
  void set_paused_in_debugger(bool) override {}
  void ClearConsoleMessages() override {}

 private:
  WorkerScriptDebugger* debugger_;
  WorkerGlobalScope* scope_ = nullptr;
};

// Runs `body` on a thread of its own, with an engine instance of that thread and a worker scope
// of `kind` at `url`; the scope is disposed when the body returns.
void RunInWorker(const std::function<void(WorkerGlobalScope*, v8::Isolate*)>& body,
                 WorkerDebugNotifier* notifier = nullptr,
                 WorkerGlobalScopeKind kind = kDedicatedWorkerScope,
                 const std::string& url = kScopeUrl) {
  std::thread worker([&] {
    // Declared first and so destroyed last: the engine instance, the handles and the scope all
    // live within the lifetime of the thread's loop.
    base::TaskLoop loop(base::TaskLoop::kTypeDefault);
    EngineInstanceStarter starter;
    v8::Isolate* isolate = starter.isolate();
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handles(isolate);
    // The root handle keeps the scope alive through garbage collections while the body holds only
    // a raw pointer.
    GcRootHandle<WorkerGlobalScope> scope(WorkerGlobalScope::Create(isolate, url, kind, notifier));
    body(scope.Get(), isolate);
    // Runs after the body, so what disposal causes can be checked only after RunInWorker returns.
    // A failed ASSERT in the body returns from the body alone, and the scope is still disposed.
    scope->Dispose();
  });
  // Joining makes the call synchronous: variables the body captured by reference stay alive while
  // it runs, and the test can read them afterwards without a lock.
  worker.join();
}

// The text of a value of the scope's context ("<empty>" for none).
std::string TextIn(WorkerScriptController* controller, const ContextualScriptValue& value) {
  // Needs a context that already exists. In Eval this holds because the evaluation is an argument
  // of the call and so runs first.
  v8::Isolate* isolate = controller->isolate();
  v8::HandleScope handles(isolate);
  v8::Context::Scope in_context(controller->script_context()->GetContext());
  v8::Local<v8::Value> local = value.ToLocal(isolate);
  // A script whose completion value is undefined arrives here too, as the first test shows.
  if (local.IsEmpty()) return "<empty>";
  v8::String::Utf8Value text(isolate, local);
  return *text;
}

std::string Eval(WorkerScriptController* controller, const std::string& text) {
  // EvaluateInternal is called directly because it returns the completion value, where Evaluate
  // answers only with a bool. No metadata handler is given and caching is off.
  return TextIn(controller, controller->EvaluateInternal(Str(text), Str(kScopeUrl), 0, 0, nullptr,
                                                         kScriptCacheNone));
}

// Makes `callback` callable from the scope's scripts as `name` (the context is made first).
void DefineGlobalFunction(WorkerScriptController* controller, const char* name,
                          v8::FunctionCallback callback, void* data) {
  // A failure here returns from this helper only; the calling test goes on.
  ASSERT_TRUE(controller->InitializeContext());
  v8::Isolate* isolate = controller->isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = controller->script_context()->GetContext();
  v8::Context::Scope in_context(context);
  // The External carries the bare pointer and owns nothing, so `data` must outlive every call of
  // the function. A callback gets it back through info.Data().
  v8::Local<v8::Function> function =
      v8::Function::New(context, callback, v8::External::New(isolate, data)).ToLocalChecked();
  context->Global()
      ->Set(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), function)
      .Check();
}

TEST(WorkerScriptControllerTest, ScriptsRunInTheScopesOwnContextAndGiveTheirCompletionValue) {
  // These three live on the test's own stack, outside the worker, so they are still there when
  // disposal sends its notice.
  RecordingInspector inspector;
  WorkerScriptDebugger debugger(&inspector);
  TestWorkerThread thread(&debugger);
  RunInWorker(
      [&](WorkerGlobalScope* scope, v8::Isolate* isolate) {
        // Has to come before the first Eval, which makes the context and so sends the notice that
        // leads back to this thread object.
        thread.set_scope(scope);
        WorkerScriptController* controller = scope->script_controller();
        EXPECT_EQ(controller->script_context(), nullptr);  // made on first need
        EXPECT_EQ(Eval(controller, "var answer = 40 + 2; answer"), "42");
        EXPECT_EQ(Eval(controller, "answer + 1"), "43");  // the same context again
        EXPECT_EQ(Eval(controller, "undefined"), "<empty>");
        EXPECT_EQ(Eval(controller, "typeof addEventListener"), "function");
        EXPECT_TRUE(
            controller->Evaluate(Source("var nothing;"), nullptr, nullptr, kScriptCacheDefault));
        // The execution state exists only while a script is being evaluated.
        EXPECT_EQ(controller->execution_state(), nullptr);

        // The world is the controller's own, and the global and the object behind it name the
        // scope.
        ScriptContextState* state = controller->script_context();
        EXPECT_EQ(&state->world(), &controller->world());
        EXPECT_EQ(state->world().kind(), kScriptWorldKindOwnerDisposed);
        v8::HandleScope handles(isolate);
        v8::Local<v8::Context> context = state->GetContext();
        v8::Context::Scope in_context(context);
        // V8 splits the global in two: Global() is the proxy scripts hold, and its prototype is
        // the real global object. Both must lead to the scope.
        EXPECT_EQ(NativeOfWrapper(context->Global()), scope);
        EXPECT_EQ(NativeOfWrapper(context->Global()->GetPrototype().As<v8::Object>()), scope);
        // In the other direction there is one answer, the proxy and not the object behind it.
        EXPECT_EQ(FindWrapperOfNative(scope, isolate), context->Global());
        v8::Local<v8::Function> interface_object;
        v8::Local<v8::Object> prototype;
        EXPECT_TRUE(state->per_context_data()->FindInterfaceAndPrototype(
            context, &WorkerGlobalScope::kWrapperTypeRecord, controller->world(), &interface_object,
            &prototype));

        // The debugger heard of the one context and finds it by the worker's group.
        EXPECT_EQ(inspector.events,
                  std::vector<std::string>{std::string("created 7 ") + kScopeUrl});
        EXPECT_EQ(inspector.created, state);
        // The lookup goes by group id alone, through the 7 the thread object answered.
        EXPECT_EQ(debugger.EnsureDefaultContextInGroup(7), state);
      },
      &thread);
  // The body saw only the first entry; the second was added by Dispose, before the join.
  EXPECT_EQ(inspector.events,
            (std::vector<std::string>{std::string("created 7 ") + kScopeUrl, "destroyed"}));
  // After disposal the debugger no longer knows a worker for the group.
  EXPECT_EQ(debugger.WorkerForGroup(7), nullptr);
}

TEST(WorkerScriptControllerTest, UncaughtExceptionsBecomeErrorEvents) {
  struct Case {
    const char* label;
    std::string source;
    std::string url;
    int32_t start_line;
    const char* message;  // contained in the event's message
    const char* file;
    uint32_t line;
    const char* thrown;  // the text of the value on the event's wrapper, "" for none
  } cases[] = {
      {"a syntax error", "var ok = 1;\nvar = ;", kScopeUrl, 0, "SyntaxError", kScopeUrl, 2,
       "SyntaxError: Unexpected token '='"},
      {"a start position moves the location", "throw 7", kScopeUrl, 4, "Uncaught 7", kScopeUrl, 5,
       "7"},
      {"a thrown error keeps its value", "throw new Error('boom')", kScopeUrl, 0,
       "Uncaught Error: boom", kScopeUrl, 1, "Error: boom"},
      {"a script of another origin is sanitised", "throw new Error('secret')",
       "https://b.example/lib.js", 0, kSanitizedScriptErrorMessage, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RunInWorker([&](WorkerGlobalScope* scope, v8::Isolate* isolate) {
      WorkerScriptController* controller = scope->script_controller();
      ErrorEvent* event = nullptr;
      // The out slot asks for the event to be handed over; the scope's list is checked at the end
      // to show that it was not dispatched as well.
      EXPECT_FALSE(controller->Evaluate(Source(c.source, c.url, c.start_line), &event, nullptr,
                                        kScriptCacheDefault));
      ASSERT_NE(event, nullptr);
      EXPECT_NE(RefStringToUtf8(event->message()).find(c.message), std::string::npos)
          << RefStringToUtf8(event->message());
      EXPECT_EQ(RefStringToUtf8(event->position().file_name), c.file);
      EXPECT_EQ(event->position().line, c.line);
      EXPECT_EQ(event->world(), &controller->world());
      EXPECT_EQ(RefStringToUtf8(event->type()), "error");
      v8::HandleScope handles(isolate);
      v8::Context::Scope in_context(controller->script_context()->GetContext());
      // The thrown value is kept on the event's script wrapper, not in the native event, so
      // reading it needs a handle scope and the entered context.
      v8::Local<v8::Value> thrown = ExceptionOfEventWrapper(isolate, event);
      // An empty handle stands for "no value", as in the sanitised case. The conditional copies
      // the characters into a std::string before the temporary Utf8Value is gone.
      EXPECT_EQ(thrown.IsEmpty() ? std::string() : *v8::String::Utf8Value(isolate, thrown),
                c.thrown);
      // Handed to the caller, the event is not dispatched.
      EXPECT_EQ(scope->unhandled_error_events().size(), 0u);
    });
  }
}

TEST(WorkerScriptControllerTest, WithoutAnOutSlotTheErrorEventIsDispatchedAtTheScope) {
  RunInWorker([](WorkerGlobalScope* scope, v8::Isolate* isolate) {
    WorkerScriptController* controller = scope->script_controller();
    EXPECT_FALSE(controller->Evaluate(Source("null.x"), nullptr, nullptr, kScriptCacheDefault));
    // An ASSERT, because the next line indexes the list.
    ASSERT_EQ(scope->unhandled_error_events().size(), 1u);
    ErrorEvent* event = scope->unhandled_error_events()[0];
    EXPECT_NE(RefStringToUtf8(event->message()).find("TypeError"), std::string::npos);
    EXPECT_EQ(event->position().line, 1u);
    // A later script still runs.
    EXPECT_EQ(Eval(controller, "1 + 1"), "2");

    // A listener of the scope sees the next one, and cancelling it leaves nothing unhandled.
    EXPECT_EQ(Eval(controller,
                   "var seen = ''; addEventListener('error', e => { seen = e.type; "
                   "e.preventDefault(); }); 'added'"),
              "added");
    EXPECT_FALSE(controller->Evaluate(Source("null.y"), nullptr, nullptr, kScriptCacheDefault));
    EXPECT_EQ(Eval(controller, "seen"), "error");
    // Still 1, the entry left by "null.x": the cancelled event of "null.y" added nothing.
    EXPECT_EQ(scope->unhandled_error_events().size(), 1u);
  });
}

TEST(WorkerScriptControllerTest, TheScopeKeepsEachUseOnceAndReportsOnlyTheFirst) {
  RunInWorker([](WorkerGlobalScope* scope, v8::Isolate*) {
    std::vector<std::string> reported;
    // The reporter is told of a use when the scope first records it, so the order of `reported` is
    // the order of first uses.
    scope->set_use_reporter([&](uint16_t feature, bool deprecated) {
      reported.push_back((deprecated ? "deprecated " : "feature ") + std::to_string(feature));
    });
    // Deprecations reach the scope through the context's entry point; a plain use of the same id
    // is kept apart; the edges of the id range are ids like any other.
    CountDeprecationForContext(scope, 1868);
    // A repeat, which must not reach the reporter again; the second CountFeature below is the same
    // check for plain uses.
    CountDeprecationForContext(scope, 1868);
    scope->CountFeature(1868);
    scope->CountFeature(1868);
    scope->CountDeprecation(0);
    scope->CountFeature(UINT16_MAX);
    // An id past the counted features is no deprecation.
    CountDeprecationForContext(scope, kFeatureIdCount + 1);
    // Seven calls give four reports: the two repeats are dropped, and so is the id past the
    // counted features.
    EXPECT_EQ(reported, (std::vector<std::string>{"deprecated 1868", "feature 1868", "deprecated 0",
                                                  "feature 65535"}));
    EXPECT_TRUE(scope->IsDeprecationCounted(1868));
    EXPECT_TRUE(scope->IsFeatureCounted(1868));
    EXPECT_FALSE(scope->IsDeprecationCounted(57));
    // Asking about an id outside the range is allowed and answers false.
    EXPECT_FALSE(scope->IsDeprecationCounted(kFeatureIdCount + 1));
  });
}

TEST(WorkerScriptControllerTest, EvalIsRefusedWithTheGivenMessage) {
  RunInWorker([](WorkerGlobalScope* scope, v8::Isolate*) {
    WorkerScriptController* controller = scope->script_controller();
    // Shows that eval works at first, so the failure below comes from the call in between. It also
    // makes the context, so the setting is applied to a context already in use.
    EXPECT_EQ(Eval(controller, "eval('1 + 2')"), "3");
    controller->DisableEvalWithMessage(Str("eval is off in this worker"));
    ErrorEvent* event = nullptr;
    EXPECT_FALSE(
        controller->Evaluate(Source("eval('1 + 2')"), &event, nullptr, kScriptCacheDefault));
    ASSERT_NE(event, nullptr);
    // The given text has to appear in the message of the error event, which is how a script's
    // author would see it.
    EXPECT_NE(RefStringToUtf8(event->message()).find("eval is off in this worker"),
              std::string::npos);
  });
}

TEST(WorkerScriptControllerTest, OnlyServiceWorkersGetTheScriptExtensionsThePlatformAllows) {
  // V8 keeps registered extensions for the whole process, so the static initialiser registers this
  // one a single time even if the test is repeated.
  static const bool registered = [] {
    v8::RegisterExtension(
        std::make_unique<v8::Extension>("kiln-worker-test", "var fromExtension = 42;"));
    return true;
  }();
  ASSERT_TRUE(registered);
  // The platform allows the extension for the scopes of one host.
  SetWorkerScriptExtensionsHook([](const RefString& url) {
    // The vector holds bare pointers; they stay valid because the name is a string literal.
    std::vector<const char*> names;
    if (RefStringToUtf8(url).starts_with("https://trusted.example/")) {
      names.push_back("kiln-worker-test");
    }
    return names;
  });
  // Both conditions are needed: the right kind at another host sees nothing, and neither do the
  // other two kinds at the allowed host.
  struct Case {
    WorkerGlobalScopeKind kind;
    const char* url;
    const char* seen;
  } cases[] = {
      {kServiceWorkerScope, "https://trusted.example/sw.js", "42"},
      {kServiceWorkerScope, "https://a.example/sw.js", "undefined"},
      {kDedicatedWorkerScope, "https://trusted.example/w.js", "undefined"},
      {kWorkletScope, "https://trusted.example/paint.js", "undefined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    RunInWorker(
        [&](WorkerGlobalScope* scope, v8::Isolate*) {
          // typeof on an undeclared name gives "undefined" instead of throwing, so both outcomes
          // come back as plain text.
          EXPECT_EQ(Eval(scope->script_controller(),
                         "typeof fromExtension == 'number' ? "
                         "String(fromExtension) : 'undefined'"),
                    c.seen);
        },
        nullptr, c.kind, c.url);
  }
  // The hook is shared by all threads, so it is cleared for later tests, after the last worker has
  // been joined.
  SetWorkerScriptExtensionsHook(nullptr);
}

// A script of well over the code cache's minimum length; `tag` makes its text unique.
std::string LongScript(const std::string& tag) {
  // The tag sits in a line comment, so it must not contain a line break. It changes the text
  // without changing what the script does.
  std::string text = "// " + tag + "\nvar total = 0;\n";
  // Sixty functions of 28 or 29 characters each, 1730 in all.
  for (int i = 0; i < 60; ++i) text += "function f" + std::to_string(i) + "() { return 1; }\n";
  return text + "total = 42;";
}

bool HasCode(runtime_base::CachedMetadataHandler* handler) {
  // The tag is derived from the handler as well as the kind of entry, so the lookup has to use the
  // same handler the code was stored in.
  return handler->GetCachedMetadata(ScriptCacheTag(kScriptCacheCodeEntry, handler)) != nullptr;
}

TEST(WorkerScriptControllerTest, AfterTerminationEvaluateIsFalseWithoutCompiling) {
  RunInWorker([](WorkerGlobalScope* scope, v8::Isolate* isolate) {
    WorkerScriptController* controller = scope->script_controller();
    // Compiling with this option stores code in the handler at once.
    base::RefPtr<runtime_base::ScriptResource> before =
        runtime_base::ScriptResource::Create(kScopeUrl);
    // The control for the check at the end: with this option a running controller does store code,
    // so finding none after termination means something.
    EXPECT_TRUE(controller->Evaluate(Source(LongScript("before")), nullptr,
                                     before->cached_metadata_handler(),
                                     kScriptCacheCodeWithoutHotCheck));
    EXPECT_TRUE(HasCode(before->cached_metadata_handler()));

    DefineGlobalFunction(
        controller, "terminate",
        [](const v8::FunctionCallbackInfo<v8::Value>& info) {
          // This only requests termination. V8 acts on it at its next interrupt check, which the
          // endless loop after the call is sure to reach.
          info.GetIsolate()->TerminateExecution();
        },
        nullptr);
    ErrorEvent* event = nullptr;
    // The worker is terminated while its script loops.
    EXPECT_FALSE(controller->Evaluate(Source("terminate(); for (;;) {}"), &event, nullptr,
                                      kScriptCacheDefault));
    // Termination is not a script error: Evaluate fails and the controller stays closed, but no
    // error event is made.
    EXPECT_TRUE(controller->IsExecutionForbidden());
    EXPECT_EQ(event, nullptr);
    // Lifts V8's own termination, so that the refusals below come from the controller's state and
    // not from an isolate that is still terminating.
    isolate->CancelTerminateExecution();

    base::RefPtr<runtime_base::ScriptResource> after =
        runtime_base::ScriptResource::Create(kScopeUrl);
    // One valid script and one with a syntax error. The second would produce an error event if it
    // were compiled.
    for (const char* text : {"after", "var = ;"}) {
      SCOPED_TRACE(text);
      // The first letter picks the case: "after" becomes a long script worth caching, while "var =
      // ;" is used as it stands.
      std::string source = text[0] == 'a' ? LongScript(text) : text;
      EXPECT_FALSE(controller->Evaluate(Source(source), &event, after->cached_metadata_handler(),
                                        kScriptCacheCodeWithoutHotCheck));
      EXPECT_EQ(event, nullptr);
    }
    // Neither text left code behind, although the option stores it as soon as a script is
    // compiled.
    EXPECT_FALSE(HasCode(after->cached_metadata_handler()));
    EXPECT_EQ(scope->unhandled_error_events().size(), 0u);
  });
}

// The import path: the native `importFailing()` evaluates a failing script inside the running
// one, hands its error event to the enclosing evaluation and throws.
struct Importer {
  WorkerScriptController* controller;
  ErrorEvent* imported_event = nullptr;
  // Taken just after the nested evaluation has returned, not while it runs.
  const WorkerExecutionState* state_during_import = nullptr;
};

void ImportFailing(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* importer = static_cast<Importer*>(info.Data().As<v8::External>()->Value());
  WorkerScriptController* controller = importer->controller;
  // Must be read before the nested Evaluate, while the current state is still that of the script
  // calling this function.
  WorkerExecutionState* outer = controller->execution_state();
  ErrorEvent* event = nullptr;
  // If the import succeeded, the fields would stay null and the test's ASSERT on the event would
  // report it.
  if (controller->Evaluate(
          Source("throw new Error('in the import')", "https://a.example/imported.js"), &event,
          nullptr, kScriptCacheDefault)) {
    return;
  }
  importer->state_during_import = controller->execution_state();
  importer->imported_event = event;
  // Left in the enclosing state before the exception is thrown, so that Evaluate finds it there
  // when the outer script fails.
  outer->error_event_from_imported_script = event;
  // Makes the outer script fail in its turn. The text "import" should not surface, because the
  // event handed over takes the place of one made for this exception.
  info.GetIsolate()->ThrowException(v8::String::NewFromUtf8Literal(info.GetIsolate(), "import"));
}

TEST(WorkerScriptControllerTest, AnImportedScriptsErrorEventIsHandedOver) {
  for (bool out_slot : {true, false}) {
    SCOPED_TRACE(out_slot ? "to the caller" : "dispatched at the scope");
    RunInWorker([&](WorkerGlobalScope* scope, v8::Isolate*) {
      WorkerScriptController* controller = scope->script_controller();
      // Lives in the body's frame, which outlasts the script that calls the function holding its
      // address.
      Importer importer{controller};
      DefineGlobalFunction(controller, "importFailing", &ImportFailing, &importer);
      ErrorEvent* event = nullptr;
      EXPECT_FALSE(controller->Evaluate(Source("importFailing();"), out_slot ? &event : nullptr,
                                        nullptr, kScriptCacheDefault));
      ASSERT_NE(importer.imported_event, nullptr);
      EXPECT_EQ(RefStringToUtf8(importer.imported_event->position().file_name),
                "https://a.example/imported.js");
      // The nested evaluation popped its own state: the enclosing one was current again.
      EXPECT_NE(importer.state_during_import, nullptr);
      // With the outer script finished too, no state is current.
      EXPECT_EQ(controller->execution_state(), nullptr);
      if (out_slot) {
        // Compares pointers: the caller gets the imported script's own event, not a new one with
        // the same text.
        EXPECT_EQ(event, importer.imported_event);
        EXPECT_EQ(scope->unhandled_error_events().size(), 0u);
      } else {
        ASSERT_EQ(scope->unhandled_error_events().size(), 1u);
        EXPECT_EQ(scope->unhandled_error_events()[0], importer.imported_event);
      }
    });
  }
}

// Rejections the scope's tracker reports: the dispatch hook records their types.
std::vector<std::string> g_rejection_events;

TEST(WorkerScriptControllerTest, DisposeReportsQueuedRejectionsAtOnce) {
  // Static because the setter is given its address. The entry maps a global with the scope's
  // wrapper type to its execution context.
  static const ScriptContextOwnerHooks owner_hooks = {
      nullptr,
      {{&WorkerGlobalScope::kWrapperTypeRecord,
        [](WrappableObject* global) -> ExecutionContext* {
          return static_cast<WorkerGlobalScope*>(global);
        }}},
      nullptr};
  static const RejectionEventHooks rejection_hooks = {
      [](ExecutionContext*, ScriptContextState*, const char* type, v8::Local<v8::Promise>,
         v8::Local<v8::Value>, bool) {
        g_rejection_events.push_back(type);
        // Answers as if a listener had cancelled the event, after noting its type.
        return kRejectionEventCancelled;
      },
      nullptr, nullptr};
  SetScriptContextOwnerHooks(&owner_hooks);
  SetRejectionEventHooks(&rejection_hooks);
  // The list is a global, so it is emptied in case the test runs more than once in a process.
  g_rejection_events.clear();
  std::vector<std::string> before_dispose;
  RunInWorker([&](WorkerGlobalScope* scope, v8::Isolate* isolate) {
    WorkerScriptController* controller = scope->script_controller();
    // No script is evaluated in this test, so the context has to be made explicitly.
    ASSERT_TRUE(controller->InitializeContext());
    {
      v8::HandleScope handles(isolate);
      v8::Local<v8::Context> context = controller->script_context()->GetContext();
      v8::Context::Scope in_context(context);
      // Shows that the owner hook above leads from the context back to the scope.
      EXPECT_EQ(ResolveScriptContextOwner(context), scope);
      v8::Local<v8::Promise::Resolver> resolver =
          v8::Promise::Resolver::New(context).ToLocalChecked();
      v8::Local<v8::Value> reason = v8::Integer::New(isolate, 5);
      resolver->Reject(context, reason).Check();
      // Queues the rejection by calling the tracker directly, with the promise, the reason 5 and
      // the message a report would carry.
      controller->pending_reports()->RejectedWithoutHandler(
          controller->script_context(), resolver->GetPromise(), reason, Str("Uncaught 5"), nullptr,
          kScriptAccessShared);
    }
    EXPECT_EQ(controller->pending_reports()->queued_count(), 1u);
    // Copied while the scope is still undisposed. The task loop has not run, so the rejection is
    // queued but not yet reported.
    before_dispose = g_rejection_events;
  });
  SetRejectionEventHooks(nullptr);
  SetScriptContextOwnerHooks(nullptr);
  EXPECT_TRUE(before_dispose.empty());
  // One event, and since the list was empty before disposal and no task ran, Dispose itself must
  // have reported it.
  EXPECT_EQ(g_rejection_events, std::vector<std::string>{"unhandledrejection"});
}

// The page's rejection hooks serve a worker's scripts: the scope's own tracker takes their
// rejections, and one still unhandled after the task is an "unhandledrejection" event at the
// scope, then a "rejectionhandled" event there once a handler comes; one handled within the task
// is forgotten.
TEST(WorkerScriptControllerTest, UnhandledRejectionsOfTheScopesScriptsAreEventsAtTheScope) {
  static const ScriptContextOwnerHooks owner_hooks = {
      nullptr,
      {{&WorkerGlobalScope::kWrapperTypeRecord,
        [](WrappableObject* global) -> ExecutionContext* {
          return static_cast<WorkerGlobalScope*>(global);
        }}},
      nullptr};
  // The page's rejection hooks are installed with the owner hooks already in place, and both are
  // removed only after the worker has ended.
  SetScriptContextOwnerHooks(&owner_hooks);
  InstallPageScriptErrorHooks();
  std::string seen;
  bool own_tracker = false;
  RunInWorker([&](WorkerGlobalScope* scope, v8::Isolate* isolate) {
    WorkerScriptController* controller = scope->script_controller();
    // The scope is its own execution context, and the tracker it offers is the very object the
    // controller owns.
    own_tracker = WorkerGlobalScope::From(scope) == scope &&
                  scope->RejectedPromises() == controller->pending_reports();
    // Ends a task by hand: first the microtasks, which run promise reactions, then the loop until
    // it has nothing left, which delivers the queued reports.
    auto run_tasks = [&] {
      isolate->PerformMicrotaskCheckpoint();
      base::LoopRun run;
      run.StopWhenIdle();
      run.Run();
    };
    // `late` has no handler when this task ends, while the second promise gets one in the same
    // statement and must leave no trace.
    ASSERT_TRUE(
        controller->Evaluate(Source("var seen = [], log = e => seen.push(e.type + ' ' + e.reason);"
                                    "addEventListener('unhandledrejection', log);"
                                    "addEventListener('rejectionhandled', log);"
                                    "var late = Promise.reject('late');"
                                    "Promise.reject('caught').catch(() => {});"),
                             nullptr, nullptr, kScriptCacheNone));
    run_tasks();
    // Adds the handler only after the first event has gone out, which is what calls for a
    // "rejectionhandled" event.
    Eval(controller, "late.catch(() => {})");
    run_tasks();
    // Read as text inside the worker, because the script's array cannot be reached once the scope
    // is gone.
    seen = Eval(controller, "seen.join()");
  });
  UninstallPageScriptErrorHooks();
  SetScriptContextOwnerHooks(nullptr);
  EXPECT_TRUE(own_tracker);
  // Two entries, both for "late" and in this order; "caught" appears in neither.
  EXPECT_EQ(seen, "unhandledrejection late,rejectionhandled late");
}

}  // namespace
}  // namespace engine
