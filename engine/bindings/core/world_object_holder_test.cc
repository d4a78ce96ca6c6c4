#include "engine/bindings/core/world_object_holder.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/test/marking_test_tracer.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/test/gc_test_objects.h"

namespace engine {
namespace {

class WorldObjectHolderTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    CollectGarbageNow();  // what earlier tests of this process left
    GcFinalizeLog::Clear();
  }

  // Registers a holder of a new node `id` for a new script object kept as the global `name`.
  void HoldNewNode(ScriptWorld* world, int64_t id, const char* name) {
    v8::HandleScope scope(isolate());
    auto* node = MakeGarbageCollected<TestGcNode>(id);
    v8::Local<v8::Value> object = v8::Object::New(isolate());
    SetGlobal(name, object);
    world->RegisterObjectHolder(isolate(), node, object);
  }
};

TEST_F(WorldObjectHolderTest, TheObjectLivesExactlyAsLongAsItsScriptObject) {
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 41);
  HoldNewNode(world.get(), 1, "first");
  HoldNewNode(world.get(), 2, "second");
  EXPECT_EQ(world->ObjectHolders()->size(), 2u);

  isolate()->LowMemoryNotification();
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Total(), 0u);  // both script objects are still reachable

  Run("delete globalThis.first");
  isolate()->LowMemoryNotification();
  EXPECT_EQ(world->ObjectHolders()->size(), 1u);
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(1), 1);
  EXPECT_EQ(GcFinalizeLog::Count(2), 0);
}

TEST_F(WorldObjectHolderTest, DisposingTheWorldReleasesEveryHolder) {
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 42);
  HoldNewNode(world.get(), 3, "third");
  world->Dispose();
  EXPECT_EQ(world->ObjectHolders()->size(), 0u);
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(3), 1);
  // The script object is still there; its collection finds no holder to remove.
  Run("delete globalThis.third");
  isolate()->LowMemoryNotification();
}

// A weak observer of a wrapper: empty once the script engine has collected it.
v8::Global<v8::Object> Watch(v8::Isolate* isolate, v8::Local<v8::Value> wrapper) {
  v8::Global<v8::Object> watch(isolate, wrapper.As<v8::Object>());
  watch.SetWeak();
  return watch;
}

TEST_F(WorldObjectHolderTest, MarkingKeepsTheObjectsWrappersInEveryWorld) {
  auto* marked = MakeGarbageCollected<TestWrappable>();
  auto* unmarked = MakeGarbageCollected<TestWrappable>();
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 43);
  v8::Local<v8::Context> other = NewContext(world.get());
  v8::Global<v8::Object> marked_main, marked_other, unmarked_main;
  {
    v8::HandleScope scope(isolate());
    marked_main = Watch(isolate(), WrapNative(marked, {}, isolate()));
    unmarked_main = Watch(isolate(), WrapNative(unmarked, {}, isolate()));
    v8::Context::Scope in_other(other);
    marked_other = Watch(isolate(), WrapNative(marked, {}, isolate()));
  }

  // Only the marked object's wrappers are reported in this collection; nothing else holds them.
  std::unique_ptr<v8::EmbedderHeapTracer> tracer = MakeMarkingTestTracer({marked});
  v8::EmbedderHeapTracer* kept = isolate()->GetEmbedderHeapTracer();
  isolate()->SetEmbedderHeapTracer(tracer.get());
  isolate()->LowMemoryNotification();
  isolate()->SetEmbedderHeapTracer(kept);

  EXPECT_FALSE(marked_main.IsEmpty());
  EXPECT_FALSE(marked_other.IsEmpty());
  EXPECT_TRUE(unmarked_main.IsEmpty());
  v8::Local<v8::Object> found = FindWrapperOfNative(marked, isolate());
  EXPECT_EQ(found, marked_main.Get(isolate()));
  EXPECT_EQ(NativeOfWrapper(found), marked);
}

}  // namespace
}  // namespace engine
