/*
 * Checks how script event listeners are tied to their script functions: lookup and creation,
 * lifetime under two garbage collectors, and registration with a worker's global. V8 collects the
 * functions and the engine's own collector frees the listeners, so the lifetime tests drive the
 * two separately and their order matters. Small noinline helpers create objects in a frame that is
 * gone before a collection starts. The last test does its work on another thread's isolate and
 * brings the results back as flags.
 */
#include "engine/bindings/callbacks/script_event_listener.h"

#include <gtest/gtest.h>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

using ListenerTest = BindingTest;

TEST_F(ListenerTest, OneListenerPerObjectAndKind) {
  v8::Local<v8::Value> function = Run("(function() {})");
  // Other listeners may already exist, so the test compares against this starting value.
  int64_t count = ScriptEventListenerCount();
  ScriptEventListener* first =
      GetScriptEventListener(context(), function, false, kFindOrCreateListener);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetScriptEventListener(context(), function, false, kFindOrCreateListener), first);
  // The attribute flag is part of the key: the same function gets a second, separate listener.
  ScriptEventListener* attribute =
      GetScriptEventListener(context(), function, true, kFindOrCreateListener);
  EXPECT_NE(attribute, first);
  EXPECT_TRUE(attribute->is_attribute());
  // Three creating lookups so far, yet two new listeners, since the repeated one was answered from
  // what existed.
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
  // The repeat shows that the first search left no listener behind.
  EXPECT_EQ(GetScriptEventListener(context(), object, false, kFindListenerOnly), nullptr);
  // None of these values is an object that could carry a listener, so even the creating mode gives
  // null.
  for (const char* script : {"1", "'f'", "null", "undefined", "true"}) {
    SCOPED_TRACE(script);
    for (ListenerLookupMode mode : {kFindListenerOnly, kFindOrCreateListener}) {
      EXPECT_EQ(GetScriptEventListener(context(), Run(script), false, mode), nullptr);
    }
  }
}

// Kept out of line so that the raw listener pointer lives in this frame and not in that of the
// test, which collects right after.
__attribute__((noinline)) void MakeListenerOn(v8::Local<v8::Context> context,
                                              v8::Local<v8::Value> function) {
  ScriptEventListener* listener =
      GetScriptEventListener(context, function, false, kFindOrCreateListener);
  ASSERT_NE(listener, nullptr);
  // The listener's own root goes with its script object; let both go now.
  listener->ClearListenerObject();
}

TEST_F(ListenerTest, ACollectedListenerReadsAsAbsent) {
  v8::Local<v8::Value> function = Run("(function() {})");
  MakeListenerOn(context(), function);
  // Nothing traces the listener: the collector frees it, and the cache on the function must not
  // answer with the freed memory.
  EXPECT_TRUE(CollectGarbageNow());
  // The function is still alive here and only its listener is gone, so a stale cache entry would
  // show up as a non-null answer.
  EXPECT_EQ(FindScriptEventListener(function.As<v8::Object>(), false, context()), nullptr);
  // A miss must also leave the function usable: a new listener can be attached to it.
  ScriptEventListener* fresh =
      GetScriptEventListener(context(), function, false, kFindOrCreateListener);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->GetListenerObject()->StrictEquals(function));
}

__attribute__((noinline)) ScriptEventListener* MakeListenerOnFreshFunction(
    BindingTest* test, v8::Isolate* isolate, v8::Local<v8::Context> context) {
  // Closing this scope drops the last handle to the function; the caller gets the listener alone
  // and has to root it.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> function =
      v8::Script::Compile(context, v8::String::NewFromUtf8Literal(isolate, "(function() {})"))
          .ToLocalChecked()
          ->Run(context)
          .ToLocalChecked();
  return GetScriptEventListener(context, function, false, kFindOrCreateListener);
}

TEST_F(ListenerTest, TheScriptObjectIsHeldWeakly) {
  // The root holds the listener, so whatever disappears in the collection below is the script
  // object and not the listener.
  GcRootHandle<ScriptEventListener> keep(MakeListenerOnFreshFunction(this, isolate(), context()));
  {
    // GetListenerObject returns a local handle, which would keep the function alive through the
    // collection if it were left in the test's outer scope.
    v8::HandleScope scope(isolate());
    ASSERT_FALSE(keep->GetListenerObject().IsEmpty());
  }
  // Asks V8 for a full collection at once. kNoHeapPointers states that the stack holds no pointers
  // into the engine heap, so nothing is kept on its account.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  EXPECT_TRUE(keep->GetListenerObject().IsEmpty());
}

