// ScriptPromiseSlot: a promise that the engine settles later, kept once natively (pending,
// resolved or rejected) and handed to every script world as that world's own promise object.
//
//   class ReadySlot final : public ScriptPromiseSlot { ... the three value operations ... };
//   PromiseHandle promise = slot->Promise(world);   // the same object for this world until Reset
//   slot->Settle(ScriptPromiseSlot::kResolved);     // settles every world's promise
//   slot->Reset();                                  // the next request gets a fresh pending one
//
// Each world's promise and, while pending, its resolver are kept as private values on the
// holder object's wrapper in that world; the slot keeps a weak handle to each such wrapper (a
// WrapperHolder), dropped lazily once the wrapper is collected. A world that asks after the slot
// settled gets a promise settled at once. The derived class supplies the holder's wrapper and
// the values to resolve and reject with.
//
// The slot finds a context's script state for a world through the lookup the frame layer
// installs (SetPromiseSlotScriptStateLookup); without one, or once the execution context is gone
// or being destroyed, every request yields an empty promise. Collected objects of the context's
// thread.

#ifndef ENGINE_ANIMATION_SCRIPT_PROMISE_SLOT_H_
#define ENGINE_ANIMATION_SCRIPT_PROMISE_SLOT_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <vector>

#include "engine/bindings/callbacks/promise_handle.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class ExecutionContext;
class ScriptContextState;
class ScriptWorld;

// A vector that owns its elements.
template <typename T>
class OwnedObjectVector {
 public:
  uint32_t size() const { return static_cast<uint32_t>(items_.size()); }
  T& operator[](uint32_t i) const { return *items_[i]; }
  void Append(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
  // Destroys element `i`; the following elements move down.
  void RemoveAt(uint32_t i) { items_.erase(items_.begin() + i); }
  // Destroys every element and frees the buffer.
  void Clear() { std::vector<std::unique_ptr<T>>().swap(items_); }
  // The same, doing nothing when the vector has no buffer.
  void ClearIfAllocated() {
    if (items_.capacity() != 0) Clear();
  }
  // Moves every element to the end of `kept` (the vector is left empty).
  void MoveAllTo(std::vector<std::unique_ptr<T>>* kept) {
    for (std::unique_ptr<T>& item : items_) kept->push_back(std::move(item));
    Clear();
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

// A weak handle to the holder object's wrapper in one world; empty once the wrapper is collected.
class WrapperHolder {
 public:
  WrapperHolder(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);
  virtual ~WrapperHolder() = default;
  bool IsEmpty() const { return wrapper_.IsEmpty(); }
  v8::Local<v8::Object> Get(v8::Isolate* isolate) const { return wrapper_.Get(isolate); }

 private:
  v8::Global<v8::Object> wrapper_;
};

using PromiseSlotScriptStateLookup = ScriptContextState* (*)(ExecutionContext* context,
                                                             const ScriptWorld& world);
// Installs how a context's script state for a world is found (null: never found).
void SetPromiseSlotScriptStateLookup(PromiseSlotScriptStateLookup lookup);

class ScriptPromiseSlot : public LifecycleObserver {
 public:
  enum State : uint32_t { kPending = 0, kResolved = 1, kRejected = 2 };
  // The kinds in use; each kind has its own pair of private keys.
  static constexpr uint32_t kAnimationReady = 0;
  static constexpr uint32_t kAnimationFinished = 2;

  ScriptPromiseSlot(ExecutionContext* context, uint32_t kind);
  // Drops the holders without touching their wrappers. Their handles are given back to the
  // script engine only while the slot's instance is the thread's current one: a collection that
  // finalizes slots after the instance was disposed leaves the handles (and their small holders)
  // to the process, as the engine that owned them is gone.
  ~ScriptPromiseSlot() override;

  // This world's promise; empty when the context is gone or has no script state in the world.
  PromiseHandle Promise(const ScriptWorld& world);
  // Settles every world's promise; the derived class stores its value first.
  void Settle(State state);
  // Forgets every world's promise: the next request makes a new pending one.
  void Reset();
  // Clears the private values on every live wrapper and drops all holders.
  void ClearHolders();

  State state() const { return state_; }
  uint32_t kind() const { return kind_; }
  uint32_t holder_count() const { return holders_.size(); }

  static v8::Local<v8::Private> PromiseKeyOf(v8::Isolate* isolate, uint32_t kind);
  static v8::Local<v8::Private> ResolverKeyOf(v8::Isolate* isolate, uint32_t kind);

  virtual void Trace(runtime_base::GcTracer*) const {}

 protected:
  // The holder object's wrapper in `creation_context`.
  virtual v8::Local<v8::Object> CreateHolderWrapper(v8::Isolate* isolate,
                                                    v8::Local<v8::Context> creation_context) = 0;
  virtual v8::Local<v8::Value> ResolvedValue(v8::Local<v8::Context> context) = 0;
  virtual v8::Local<v8::Value> RejectedValue(v8::Local<v8::Context> context) = 0;

 private:
  // The holder's wrapper made for `context`, made and recorded when missing.
  v8::Local<v8::Object> EnsureHolderWrapper(v8::Local<v8::Context> context);
  void SettleResolver(v8::Local<v8::Context> context, v8::Local<v8::Promise::Resolver> resolver);

  v8::Isolate* isolate_;
  uint32_t kind_;
  State state_ = kPending;
  OwnedObjectVector<WrapperHolder> holders_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_SCRIPT_PROMISE_SLOT_H_
