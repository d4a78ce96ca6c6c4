// ScriptEngineTest: a test fixture with a live engine instance and an entered context, for tests
// of code that runs inside engine callbacks.
//
//   TEST_F(ScriptEngineTest, Something) {
//     v8::Local<v8::Value> result = Run("6 * 7");
//   }
//
// The engine is initialised once per test process and never torn down (it cannot be initialised
// twice); each test gets a fresh instance, locked for the test, with its own handle scope and
// context, on the test's thread.
//
// Declared here, below every application folder, so that the tests of each can use it; defined in
// app/api/process/test/script_engine_fixture.cc, beside the script runtime's start it calls.

#ifndef APP_TEST_SCRIPT_ENGINE_FIXTURE_H_
#define APP_TEST_SCRIPT_ENGINE_FIXTURE_H_

#include <v8.h>

#include <memory>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "runtime_base/process/engine_instance_holder.h"

namespace app {

// Initialises the engine for this test process (once; later calls do nothing more).
void StartTestEngine();
// Starts the engine and makes a fresh instance driven by the default event loop, for tests that
// need an instance without the fixture below.
std::unique_ptr<runtime_base::EngineInstanceHolder> MakeTestEngineInstance();

class ScriptEngineTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }

  // Compiles and runs `source`; the result, or an empty handle when it threw (the exception is
  // then in try_catch()).
  v8::Local<v8::Value> Run(std::string_view source);

  // Sets `value` as a global property.
  void SetGlobal(std::string_view name, v8::Local<v8::Value> value);

  // The message of the exception caught by the last Run, or "" when it did not throw.
  std::string LastErrorMessage();
  // The constructor name of the exception caught by the last Run.
  std::string LastErrorKind();

 private:
  std::unique_ptr<runtime_base::EngineInstanceHolder> holder_;
  v8::Isolate* isolate_ = nullptr;
  std::optional<v8::Locker> locker_;
  std::optional<v8::Isolate::Scope> isolate_scope_;
  std::optional<v8::HandleScope> handle_scope_;
  v8::Global<v8::Context> context_;
  std::optional<v8::Context::Scope> context_scope_;
  std::optional<v8::TryCatch> try_catch_;
};

}  // namespace app

#endif  // APP_TEST_SCRIPT_ENGINE_FIXTURE_H_
