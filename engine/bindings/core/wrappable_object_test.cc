/*
 * Tests how natives and wrappers are bound, looked up and created. Objects come from
 * MakeGarbageCollected and scripts compare wrapper identity with ===, so a second wrapper for the
 * same object and world would show as a failed comparison. Tests that need a second world make it
 * with EnsureIsolatedWorld and enter a context of it for a scope, after which lookups are in the
 * fixture's main-world context again. The creation test counts the calls of an access check it
 * installs and takes out again at its end.
 */
#include "engine/bindings/core/wrappable_object.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

class WrapperTest : public BindingTest {
 protected:
  // Reads the heap's own wrapper count, which covers all objects of the thread's heap, so a test
  // compares it with an earlier reading and not with a fixed number.
  int64_t LiveWrappers() const {
    return CurrentGcThreadData()->heap->wrapper_count.load(std::memory_order_relaxed);
  }

  // Calls SetReturnValueToExistingWrapper from a callback whose result was 42 before.
  void DefineExistingWrapperProbe(TestWrappable* object, bool* answer) {
    // The 42 tells the two kinds of miss apart: undefined means that the lookup reset the result,
    // 42 that it left it alone. The callback keeps both pointers, so `object` and `answer` must
    // still be there whenever probe() runs.
    DefineFunction("probe", [object, answer](const v8::FunctionCallbackInfo<v8::Value>& info) {
      info.GetReturnValue().Set(42);
      *answer = SetReturnValueToExistingWrapper(info.GetReturnValue(), object);
    });
  }
};

TEST_F(WrapperTest, NoWrapperGivesTheDefaultValueInTheMainWorldAndLeavesItElsewhere) {
  auto* object = MakeGarbageCollected<TestWrappable>();
  // Starts as true so that the false expected below can only come from the probe.
  bool answer = true;
  DefineExistingWrapperProbe(object, &answer);
  EXPECT_TRUE(RunBool("probe() === undefined"));
  EXPECT_FALSE(answer);

  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 31);
  v8::Local<v8::Context> other = NewContext(world.get());
  {
    v8::Context::Scope in_other(other);
    // Set back to true, because the first probe left false here and a probe that never ran would
    // pass unnoticed.
    answer = true;
    EXPECT_TRUE(RunBool("probe() === 42"));
    EXPECT_FALSE(answer);
    // Once wrapped in that world, the wrapper is the result.
    SetGlobal("w", WrapNative(object, {}, isolate()));
    EXPECT_TRUE(RunBool("probe() === w"));
    EXPECT_TRUE(answer);
  }
  // The main world still has none.
  EXPECT_TRUE(RunBool("probe() === undefined"));
}

// Both lookups use the same function and differ only in the holder. In the main world `parent` is
// the holder object's own handle, so the child's main-world handle is the answer. In the other
// world `parent` is a different wrapper of the same native, and the child's main-world wrapper
// must not leak into that world.
TEST_F(WrapperTest, TheHolderProvesTheMainWorldWhenOtherWorldsExist) {
  auto* parent = MakeGarbageCollected<TestWrappable>();
  auto* child = MakeGarbageCollected<TestWrappable>();
  bool answer = false;
  DefineFunction("childOf", [&](const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Local<v8::Object> holder = info[0].As<v8::Object>();
    answer = SetReturnValueToExistingWrapperForHolder(info.GetReturnValue(), child, holder,
                                                      NativeOfWrapper(holder));
  });
  // The second world has to exist before the first lookup: while there is only the main world, the
  // lookup skips the world altogether and the holder would prove nothing.
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 33);
  v8::Local<v8::Context> other = NewContext(world.get());
  SetGlobal("parent", WrapNative(parent, {}, isolate()));
  SetGlobal("child", WrapNative(child, {}, isolate()));
  EXPECT_TRUE(RunBool("childOf(parent) === child"));
  EXPECT_TRUE(answer);
  v8::Context::Scope in_other(other);
  SetGlobal("parent", WrapNative(parent, {}, isolate()));
  // The holder is not the main-world wrapper: the world is asked, and the child has none there.
  EXPECT_TRUE(RunBool("childOf(parent) === undefined"));
  EXPECT_FALSE(answer);
}

TEST_F(WrapperTest, WrappingNullGivesNull) {
  EXPECT_TRUE(WrapNative(nullptr, {}, isolate())->IsNull());
}

TEST_F(WrapperTest, OneWrapperPerWorld) {
  auto* object = MakeGarbageCollected<TestWrappable>();
  v8::Local<v8::Value> main_wrapper = WrapNative(object, {}, isolate());
  ASSERT_TRUE(main_wrapper->IsObject());
  EXPECT_EQ(WrapNative(object, {}, isolate()), main_wrapper);
  EXPECT_EQ(NativeOfWrapper(main_wrapper.As<v8::Object>()), object);
  EXPECT_TRUE(IsWrapperObject(isolate(), main_wrapper));
  EXPECT_FALSE(IsWrapperObject(isolate(), Run("({})")));
  EXPECT_EQ(object->main_world_wrapper().WrapperClassId(), kWrapperClassIdOther);

  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 32);
  v8::Local<v8::Context> other = NewContext(world.get());
  v8::Local<v8::Value> other_wrapper;
  {
    v8::Context::Scope in_other(other);
    other_wrapper = WrapNative(object, {}, isolate());
    EXPECT_NE(other_wrapper, main_wrapper);
    EXPECT_EQ(FindWrapperOfNative(object, isolate()), other_wrapper);
    // One entry and not two: the main-world wrapper is kept in the object and never enters a map.
    EXPECT_EQ(world->wrapper_store()->map()->size(), 1u);
  }
  // With an isolated world present, main-world lookups find the object's own handle.
  EXPECT_GT(NonMainWorldCount(), 0);
  EXPECT_FALSE(CanUseMainWorldWrapper());
  EXPECT_EQ(FindWrapperOfNative(object, isolate()), main_wrapper);
}

