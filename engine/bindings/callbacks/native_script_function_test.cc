// Native objects called from script as functions: the call's first argument (undefined when none
// is given) reaches the object, its result is the call's value (undefined when it is empty), and
// the function has length 0.

#include "engine/bindings/callbacks/native_script_function.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Remembers what it was called with and answers a fixed text, or nothing.
class RecordingFunction final : public NativeScriptFunction {
 public:
  RecordingFunction(ScriptContextState* state, bool answers)
      : NativeScriptFunction(state), answers_(answers) {}
  ContextualScriptValue Call(ContextualScriptValue argument) override {
    v8::Isolate* isolate = state()->isolate();
    v8::Local<v8::Value> value = argument.ToLocal(isolate);
    seen_ = value->IsUndefined() ? "undefined" : *v8::String::Utf8Value(isolate, value);
    if (!answers_) return ContextualScriptValue();
    return ContextualScriptValue(state(), v8::String::NewFromUtf8Literal(isolate, "answer"));
  }
  const std::string& seen() const { return seen_; }

 private:
  bool answers_;
  std::string seen_;
};

class NativeScriptFunctionTest : public BindingTest {
 protected:
  void TearDown() override {
    isolate()->RequestGarbageCollectionForTesting(
        v8::Isolate::kFullGarbageCollection,
        v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
    BindingTest::TearDown();
  }
  std::string Text(v8::Local<v8::Value> value) {
    return value->IsUndefined() ? "undefined" : *v8::String::Utf8Value(isolate(), value);
  }
};

TEST_F(NativeScriptFunctionTest, CallsPassTheFirstArgumentAndReturnTheResult) {
  struct Case {
    const char* what;
    bool answers;
    const char* call;
    const char* seen;
    const char* result;
  } cases[] = {
      {"no argument", true, "f()", "undefined", "answer"},
      {"the first of two", true, "f('one', 'two')", "one", "answer"},
      {"an empty result", false, "f(5)", "5", "undefined"},
  };
  for (const Case& c : cases) {
    auto* object = MakeGarbageCollected<RecordingFunction>(state(), c.answers);
    v8::Local<v8::Function> function = NativeScriptFunction::ToScriptFunction(object);
    ASSERT_TRUE(context()
                    ->Global()
                    ->Set(context(), v8::String::NewFromUtf8Literal(isolate(), "f"), function)
                    .FromMaybe(false));
    EXPECT_EQ(Text(Run(c.call)), c.result) << c.what;
    EXPECT_EQ(object->seen(), c.seen) << c.what;
    EXPECT_EQ(Text(Run("String(f.length)")), "0") << c.what;
  }
}

}  // namespace
}  // namespace engine
