// Proves that the script engine from the private prefix links and runs: one isolate evaluates an
// expression.

#include <libplatform/libplatform.h>
#include <v8.h>

#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(ScriptEngineLinkTest, IsolateEvaluatesAnExpression) {
  std::unique_ptr<v8::Platform> platform = v8::platform::NewDefaultPlatform();
  // The engine needs its platform in place before V8::Initialize.
  v8::V8::InitializePlatform(platform.get());
  ASSERT_TRUE(v8::V8::Initialize());

  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator(
      v8::ArrayBuffer::Allocator::NewDefaultAllocator());
  v8::Isolate::CreateParams params;
  // The isolate uses the allocator through a raw pointer, so `allocator` must outlive it.
  params.array_buffer_allocator = allocator.get();
  v8::Isolate* isolate = v8::Isolate::New(params);
  {
    // These scopes close before Dispose, because an isolate must not be disposed while it is still
    // entered.
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::String> source = v8::String::NewFromUtf8Literal(isolate, "6*7");
    v8::Local<v8::Script> script = v8::Script::Compile(context, source).ToLocalChecked();
    v8::Local<v8::Value> result = script->Run(context).ToLocalChecked();
    EXPECT_EQ(result->Int32Value(context).FromJust(), 42);
  }
  isolate->Dispose();
  // Teardown reverses the start: isolate, engine, platform. V8 cannot be initialised again after
  // this, so another test in the same process could not repeat the start.
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
}

}  // namespace
