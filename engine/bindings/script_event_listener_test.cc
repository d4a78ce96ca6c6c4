/*
 * Checks the lookup that pairs a script object with its native listener: when one is created, when
 * an existing one is returned, and how each side behaves after the other is collected. The
 * lifetime tests create their listeners in separate non-inlined functions, because a leftover
 * pointer or handle in the test body could keep alive the very object that has to die.
 */
#include "engine/bindings/script_event_listener.h"

#include <gtest/gtest.h>

#include "engine/bindings/test/binding_test_fixture.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

using ListenerTest = BindingTest;

TEST_F(ListenerTest, OneListenerPerObjectAndKind) {
  v8::Local<v8::Value> function = Run("(function() {})");
  // Three create-mode lookups follow but only two listeners appear, one ordinary and one
  // attribute, so the count is compared with this starting value plus 2.
  int64_t count = ScriptEventListenerCount();
  ScriptEventListener* first =
      GetScriptEventListener(context(), function, false, kFindOrCreateListener);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetScriptEventListener(context(), function, false, kFindOrCreateListener), first);
  ScriptEventListener* attribute =
      GetScriptEventListener(context(), function, true, kFindOrCreateListener);
  EXPECT_NE(attribute, first);
  EXPECT_TRUE(attribute->is_attribute());
  EXPECT_EQ(ScriptEventListenerCount(), count + 2);
  // The test context's global is no window.
  EXPECT_EQ(first->global_kind(), ScriptEventListener::GlobalKind::kOther);
  EXPECT_TRUE(first->GetListenerObject()->StrictEquals(function));
  // Find-only mode finds the ordinary listener whatever the flag says.
  EXPECT_EQ(GetScriptEventListener(context(), function, true, kFindListenerOnly), first);
}

TEST_F(ListenerTest, FindOnlyNeverCreatesAndPrimitivesGiveNull) {
  v8::Local<v8::Value> object = Run("({handleEvent() {}})");
  EXPECT_EQ(GetScriptEventListener(context(), object, false, kFindListenerOnly), nullptr);
  // The repeat matters: had the first find-only lookup created a listener, this one would return
  // it.
  EXPECT_EQ(GetScriptEventListener(context(), object, false, kFindListenerOnly), nullptr);
  for (const char* script : {"1", "'f'", "null", "undefined", "true"}) {
    SCOPED_TRACE(script);
    // Even create mode has to give null for a primitive, so each of the five values is tried in
    // both modes.
    for (ListenerLookupMode mode : {kFindListenerOnly, kFindOrCreateListener}) {
      EXPECT_EQ(GetScriptEventListener(context(), Run(script), false, mode), nullptr);
    }
  }
}

// The listener pointer stays in this call's own frame, away from the test body, where a
// stack-scanning collector might still find it.
__attribute__((noinline)) void MakeListenerOn(v8::Local<v8::Context> context,
                                              v8::Local<v8::Value> function) {
  EXPECT_NE(GetScriptEventListener(context, function, false, kFindOrCreateListener), nullptr);
}

TEST_F(ListenerTest, ACollectedListenerReadsAsAbsent) {
  v8::Local<v8::Value> function = Run("(function() {})");
  MakeListenerOn(context(), function);
  // Nothing traces the listener: the collector frees it, and the cache on the function must not
  // answer with the freed memory.
  EXPECT_TRUE(CollectGarbageNow());
  EXPECT_EQ(FindScriptEventListener(function.As<v8::Object>(), false, context()), nullptr);
  // The function outlived its listener, so a new one can be made for it. It is checked through its
  // script object, not its address, since freed memory may be reused.
  ScriptEventListener* fresh =
      GetScriptEventListener(context(), function, false, kFindOrCreateListener);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->GetListenerObject()->StrictEquals(function));
}

__attribute__((noinline)) ScriptEventListener* MakeListenerOnFreshFunction(
    BindingTest* test, v8::Isolate* isolate, v8::Local<v8::Context> context) {
  // This scope closes on return, so no local handle to the function survives the call. The
  // returned listener is a bare pointer that the caller has to root at once.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> function =
      v8::Script::Compile(context, v8::String::NewFromUtf8Literal(isolate, "(function() {})"))
          .ToLocalChecked()
          ->Run(context)
          .ToLocalChecked();
  return GetScriptEventListener(context, function, false, kFindOrCreateListener);
}

TEST_F(ListenerTest, TheScriptObjectIsHeldWeakly) {
  GcRootHandle<ScriptEventListener> keep(MakeListenerOnFreshFunction(this, isolate(), context()));
  {
    // GetListenerObject makes a local handle. Without this inner scope that handle would keep the
    // function alive through the collection below.
    v8::HandleScope scope(isolate());
    ASSERT_FALSE(keep->GetListenerObject().IsEmpty());
  }
  // Only the listener is rooted by now. The stack state tells the engine it need not treat stack
  // contents as references, so the function can really be collected.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  EXPECT_TRUE(keep->GetListenerObject().IsEmpty());
}

}  // namespace
}  // namespace engine
