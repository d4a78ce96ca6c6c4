/*
 * Runs the start-up code against a real V8 isolate. The fixture starts a fresh main engine and
 * context for each of its tests, and most tests run script and compare the result, or the thrown
 * error, as text. Where a document is needed, the address of g_document travels through the hooks
 * as an ExecutionContext pointer and is cast back there. The fatal handlers are tested without the
 * fixture, in child processes.
 */
#include "engine/bindings/startup/script_engine_startup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "base/tasks/task_loop.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "engine/bindings/support/external_memory.h"
#include "engine/bindings/support/static_name_table.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_collector.h"

namespace engine {
namespace {

// A script that makes a well-formed module of exactly `size` bytes (one custom section).
constexpr char kModuleOfSize[] = R"(
  function moduleOf(size) {
    const bytes = new Uint8Array(size);
    bytes.set([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);
    const content = size - 11;
    bytes.set([0x00, 0x80 | (content & 0x7f), content >> 7, 0x01, 0x78], 8);
    return bytes;
  })";

// Runs `source` in `context`; the result's text, or "threw: " and the exception's.
std::string RunText(v8::Isolate* isolate, v8::Local<v8::Context> context, const char* source) {
  // Covers compilation as well as the run, so a syntax error also comes back as "threw: ...". The
  // caller must have entered the isolate and context and opened a handle scope.
  v8::TryCatch caught(isolate);
  v8::Local<v8::Value> result;
  v8::Local<v8::Script> script;
  if (!v8::Script::Compile(context, v8::String::NewFromUtf8(isolate, source).ToLocalChecked())
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&result)) {
    v8::String::Utf8Value text(isolate, caught.Exception());
    return std::string("threw: ") + (*text ? *text : "");
  }
  v8::String::Utf8Value text(isolate, result);
  return *text ? *text : "";
}

// Engine code gets this object's address typed as ExecutionContext, so nothing but the test's
// hooks may look inside it.
struct FakeDocument {
  bool allow_eval = false;
  std::vector<uint16_t> counted;
} g_document;

class ScriptEngineStartupTest : public testing::Test {
 protected:
  void SetUp() override {
    // The heap has to exist before the engine, because the starter joins the isolate's collector
    // to it.
    runtime_base::SetUpEngineHeap();
    // An existing task runner on this thread is reused; loop_ then stays empty and its reset in
    // TearDown does nothing.
    if (!base::HasCurrentTaskRunner()) loop_.emplace(base::TaskLoop::kTypeDefault);
    engine_ = StartMainThreadScriptEngine();
    isolate_scope_.emplace(isolate());
    handle_scope_.emplace(isolate());
    v8::Local<v8::Context> context = v8::Context::New(isolate());
    // Window contexts leave code generation from strings to the engine's callback.
    context->AllowCodeGenerationFromStrings(false);
    state_ = ScriptContextState::Create(context, &MainScriptWorld());
    context_.Reset(isolate(), context);
    context_scope_.emplace(context);
    // The object is shared by all tests in the process, so counts and the eval answer of an
    // earlier test are wiped here.
    g_document = FakeDocument();
  }
  void TearDown() override {
    // The hook structs are members of the fixture and the engine keeps pointers to them, so they
    // are withdrawn first. The scopes then close in the reverse of the order they were opened, and
    // the context's handles go before the isolate they belong to. The loop outlasts the engine.
    SetScriptEngineStartupHooks(nullptr);
    SetScriptContextOwnerHooks(nullptr);
    SetWindowProxyHooks(nullptr);
    context_scope_.reset();
    state_ = PlainRefPointer<ScriptContextState>();
    context_.Reset();
    handle_scope_.reset();
    isolate_scope_.reset();
    engine_.reset();
    loop_.reset();
  }

  v8::Isolate* isolate() const { return engine_->isolate(); }
  v8::Local<v8::Context> context() const { return context_.Get(isolate()); }
  std::string Run(const char* source) { return RunText(isolate(), context(), source); }

