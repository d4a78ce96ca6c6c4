/*
 * Keeps each thread's map from ids to live worlds and manages their ids, counts and teardown. The
 * constructor registers worlds of kinds 1 to 5, the last Release deletes a world, and Dispose
 * drops its holders, wrappers and map entry. The map holds plain pointers and no counts, so an
 * entry must be erased before its world dies.
 */
#include "engine/bindings/core/script_world.h"

#include <unordered_map>

#include "base/check/check.h"
#include "engine/bindings/core/world_object_holder.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// A plain thread-local, so that its table lives in memory the leak checker sees.
struct WorldRegistry {
  std::unordered_map<int32_t, ScriptWorld*> worlds;
  int32_t next_id = kFirstGeneratedWorldId;
};
thread_local WorldRegistry g_world_registry;

// Changed in the constructor and destructor, not in Dispose, so a disposed world still counts
// until its last reference goes.
int32_t g_non_main_world_count = 0;

int32_t GenerateWorldId(int32_t kind) {
  if (kind < 2 || kind > 5) return -1;
  WorldRegistry* registry = &g_world_registry;
  KILN_CHECK(registry->next_id >= kFirstGeneratedWorldId, "the world id counter is corrupt");
  // The first two worlds generated on a thread get 536870915 and 536870916. Each thread has its
  // own counter, so ids can repeat between threads.
  return registry->next_id++;
}

}  // namespace

ScriptWorld::ScriptWorld(v8::Isolate* isolate, int32_t kind, int32_t id)
    : isolate_(isolate),
      kind_(kind),
      id_(id),
      wrapper_store_(std::make_unique<WorldWrapperStore>(isolate, kind == kScriptWorldKindMain)) {
  if (kind >= 1 && kind <= 5) {
    g_world_registry.worlds[id] = this;
    if (runtime_base::IsMainThread()) ++g_non_main_world_count;
  }
}

ScriptWorld::~ScriptWorld() {
  if (kind_ >= 1 && kind_ <= 5 && runtime_base::IsMainThread()) --g_non_main_world_count;
  // The owner of a kind 5 world must already have called Dispose, since nothing here erases its
  // map entry.
  if (kind_ != kScriptWorldKindOwnerDisposed) Dispose();
  object_holders_.reset();
  wrapper_store_.reset();
}

void ScriptWorld::Release() {
  KILN_CHECK(count_ > 0, "a world released more often than counted");
  if (--count_ == 0) delete this;
}

void ScriptWorld::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  object_holders_.reset();
  // A fresh store rather than null, so wrapper_store() still returns an object while references
  // remain.
  wrapper_store_ = std::make_unique<WorldWrapperStore>(isolate_, IsMainWorld());
  if (kind_ >= 1 && kind_ <= 5) {
    auto& worlds = g_world_registry.worlds;
    auto found = worlds.find(id_);
    // Another world may have registered under the same id since; its entry must stay.
    if (found != worlds.end() && found->second == this) worlds.erase(found);
  }
}

WorldObjectHolderSet* ScriptWorld::ObjectHolders() {
  if (!object_holders_) object_holders_ = std::make_unique<WorldObjectHolderSet>();
  return object_holders_.get();
}

PlainRefPointer<ScriptWorld> ScriptWorld::Create(v8::Isolate* isolate, int32_t kind) {
  KILN_CHECK(kind != kScriptWorldKindMain, "there is one main world");
  return PlainRefPointer<ScriptWorld>::Adopt(new ScriptWorld(isolate, kind, GenerateWorldId(kind)));
}

ScriptWorld& MainScriptWorld() {
  static ScriptWorld* main_world = new ScriptWorld(nullptr, kScriptWorldKindMain, 0);
  return *main_world;
}

PlainRefPointer<ScriptWorld> EnsureIsolatedWorld(v8::Isolate* isolate, int32_t world_id) {
  auto& worlds = g_world_registry.worlds;
  auto found = worlds.find(world_id);
  if (found != worlds.end()) {
    ScriptWorld* world = found->second;
    // A world kept past the engine instance it was made in (its wrappers went with that instance)
    // starts afresh in this one: its store and holders would name the old instance's handles.
    if (world->isolate_ != isolate) {
      world->isolate_ = isolate;
      world->object_holders_.reset();
      world->wrapper_store_ = std::make_unique<WorldWrapperStore>(isolate, world->IsMainWorld());
    }
    // This pointer adds a count for the caller, while the new world below starts at 1, which Adopt
    // takes over.
    return PlainRefPointer<ScriptWorld>(world);
  }
  return PlainRefPointer<ScriptWorld>::Adopt(
      new ScriptWorld(isolate, kScriptWorldKindIsolated, world_id));
}

void AllWorldsInCurrentThread(std::vector<PlainRefPointer<ScriptWorld>>* out) {
  if (runtime_base::IsMainThread()) out->emplace_back(&MainScriptWorld());
  for (auto& [id, world] : g_world_registry.worlds) out->emplace_back(world);
}

int32_t NonMainWorldCount() { return g_non_main_world_count; }

}  // namespace engine
