#include "engine/bindings/core/wrapper_return_value.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// The window hooks of these tests: the child interface stands for the window, and a window's
// frame (while `g_has_frame`) shows `g_proxy` as its global proxy.
int g_frame = 0;
bool g_has_frame = true;
v8::Global<v8::Object>* g_proxy = nullptr;

class WrapperReturnValueTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    hooks_.window_record = &TestChildWrappable::kWrapperTypeRecord;
    hooks_.frame_of_window = [](WrappableObject*) -> const void* {
      return g_has_frame ? &g_frame : nullptr;
    };
    hooks_.global_proxy_for_world = [](const void*, v8::Isolate* isolate) -> v8::Local<v8::Value> {
      return g_proxy->Get(isolate);
    };
    proxy_.Reset(isolate(), v8::Object::New(isolate()));
    g_proxy = &proxy_;
    g_has_frame = true;
    SetWindowProxyHooks(&hooks_);
    DefineFunction("result", [this](const v8::FunctionCallbackInfo<v8::Value>& info) {
      SetReturnValueForNative(info, result_);
    });
  }
  void TearDown() override {
    SetWindowProxyHooks(nullptr);
    g_proxy = nullptr;
    proxy_.Reset();
    BindingTest::TearDown();
  }

  WindowProxyHooks hooks_;
  v8::Global<v8::Object> proxy_;
  TestWrappable* result_ = nullptr;
};

TEST_F(WrapperReturnValueTest, NullWindowsAndOtherObjects) {
  EXPECT_TRUE(RunBool("result() === null"));

  auto* object = MakeGarbageCollected<TestWrappable>();
  result_ = object;
  v8::Local<v8::Value> first = Run("result()");
  ASSERT_TRUE(IsWrapperObject(isolate(), first));
  EXPECT_EQ(NativeOfWrapper(first.As<v8::Object>()), object);
  EXPECT_TRUE(RunBool("result() === result()"));  // the existing wrapper the second time

  result_ = MakeGarbageCollected<TestChildWrappable>();
  SetGlobal("proxy", proxy_.Get(isolate()));
  EXPECT_TRUE(RunBool("result() === proxy"));
  g_has_frame = false;  // a window without a frame shows as null
  EXPECT_TRUE(RunBool("result() === null"));
}

TEST_F(WrapperReturnValueTest, NewWrappersAreMadeInTheHoldersContext) {
  auto* object = MakeGarbageCollected<TestWrappable>();
  v8::Local<v8::Context> second = NewContext(&MainScriptWorld());
  DefineFunction("resultIn", [&](const v8::FunctionCallbackInfo<v8::Value>& info) {
    SetReturnValueToWrappable(info.GetReturnValue(), object, second->Global());
  });
  v8::Local<v8::Value> wrapper = Run("resultIn()");
  ASSERT_TRUE(wrapper->IsObject());
  EXPECT_EQ(wrapper.As<v8::Object>()->GetCreationContextChecked(), second);
}

}  // namespace
}  // namespace engine