  // Makes the context's global a window of the fake document.
  void GiveTheContextADocument() {
    // Declares the TestWrappable type to be the window type, so that an object of that type found
    // behind a context's global leads to window_owner, and from there to g_document.
    window_hooks_.window_record = &TestWrappable::kWrapperTypeRecord;
    SetWindowProxyHooks(&window_hooks_);
    owner_hooks_.window_owner = [](WrappableObject*) {
      return reinterpret_cast<ExecutionContext*>(&g_document);
    };
    SetScriptContextOwnerHooks(&owner_hooks_);
    startup_hooks_.allow_eval = [](ExecutionContext* owner) {
      return reinterpret_cast<FakeDocument*>(owner)->allow_eval;
    };
    startup_hooks_.count_feature = [](ExecutionContext* owner, uint16_t id) {
      reinterpret_cast<FakeDocument*>(owner)->counted.push_back(id);
    };
    // Set after the engine has started, which is enough for these two hooks because they are
    // looked up at each call.
    SetScriptEngineStartupHooks(&startup_hooks_);
    window_ = MakeGarbageCollected<TestWrappable>();
    context()
        ->Global()
        ->Set(context(), v8::String::NewFromUtf8Literal(isolate(), "native"),
              WrapNative(window_.Get(), {}, isolate()))
        .Check();
    // Puts the wrapped native object on the global's prototype chain; from here on the context has
    // an owner.
    Run("Object.setPrototypeOf(globalThis, native)");
  }