// A weak watch of a new listener on a new function kept as the global `kept`.
__attribute__((noinline)) GcWeakRootHandle<ScriptEventListener> WatchNewListener(
    v8::Isolate* isolate, v8::Local<v8::Context> context) {
  // The function survives this scope because the global variable refers to it; the local handles
  // do not.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> function =
      v8::Script::Compile(context,
                          v8::String::NewFromUtf8Literal(isolate, "var kept = function() {}; kept"))
          .ToLocalChecked()
          ->Run(context)
          .ToLocalChecked();
  // A weak handle observes the listener without holding it, so the test can tell when it is freed.
  return GcWeakRootHandle<ScriptEventListener>(
      GetScriptEventListener(context, function, false, kFindOrCreateListener));
}

TEST_F(ListenerTest, AListenerLivesAsLongAsItsScriptObject) {
  GcWeakRootHandle<ScriptEventListener> watch = WatchNewListener(isolate(), context());
  ASSERT_TRUE(watch);
  EXPECT_TRUE(watch->keeps_itself_alive());
  // Nothing but its own root holds the listener, and the same one is found again.
  EXPECT_TRUE(CollectGarbageNow());
  ASSERT_TRUE(watch);
  {
    // Closes the handle to the function that Run("kept") makes, which would otherwise stop V8 from
    // collecting it later.
    v8::HandleScope scope(isolate());
    EXPECT_EQ(GetScriptEventListener(context(), Run("kept"), false, kFindListenerOnly),
              watch.Get());
  }

  // Once the script engine collects the function, the root goes and so does the listener.
  Run("kept = null");
  // V8 has to go first: collecting the function releases the listener's root, and only then can
  // the engine's collector free the listener. The other way round, watch would still be set.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  EXPECT_TRUE(CollectGarbageNow());
  EXPECT_FALSE(watch);
}

// A fake worker global: only its address is passed to the registration hook.
struct FakeWorkerGlobal {
  ScriptEventListener* registered = nullptr;
  int registrations = 0;
};
// At file level because the hook lambdas below capture nothing and reach it by name.
FakeWorkerGlobal g_worker_global;

TEST_F(ListenerTest, WorkerListenersAreRegisteredWithTheirGlobal) {
  // The fake global outlives the test: it starts each run with no registration.
  g_worker_global = {};
  // Both hook structs are locals of the test, so they are withdrawn at its end before they go out
  // of scope.
  ScriptContextOwnerHooks owner_hooks;
  // Ties the TestWrappable type to the worker global, so a context whose global inherits from such
  // an object gets &g_worker_global as its owner.
  owner_hooks.further_globals[0] = {&TestWrappable::kWrapperTypeRecord, [](WrappableObject*) {
                                      return reinterpret_cast<ExecutionContext*>(&g_worker_global);
                                    }};
  SetScriptContextOwnerHooks(&owner_hooks);
  ScriptEventListenerHooks listener_hooks;
  listener_hooks.register_with_worker_global = [](ExecutionContext* owner,
                                                  ScriptEventListener* listener) {
    auto* global = reinterpret_cast<FakeWorkerGlobal*>(owner);
    global->registered = listener;
    ++global->registrations;
  };
  SetScriptEventListenerHooks(&listener_hooks);

  // All three start at the opposite of what is expected, so a callback that did not run would fail
  // the test.
  bool same_again = false;
  bool worker_global_kept = false;
  bool rooted_itself = true;
  RunOnAnotherThreadsInstance([&](v8::Isolate* isolate) {
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    PlainRefPointer<ScriptContextState> state =
        ScriptContextState::Create(context, &MainScriptWorld());
    v8::Context::Scope in_context(context);
    // The global inherits from the worker global's interface.
    v8::Local<v8::Value> native = WrapNative(MakeGarbageCollected<TestWrappable>(), {}, isolate);
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "native"), native)
        .Check();
    // One script does two things: it puts the native object behind the global, which must happen
    // before the listener is looked up, and its last expression yields the function.
    v8::Local<v8::Value> function =
        v8::Script::Compile(
            context, v8::String::NewFromUtf8Literal(isolate,
                                                    "Object.setPrototypeOf(globalThis, native);"
                                                    "(function() {})"))
            .ToLocalChecked()
            ->Run(context)
            .ToLocalChecked();
    ScriptEventListener* listener =
        GetScriptEventListener(context, function, false, kFindOrCreateListener);
    worker_global_kept =
        listener->worker_global() == reinterpret_cast<ExecutionContext*>(&g_worker_global);
    // Unlike the main-thread listener in the test above, this one has no root of its own.
    rooted_itself = listener->keeps_itself_alive();
    same_again =
        GetScriptEventListener(context, function, false, kFindOrCreateListener) == listener;
    // The hook received the same listener that the lookup returned.
    same_again = same_again && g_worker_global.registered == listener;
  });
  SetScriptEventListenerHooks(nullptr);
  SetScriptContextOwnerHooks(nullptr);
  EXPECT_TRUE(worker_global_kept);
  EXPECT_FALSE(rooted_itself);
  EXPECT_TRUE(same_again);
  // Two creating lookups but one registration: finding an existing listener does not register it
  // again.
  EXPECT_EQ(g_worker_global.registrations, 1);
}

}  // namespace
}  // namespace engine
