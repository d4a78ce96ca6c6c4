/*
 * Exercises script worlds and what hangs on them: id numbering, registration, context states,
 * values crossing between worlds, the script ban counter and origins stored by world id. The
 * fixture supplies an entered main-world context; tests that need a second world get one from
 * EnsureIsolatedWorld and, to run or wrap something there, a context from NewContext. Worlds are
 * registered per thread and live by reference count, so a reference held too long shows up in
 * later lookups. For that reason the tests use distinct ids and compare world counts with a
 * starting value.
 */
#include "engine/bindings/core/script_world.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Ids come from a per-thread counter: a fresh thread shows its first values.
TEST(ScriptWorldIdTest, GeneratedIdsStartAboveTwoToThe29) {
  // Only plain numbers leave the thread; the worlds themselves are released on the thread that
  // made them.
  int32_t first = 0, second = 0, isolated = 0;
  std::thread thread([&] {
    PlainRefPointer<ScriptWorld> a = ScriptWorld::Create(nullptr, kScriptWorldKindFurther);
    PlainRefPointer<ScriptWorld> b = ScriptWorld::Create(nullptr, kScriptWorldKindFurther);
    first = a->id();
    second = b->id();
    isolated = ScriptWorld::Create(nullptr, 9)->id();
  });
  // The join must come before the reads below: the thread writes these locals by reference.
  thread.join();
  // 1 << 29 is 536870912, so the first two ids are 536870915 and 536870916. The world of kind 9
  // gets -1 instead of the next number.
  EXPECT_EQ(first, (1 << 29) + 3);
  EXPECT_EQ(second, (1 << 29) + 4);
  EXPECT_EQ(isolated, -1);
}

using ScriptWorldTest = BindingTest;

TEST_F(ScriptWorldTest, EnsureIsolatedWorldGivesOneWorldPerId) {
  // An id no page of another test uses: a world such a page left alive would be counted here.
  constexpr int32_t kWorldId = 4711;
  // Other worlds may already exist on this thread, so the checks below are relative to this count.
  int32_t before = NonMainWorldCount();
  {
    PlainRefPointer<ScriptWorld> first = EnsureIsolatedWorld(isolate(), kWorldId);
    PlainRefPointer<ScriptWorld> second = EnsureIsolatedWorld(isolate(), kWorldId);
    EXPECT_EQ(first.get(), second.get());
    // The two local pointers account for the whole count, so the registry holds no reference of
    // its own. This is checked before the list below is filled, since its pointers count too.
    EXPECT_EQ(first->count(), 2);
    EXPECT_EQ(first->kind(), kScriptWorldKindIsolated);
    EXPECT_EQ(first->id(), kWorldId);
    EXPECT_EQ(NonMainWorldCount(), before + 1);

    std::vector<PlainRefPointer<ScriptWorld>> all;
    AllWorldsInCurrentThread(&all);
    // Stops the test here if the list is too short, because the next line indexes into it.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].get(), &MainScriptWorld());
    EXPECT_NE(std::find(all.begin(), all.end(), first), all.end());
  }
  // The inner scope has released both pointers and the list; one surviving reference would keep
  // the count at before + 1.
  EXPECT_EQ(NonMainWorldCount(), before);
  // The world went with its last count: the id now makes a new one.
  PlainRefPointer<ScriptWorld> again = EnsureIsolatedWorld(isolate(), kWorldId);
  EXPECT_EQ(again->count(), 1);
}

// A world kept past the engine instance it was made in (a listener made there may hold it)
// binds its wrappers through the instance that asks for it next, not the one that is gone.
TEST_F(ScriptWorldTest, AWorldKeptPastItsInstanceBindsWrappersThroughTheNextOne) {
  constexpr int32_t kWorldId = 4712;
  // As if made by an instance gone since: only its address is kept, never used.
  alignas(8) static char gone_instance[8];
  PlainRefPointer<ScriptWorld> kept =
      EnsureIsolatedWorld(reinterpret_cast<v8::Isolate*>(gone_instance), kWorldId);
  PlainRefPointer<ScriptWorld> again = EnsureIsolatedWorld(isolate(), kWorldId);
  // The lookup goes by id alone: asking through a different instance still finds the kept world.
  ASSERT_EQ(again.get(), kept.get());
  v8::Local<v8::Context> world_context = NewContext(again.get());
  auto* object = MakeGarbageCollected<TestWrappable>();
  v8::Local<v8::Value> first;
  v8::Local<v8::Value> second;
  {
    // Wrapping happens with this world's context entered, so the wrapper is bound in the kept
    // world and not in the fixture's main world.
    v8::Context::Scope enter(world_context);
    first = WrapNative(object, {}, isolate());
    second = WrapNative(object, {}, isolate());
  }
  // Two undefined results would also be strictly equal, so the comparison below means something
  // only for objects.
  ASSERT_TRUE(first->IsObject());
  EXPECT_TRUE(first->StrictEquals(second)) << "the world's map keeps the wrapper it bound";
}

TEST_F(ScriptWorldTest, OwnerDisposedWorldStaysRegisteredUntilDisposed) {
  PlainRefPointer<ScriptWorld> world =
      ScriptWorld::Create(isolate(), kScriptWorldKindOwnerDisposed);
  // The list is local to the lambda, so the references it takes are gone on return and cannot
  // prolong the registration being tested.
  auto registered = [&] {
    std::vector<PlainRefPointer<ScriptWorld>> all;
    AllWorldsInCurrentThread(&all);
    return std::find(all.begin(), all.end(), world) != all.end();
  };
  EXPECT_TRUE(registered());
  // The local pointer still holds the world here, so it is the Dispose call, not a last release,
  // that ends the registration.
  world->Dispose();
  EXPECT_FALSE(registered());
}