  std::optional<base::TaskLoop> loop_;
  std::unique_ptr<MainThreadScriptEngine> engine_;
  std::optional<v8::Isolate::Scope> isolate_scope_;
  std::optional<v8::HandleScope> handle_scope_;
  v8::Global<v8::Context> context_;
  PlainRefPointer<ScriptContextState> state_;
  std::optional<v8::Context::Scope> context_scope_;
  WindowProxyHooks window_hooks_;
  ScriptContextOwnerHooks owner_hooks_;
  ScriptEngineStartupHooks startup_hooks_;
  GcRootHandle<TestWrappable> window_;
};

TEST_F(ScriptEngineStartupTest, StartUpMakesTheMainInstanceWithItsNames) {
  EXPECT_EQ(MainEngineInstance(), isolate());
  // The test never calls InitializeEngineModule: the start-up has filled the name table.
  EXPECT_TRUE(EventNames()[kErrorEventName].EqualsCString("error"));
  EXPECT_EQ(Run("6 * 7"), "42");
}

TEST_F(ScriptEngineStartupTest, SynchronousModulesAreLimitedToFourKilobytesOnTheMainThread) {
  // Declares moduleOf as a global function for the scripts below. For 4096 bytes the section
  // content is 4096 - 11 = 4085 bytes, written in two seven-bit groups: 0x80 | 117 = 0xF5, then
  // 4085 >> 7 = 31, and 31 * 128 + 117 = 4085.
  Run(kModuleOfSize);
  EXPECT_EQ(Run("new WebAssembly.Module(moduleOf(4096)) instanceof WebAssembly.Module"), "true");
  std::string refused = Run("new WebAssembly.Module(moduleOf(4097))");
  // Finding the text at position 0, with the search held to position 0, is a prefix test.
  EXPECT_EQ(refused.rfind("threw: RangeError: WebAssembly.Compile is disallowed", 0), 0u)
      << refused;
  // A view counts by its own length, not its buffer's.
  EXPECT_EQ(Run("new WebAssembly.Module(new Uint8Array(moduleOf(4096).buffer, 0, 4096)) "
                "instanceof WebAssembly.Module"),
            "true");
}

TEST_F(ScriptEngineStartupTest, OtherThreadsCompileModulesOfAnySize) {
  std::string result;
  std::thread worker([&result] {
    base::TaskLoop loop(base::TaskLoop::kTypeDefault);
    // The thread needs an instance of its own. The inner block makes sure that the scopes and
    // handles are closed before the starter destroys the isolate.
    EngineInstanceStarter starter;
    v8::Isolate* isolate = starter.isolate();
    {
      v8::Isolate::Scope isolate_scope(isolate);
      v8::HandleScope handles(isolate);
      // Installs the same size checks as on the main thread; without this call the test would pass
      // without reaching the thread test inside them.
      ConfigureEngineInstance(isolate);
      v8::Local<v8::Context> context = v8::Context::New(isolate);
      v8::Context::Scope in_context(context);
      RunText(isolate, context, kModuleOfSize);
      result = RunText(isolate, context,
                       "new WebAssembly.Module(moduleOf(4097)) instanceof WebAssembly.Module");
    }
  });
  // The join also orders the write of result before the read below.
  worker.join();
  EXPECT_EQ(result, "true");
}

TEST_F(ScriptEngineStartupTest, CodeGenerationNeedsAnExecutionContextThatAllowsIt) {
  // Refused for lack of an owner; the second try is refused by the owner's own answer, and the
  // third is allowed. The Function constructor goes through the same callback as eval.
  EXPECT_EQ(Run("eval('1 + 1')").rfind("threw: EvalError", 0), 0u);
  GiveTheContextADocument();
  EXPECT_EQ(Run("eval('1 + 1')").rfind("threw: EvalError", 0), 0u);
  g_document.allow_eval = true;
  EXPECT_EQ(Run("eval('1 + 1')"), "2");
  EXPECT_EQ(Run("new Function('return 3')()"), "3");
}

TEST_F(ScriptEngineStartupTest, ExternalMemoryShrinkingNeverSignals) {
  SetExternalMemoryLimit(0);
  // With a limit of 0 the growth signals. The two decreases must not, although the first still
  // leaves 512 of these bytes counted.
  EXPECT_TRUE(AdjustExternalMemory(1024));
  EXPECT_FALSE(AdjustExternalMemory(-512));  // still above the limit
  EXPECT_FALSE(AdjustExternalMemory(-512));
  SetExternalMemoryLimit(int64_t{64} << 20);
  EXPECT_FALSE(AdjustExternalMemory(1024));
  // Gives back the last 1024 bytes, so the adjustments of this test add up to zero.
  AdjustExternalMemory(-1024);
}

TEST_F(ScriptEngineStartupTest, NoMicrotaskCheckpointWhileScriptIsForbidden) {
  int runs = 0;
  auto count = [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    ++*static_cast<int*>(info.Data().As<v8::External>()->Value());
  };
  // No script runs between here and the checkpoints, so V8 has no occasion to drain the queue by
  // itself and runs changes by the explicit calls alone.
  isolate()->EnqueueMicrotask(
      v8::Function::New(context(), count, v8::External::New(isolate(), &runs)).ToLocalChecked());
  ++ScriptForbiddenCount();
  PerformMicrotaskCheckpoint(isolate());
  EXPECT_EQ(runs, 0);
  // The count must be balanced, or later checkpoints on this thread would be skipped too.
  --ScriptForbiddenCount();
  PerformMicrotaskCheckpoint(isolate());
  EXPECT_EQ(runs, 1);
}

TEST_F(ScriptEngineStartupTest, EngineFeaturesAreCountedThroughTheTable) {
  struct Case {
    int32_t code;
    uint16_t id;
  };
  // Covers both ends of the table, the uncounted stretch from 3 to 7, and the first code beyond
  // each end.
  const Case kCases[] = {{0, 473},  {2, 748},   {3, 0},  {5, 0}, {7, 0},
                         {8, 1075}, {38, 1766}, {39, 0}, {-1, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(MappedEngineFeature(c.code), c.id);
  }
  GiveTheContextADocument();
  CountEngineFeatureUse(isolate(), static_cast<v8::Isolate::UseCounterFeature>(38));
  CountEngineFeatureUse(isolate(), static_cast<v8::Isolate::UseCounterFeature>(5));
  EngineInstanceData::From(isolate())->set_use_counting_suppressed(true);
  // Code 0 maps to 473, so suppression alone keeps it out of the list. Code 5 is missing because
  // it maps to 0, which leaves the single 1766 from code 38.
  CountEngineFeatureUse(isolate(), static_cast<v8::Isolate::UseCounterFeature>(0));
  EngineInstanceData::From(isolate())->set_use_counting_suppressed(false);
  EXPECT_EQ(g_document.counted, std::vector<uint16_t>{1766});
}

TEST(ScriptEngineStartupDeathTest, FatalEngineErrorsEndTheProcess) {
  // In this style the child starts the test binary afresh instead of continuing from a bare fork,
  // which matters once the process has threads.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_DEATH(OnEngineFatalError("v8::Test", "broken"), "broken");
  // The expected status is the low byte of the raised code: 0xE0000008 & 0xFF = 0x08. Checking it
  // shows that the raise ended the process, which a plain EXPECT_DEATH would not tell.
  EXPECT_EXIT(OnEngineOutOfMemory("v8::Test", true), testing::ExitedWithCode(0x08),
              "out of memory");
}

}  // namespace
}  // namespace engine
