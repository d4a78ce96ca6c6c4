/*
 * Covers the two ways a script object gets a native side: ToNativeOfInterface, which unwraps a
 * wrapper or builds a holder class, and WrapScriptObjectAsNative, whose object must survive
 * collection through its wrapper. ScriptTestWrappable plays the holder class and merely records
 * its constructor arguments so the test can compare them.
 */
#include "engine/bindings/conversions/script_object_native.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

// The test interface implemented by a script object.
class ScriptTestWrappable final : public TestWrappable {
 public:
  // The signature is dictated by ToNativeOfInterface, which allocates its Holder from the context
  // state and the object.
  ScriptTestWrappable(ScriptContextState* state, v8::Local<v8::Object> object)
      : state(state), object(state->isolate(), object) {}
  ScriptContextState* state;
  v8::TracedReference<v8::Object> object;
};

using ScriptObjectNativeTest = BindingTest;

TEST_F(ScriptObjectNativeTest, InterfaceArgumentsAreWrappersOrScriptImplementations) {
  auto convert = [&](v8::Local<v8::Value> value) {
    return ToNativeOfInterface<TestWrappable, ScriptTestWrappable>(state(), value);
  };
  auto* object = MakeGarbageCollected<TestWrappable>();
  auto* child = MakeGarbageCollected<TestChildWrappable>();
  EXPECT_EQ(convert(WrapNative(object, {}, isolate())), object);
  // A wrapper of the derived interface also counts as an instance of TestWrappable, so the child
  // is unwrapped instead of being treated as a script implementation.
  EXPECT_EQ(convert(WrapNative(child, {}, isolate())), child);
  EXPECT_EQ(convert(Run("5")), nullptr);
  EXPECT_EQ(convert(Run("null")), nullptr);

  v8::Local<v8::Value> plain = Run("({lookup(prefix) { return prefix; }})");
  TestWrappable* made = convert(plain);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, object);
  // The downcast is valid because `plain` is no wrapper, so the conversion took the branch that
  // allocates a ScriptTestWrappable.
  auto* implemented = static_cast<ScriptTestWrappable*>(made);
  EXPECT_EQ(implemented->state, state());
  EXPECT_EQ(implemented->object.Get(isolate()), plain);
}

TEST_F(ScriptObjectNativeTest, AWrappedScriptObjectLivesWithItsWrapper) {
  EXPECT_EQ(WrapScriptObjectAsNative(isolate(), Run("null"), state()), nullptr);
  EXPECT_EQ(WrapScriptObjectAsNative(isolate(), v8::Local<v8::Value>(), state()), nullptr);

  WrappedScriptObject* native = nullptr;
  {
    // The inner scope drops the local handles to the script object and its wrapper before the
    // collections below; left open, they would keep both alive and the test would prove nothing.
    v8::HandleScope scope(isolate());
    native = WrapScriptObjectAsNative(isolate(), Run("({tag: 'kept'})"), state());
  }
  ASSERT_NE(native, nullptr);
  // No script reference to the object is left but the wrapper's.
  isolate()->LowMemoryNotification();
  // Both heaps are collected, the script engine's first and then the engine's own, since the link
  // between native object and wrapper spans the two.
  ASSERT_TRUE(CollectGarbageNow());
  v8::Local<v8::Object> wrapper = FindWrapperOfNative(native, isolate());
  ASSERT_FALSE(wrapper.IsEmpty());
  SetGlobal("held", native->script_object(isolate()));
  EXPECT_TRUE(RunBool("held.tag === 'kept'"));
  // Looks at the private property directly: it and the holder have to name the same object.
  v8::Local<v8::Value> stored =
      wrapper->GetPrivate(context(), EngineInstanceData::From(isolate())->ObjectHolderKey())
          .ToLocalChecked();
  EXPECT_EQ(stored, native->script_object(isolate()));

  // A value that is not an object still gets a native object, with an empty holder.
  WrappedScriptObject* number = WrapScriptObjectAsNative(isolate(), Run("5"), state());
  ASSERT_NE(number, nullptr);
  EXPECT_TRUE(number->holder()->IsEmpty());
}

}  // namespace
}  // namespace engine