TEST_F(ScriptWorldTest, ContextStateBelongsToItsContext) {
  EXPECT_EQ(ScriptContextState::FromContext(context()), state());
  EXPECT_EQ(&state()->world(), &MainScriptWorld());
  EXPECT_TRUE(state()->IsUsable());
  EXPECT_EQ(state()->GetContext(), context());
}

TEST_F(ScriptWorldTest, ContextualValueInAnotherWorldIsACopy) {
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 11);
  v8::Local<v8::Context> other = NewContext(world.get());
  // The object is made in the main-world context that the fixture entered, which makes the main
  // world its home.
  ContextualScriptValue kept(state(), Run("({list: [1, 2], text: 'x'})"));
  EXPECT_TRUE(kept.IsSet(isolate()));
  EXPECT_TRUE(kept.ToLocal(isolate())->IsObject());

  ScriptContextState* other_state = ScriptContextState::FromContext(other);
  v8::Local<v8::Value> copy = kept.ToLocalInContext(other_state);
  ASSERT_FALSE(copy.IsEmpty());
  EXPECT_NE(copy, kept.ToLocal(isolate()));
  // In the same world the value itself comes back.
  EXPECT_EQ(kept.ToLocalInContext(state()), kept.ToLocal(isolate()));
  {
    // With the other context entered, Object.prototype in the script names that context's own
    // prototype. The last comparison therefore holds only if the copy was built there and not
    // merely passed across.
    v8::Context::Scope in_other(other);
    SetGlobal("copy", copy);
    EXPECT_TRUE(
        RunBool("copy.list[1] === 2 && copy.text === 'x' && "
                "Object.getPrototypeOf(copy) === Object.prototype"));
  }

  // A stored null is neither set nor undefined, while a default-made value has nothing to hand out
  // and yields an empty handle.
  ContextualScriptValue null_value = ContextualScriptValue::CreateNull(state());
  EXPECT_FALSE(null_value.IsSet(isolate()));
  EXPECT_FALSE(null_value.IsUndefined(isolate()));
  EXPECT_TRUE(ContextualScriptValue().ToLocalInContext(state()).IsEmpty());
}

TEST_F(ScriptWorldTest, PermitScopeLiftsTheBanOnTheMainThreadOnly) {
  // Starts at 2, not 1, to show that a permit clears nested bans at once and later brings back the
  // exact number.
  ScriptForbiddenCount() = 2;
  {
    ScriptPermitScope permit;
    EXPECT_EQ(ScriptForbiddenCount(), 0);
    // The counter is shared by both threads: the 5 written here is what the main thread reads
    // after the join. The permit made on this thread leaves it alone.
    std::thread thread([] {
      ScriptForbiddenCount() = 5;  // a stand-in for a change made meanwhile
      ScriptPermitScope elsewhere;
      EXPECT_EQ(ScriptForbiddenCount(), 5);
    });
    thread.join();
    EXPECT_EQ(ScriptForbiddenCount(), 5);
  }
  // The permit puts back the value it saved, 2, overwriting the 5 instead of adjusting it.
  EXPECT_EQ(ScriptForbiddenCount(), 2);
  // The counter outlives the test, so it is cleared for whatever runs next.
  ScriptForbiddenCount() = 0;
}

TEST_F(ScriptWorldTest, IsolatedWorldOriginsAreKeptByIdUntilNullRemovesThem) {
  using runtime_base::SecurityOrigin;
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 51);
  EXPECT_FALSE(IsolatedWorldOrigin(*world));
  base::RefPtr<SecurityOrigin> first = SecurityOrigin::Create("https", "first.test", 0);
  base::RefPtr<SecurityOrigin> second = SecurityOrigin::Create("https", "second.test", 0);
  // Origins are stored under the id number, while lookups pass the world and go by its id.
  SetIsolatedWorldOrigin(51, first);
  EXPECT_EQ(IsolatedWorldOrigin(*world), first);
  SetIsolatedWorldOrigin(51, second);  // replaces and releases the first
  // One reference means that only the local pointer is left, so the store let go of the replaced
  // origin.
  EXPECT_TRUE(first->HasOneRef());
  EXPECT_EQ(IsolatedWorldOrigin(*world), second);
  EXPECT_FALSE(IsolatedWorldOrigin(*EnsureIsolatedWorld(isolate(), 52)));
  // Null erases the entry, which also releases the stored reference to the second origin.
  SetIsolatedWorldOrigin(51, nullptr);
  EXPECT_FALSE(IsolatedWorldOrigin(*world));
  EXPECT_TRUE(second->HasOneRef());
}

using ScriptWorldDeathTest = BindingTest;

TEST_F(ScriptWorldDeathTest, ReadingAValueInAnotherWorldsContextTraps) {
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 12);
  v8::Local<v8::Context> other = NewContext(world.get());
  ContextualScriptValue kept(state(), v8::Integer::New(isolate(), 3));
  // Entering the other context changes the current world, and ToLocal refuses a value from a
  // different one; ToLocalInContext would make a copy instead.
  v8::Context::Scope in_other(other);
  EXPECT_DEATH(kept.ToLocal(isolate()), "another world");
}

TEST_F(ScriptWorldDeathTest, AContextWithoutStateTraps) {
  // Made directly through the script engine and not by NewContext, so no ScriptContextState was
  // ever attached.
  v8::Local<v8::Context> bare = v8::Context::New(isolate());
  EXPECT_DEATH(ScriptContextState::FromContext(bare), "without its binding state");
}

}  // namespace
}  // namespace engine
