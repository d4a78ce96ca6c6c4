// BindingTest: a fixture with the engine's own script engine instance on the test's thread (which
// runs a TaskLoop and is the engine heap's main thread) and an entered main-world context with its
// ScriptContextState; a small test interface; native functions for scripts to call.
//
//   TEST_F(BindingTest, Something) {
//     DefineFunction("probe", [](const v8::FunctionCallbackInfo<v8::Value>& info) { ... });
//     EXPECT_TRUE(RunBool("probe() === 1"));
//   }
//
// The fixture is declared here, beside the core it needs, so that the tests of every binding folder
// can use it; it is defined in engine/bindings/test/binding_test_fixture.cc, above the start-up
// code that makes the engine instance.

#ifndef ENGINE_BINDINGS_CORE_TEST_BINDING_TEST_FIXTURE_H_
#define ENGINE_BINDINGS_CORE_TEST_BINDING_TEST_FIXTURE_H_

#include <v8.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/tasks/task_loop.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class EngineInstanceStarter;

// The test interface: constants, accessors, methods by world, a cached getter; TestChild inherits
// from it.
class TestWrappable : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  int32_t value = 0;
};

class TestChildWrappable : public TestWrappable {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
};

// The private key of the test interface's cached accessor.
v8::Local<v8::Private> TestCacheKey(v8::Isolate* isolate);

using NativeFunction = std::function<void(const v8::FunctionCallbackInfo<v8::Value>&)>;

class BindingTest : public testing::Test {
 protected:
  BindingTest();
  ~BindingTest() override;

  void SetUp() override;
  void TearDown() override;

  v8::Isolate* isolate() const;
  v8::Local<v8::Context> context() const { return context_.Get(isolate()); }
  ScriptContextState* state() const { return state_.get(); }
  v8::TryCatch& try_catch() { return *try_catch_; }

  // Runs `source` in the current context; empty when it threw (see try_catch()).
  v8::Local<v8::Value> Run(std::string_view source);
  bool RunBool(std::string_view source);
  std::string RunString(std::string_view source);
  // Makes `function` callable from scripts of every context made here as `name`.
  void DefineFunction(const char* name, NativeFunction function);
  void SetGlobal(const char* name, v8::Local<v8::Value> value);

  // A new context of `world` with its state (kept until the test ends).
  v8::Local<v8::Context> NewContext(ScriptWorld* world);

 private:
  std::optional<base::TaskLoop> loop_;
  std::unique_ptr<EngineInstanceStarter> starter_;
  std::optional<v8::Isolate::Scope> isolate_scope_;
  std::optional<v8::HandleScope> handle_scope_;
  v8::Global<v8::Context> context_;
  std::vector<PlainRefPointer<ScriptContextState>> states_;
  PlainRefPointer<ScriptContextState> state_;
  std::optional<v8::Context::Scope> context_scope_;
  std::optional<v8::TryCatch> try_catch_;
  std::vector<std::pair<std::string, std::unique_ptr<NativeFunction>>> functions_;
};

// The text of an engine string (each code unit as one byte; tests use ASCII).
inline std::string TextOf(const RefString& string) {
  std::string out;
  for (uint32_t i = 0; i < string.Length(); ++i) out.push_back(static_cast<char>(string[i]));
  return out;
}

// Runs a native function stored in a binding test's list.
void RunNativeFunction(const v8::FunctionCallbackInfo<v8::Value>& info);

// Runs `body` on a new thread with its own TaskLoop and engine instance, the instance entered and
// a handle scope open; returns once that thread has ended. `body` hands what it found back
// through its captures, for the test's thread to check.
void RunOnAnotherThreadsInstance(const std::function<void(v8::Isolate*)>& body);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_TEST_BINDING_TEST_FIXTURE_H_
