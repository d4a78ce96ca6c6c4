// ScriptWorld: a world through which scripts see engine objects, each with wrappers of its own;
// the per-thread world registry. The script-forbidden count and ScriptPermitScope are in
// script_forbidden_counter.h (included here for the callers that reach them through this header).
//
//   engine::ScriptWorld& main = engine::MainScriptWorld();               // kind 0, id 0
//   auto world = engine::ScriptWorld::Create(isolate, engine::kScriptWorldKindFurther);
//   auto isolated = engine::EnsureIsolatedWorld(isolate, 7);             // kind 1, id 7
//
// Kinds: 0 the main world, 1 isolated worlds (ids given by their creator), 2 to 5 further kinds
// (ids from a per-thread counter starting at 2^29 + 3), others get id -1. Kinds 1 to 5 are
// registered in the thread's world map while they live (a kind-5 world until its owner disposes
// it). Worlds are counted with a plain count and belong to one thread; the main world lives for
// the process. A process-wide count of the worlds other than the main world on the main thread
// lets wrapper lookups skip the world while only the main world exists.

#ifndef ENGINE_BINDINGS_CORE_SCRIPT_WORLD_H_
#define ENGINE_BINDINGS_CORE_SCRIPT_WORLD_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/bindings/support/world_wrapper_store.h"

namespace v8 {
class Isolate;
class Value;
template <class T>
class Local;
}  // namespace v8

namespace engine {

class WorldObjectHolderSet;

inline constexpr int32_t kScriptWorldKindMain = 0;
inline constexpr int32_t kScriptWorldKindIsolated = 1;
inline constexpr int32_t kScriptWorldKindFurther = 2;
inline constexpr int32_t kScriptWorldKindOwnerDisposed = 5;
inline constexpr int32_t kFirstGeneratedWorldId = (1 << 29) + 3;

class ScriptWorld {
 public:
  // A new world of `kind` with a generated id (count 1, adopted by the result).
  static PlainRefPointer<ScriptWorld> Create(v8::Isolate* isolate, int32_t kind);

  int32_t kind() const { return kind_; }
  int32_t id() const { return id_; }
  bool IsMainWorld() const { return kind_ == kScriptWorldKindMain; }
  int32_t count() const { return count_; }
  WorldWrapperStore* wrapper_store() { return wrapper_store_.get(); }

  // Keeps the engine object `object` alive while `script_object` lives (defined in
  // world_object_holder.h, which callers include).
  template <typename T>
  void RegisterObjectHolder(v8::Isolate* isolate, T* object, v8::Local<v8::Value> script_object);
  // The world's object holders, made on first use.
  WorldObjectHolderSet* ObjectHolders();

  void AddRef() { ++count_; }
  void Release();
  // Drops the object holders and the wrapper store and takes the world out of the thread's map (its
  // owner does this for kind 5 before the last release; other kinds on their last release).
  void Dispose();

 private:
  friend ScriptWorld& MainScriptWorld();
  friend PlainRefPointer<ScriptWorld> EnsureIsolatedWorld(v8::Isolate*, int32_t);
  ScriptWorld(v8::Isolate* isolate, int32_t kind, int32_t id);
  ~ScriptWorld();

  int32_t count_ = 1;
  v8::Isolate* isolate_;
  int32_t kind_;
  int32_t id_;
  bool disposed_ = false;
  std::unique_ptr<WorldWrapperStore> wrapper_store_;
  std::unique_ptr<WorldObjectHolderSet> object_holders_;
};

// The process-wide main world (kind 0, id 0), made on first use and never destroyed.
ScriptWorld& MainScriptWorld();

// The registered world of `world_id` with one more count, or a new isolated world with that id.
PlainRefPointer<ScriptWorld> EnsureIsolatedWorld(v8::Isolate* isolate, int32_t world_id);

// Counted references to every world of the calling thread: on the main thread the main world
// first, then the registered worlds.
void AllWorldsInCurrentThread(std::vector<PlainRefPointer<ScriptWorld>>* out);

// The number of worlds other than the main world alive on the main thread.
int32_t NonMainWorldCount();

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_SCRIPT_WORLD_H_