TEST_F(WrapperTest, ASecondAssociationKeepsTheFirstWrapperAndTheCounts) {
  auto* object = MakeGarbageCollected<TestWrappable>();
  v8::Local<v8::Object> first = WrapNative(object, {}, isolate()).As<v8::Object>();
  // Both counts are read after the first wrapping, so any change later on comes from the second
  // association.
  int64_t live = LiveWrappers();
  size_t rooted = EngineInstanceData::From(isolate())->wrapped_native_count();
  // CreateWrapperObject makes the object without binding it, which leaves a spare wrapper to offer
  // for a native that already has one.
  v8::Local<v8::Object> second =
      CreateWrapperObject(isolate(), &TestWrappable::kWrapperTypeRecord, {});
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_EQ(
      AssociateWrapperWithNative(isolate(), object, &TestWrappable::kWrapperTypeRecord, second),
      first);
  EXPECT_EQ(LiveWrappers(), live);
  EXPECT_EQ(EngineInstanceData::From(isolate())->wrapped_native_count(), rooted);
  EXPECT_TRUE(second->GetInternalField(1)->IsUndefined());  // never bound
}

TEST_F(WrapperTest, WrappersMadeInTheCreationContextOfTheirCreator) {
  auto* object = MakeGarbageCollected<TestWrappable>();
  // Both contexts belong to the main world, so only the creation context passed to WrapNative
  // decides where the wrapper is made. The fixture's own context stays the current one.
  v8::Local<v8::Context> second_context = NewContext(&MainScriptWorld());
  v8::Local<v8::Value> wrapper = WrapNative(object, second_context->Global(), isolate());
  EXPECT_EQ(wrapper.As<v8::Object>()->GetCreationContextChecked(), second_context);
}

TEST_F(WrapperTest, WrappedObjectsOutliveACollection) {
  auto* object = MakeGarbageCollected<TestWrappable>();
  object->value = 5;
  SetGlobal("kept", WrapNative(object, {}, isolate()));
  // Collects the engine heap first and then asks the script engine for a full collection. The
  // script global holds the wrapper, and reading `value` through it afterwards needs the native to
  // be alive as well.
  CollectGarbageNow();
  isolate()->LowMemoryNotification();
  EXPECT_TRUE(RunBool("kept.value === 5"));
}

TEST_F(WrapperTest, CreationAcrossContextsAsksTheAccessCheck) {
  // The hook is a plain function pointer, so its lambda can capture nothing and shares its state
  // through statics. They are set again below because statics keep their values when the test is
  // repeated in one process.
  static int asked = 0;
  static bool allow = true;
  asked = 0;
  WrapperCreationHooks hooks;
  hooks.allow_creation = [](v8::Isolate* isolate, v8::Local<v8::Context>, v8::Local<v8::Context>,
                            const WrapperTypeRecord*) {
    ++asked;
    if (!allow) isolate->ThrowException(v8::String::NewFromUtf8Literal(isolate, "refused"));
    return allow;
  };
  SetWrapperCreationHooks(&hooks);
  v8::Local<v8::Context> other = NewContext(&MainScriptWorld());
  const WrapperTypeRecord* record = &TestWrappable::kWrapperTypeRecord;

  // The current context's own objects enter nothing and ask nothing.
  EXPECT_FALSE(CreateWrapperObject(isolate(), record, context()->Global()).IsEmpty());
  EXPECT_EQ(asked, 0);

  allow = true;
  v8::Local<v8::Object> made = CreateWrapperObject(isolate(), record, other->Global());
  ASSERT_FALSE(made.IsEmpty());
  EXPECT_EQ(made->GetCreationContextChecked(), other);
  EXPECT_EQ(asked, 1);

  allow = false;
  {
    // CreationContextScope has a try-catch of its own. This outer one shows that the refusal gets
    // past it and is pending for the caller.
    v8::TryCatch outer(isolate());
    EXPECT_TRUE(CreateWrapperObject(isolate(), record, other->Global()).IsEmpty());
    ASSERT_TRUE(outer.HasCaught());
    v8::String::Utf8Value text(isolate(), outer.Exception());
    EXPECT_STREQ(*text, "refused");
  }
  // A refused creation must not leave the other context entered.
  EXPECT_EQ(isolate()->GetCurrentContext(), context());
  // Puts the defaults back before `hooks` goes out of scope, so that later creations do not ask
  // this test's check.
  SetWrapperCreationHooks(nullptr);
}

}  // namespace
}  // namespace engine
