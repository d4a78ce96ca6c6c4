// Lifecycle callbacks of legacy custom elements: per-element callback queues, the element queues
// of nested delivery scopes (kept flat in one process-wide stack) and the dispatcher that runs the
// queues scheduled outside every scope from one microtask.
//
//   {
//     engine::LegacyCallbackDeliveryScope scope;
//     engine::LegacyCustomElementCallbackScheduler::Schedule(element)->Append(std::move(call));
//   }  // the callback runs here
//
// The stack holds a null sentinel at index 0. LegacyElementQueueStart() is the first entry of the
// innermost open element queue (0: no scope is open); LegacyElementQueueEnd() is one past the
// last entry in use. A callback queue belongs to one element queue at a time, its owner (-1 none,
// 0 the dispatcher). Elements inside built-in shadow trees never run their callbacks. Main thread
// only.

#ifndef ENGINE_DOM_CUSTOM_LEGACY_CUSTOM_ELEMENT_CALLBACKS_H_
#define ENGINE_DOM_CUSTOM_LEGACY_CUSTOM_ELEMENT_CALLBACKS_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/heap/gc_root_handle.h"

namespace engine {

class Element;

class LegacyCustomElementCallbackInvocation {
 public:
  virtual ~LegacyCustomElementCallbackInvocation() = default;
  virtual void Dispatch(Element* element) = 0;
  virtual bool IsCreatedCallback() const { return false; }
};

class LegacyCustomElementCallbackQueue {
 public:
  static constexpr int32_t kNoOwner = -1;
  static constexpr int32_t kDispatcherOwner = 0;

  explicit LegacyCustomElementCallbackQueue(Element* element) : element_(element) {}
  LegacyCustomElementCallbackQueue(const LegacyCustomElementCallbackQueue&) = delete;
  LegacyCustomElementCallbackQueue& operator=(const LegacyCustomElementCallbackQueue&) = delete;

  void Append(std::unique_ptr<LegacyCustomElementCallbackInvocation> invocation);
  // Runs the pending invocations while the queue belongs to `caller`; a queue that has run
  // completely for its owner is freed (owner -1). Answers whether an invocation ran.
  bool ProcessInElementQueue(int32_t caller);

  Element* element() const { return element_.Get(); }
  int32_t owner() const { return owner_; }
  void set_owner(int32_t owner) { owner_ = owner; }
  size_t index() const { return index_; }
  size_t size() const { return invocations_.size(); }
  bool in_created_callback() const { return in_created_callback_; }

 private:
  // Keeps the element alive while callbacks wait for it (the map drops the queue afterwards).
  GcRootHandle<Element> element_;
  std::vector<std::unique_ptr<LegacyCustomElementCallbackInvocation>> invocations_;
  int32_t owner_ = kNoOwner;
  size_t index_ = 0;
  bool in_created_callback_ = false;
};

size_t LegacyElementQueueStart();
size_t LegacyElementQueueEnd();

class LegacyCustomElementProcessingStack {
 public:
  static constexpr size_t kMaxEntries = size_t{1} << 24;

  static LegacyCustomElementProcessingStack& Instance();
  // ProcessElementQueueAndPop on the process's stack.
  static void ProcessCurrent();

  // Adds `queue` to the innermost element queue (raises the end by one).
  void Append(LegacyCustomElementCallbackQueue* queue);
  // Zero-fills new entries, clears dropped ones; more than 2^24 entries trap.
  void Resize(size_t length);
  // Runs every callback queue of the innermost element queue (the queues their callbacks schedule
  // run first, as a nested element queue), then drops the element queue.
  void ProcessElementQueueAndPop();

  size_t size() const { return items_.size(); }
  size_t capacity() const { return items_.capacity(); }
  LegacyCustomElementCallbackQueue* at(size_t index) const;  // traps past the end

 private:
  friend class LegacyCallbackDeliveryScope;
  friend size_t LegacyElementQueueStart();
  friend size_t LegacyElementQueueEnd();

  LegacyCustomElementProcessingStack() : items_(1, nullptr) {}
  void Grow(size_t minimum);

  std::vector<LegacyCustomElementCallbackQueue*> items_;
  size_t start_ = 0;
  size_t end_ = 1;
};

// A script-visible operation that can cause legacy callbacks: they run when it ends.
class LegacyCallbackDeliveryScope {
 public:
  LegacyCallbackDeliveryScope();
  ~LegacyCallbackDeliveryScope();
  LegacyCallbackDeliveryScope(const LegacyCallbackDeliveryScope&) = delete;
  LegacyCallbackDeliveryScope& operator=(const LegacyCallbackDeliveryScope&) = delete;

 private:
  size_t saved_start_;
};

// The process's callback queues, one per element, made on first use.
class LegacyCustomElementCallbackQueueMap {
 public:
  static LegacyCustomElementCallbackQueueMap& Instance();
  LegacyCustomElementCallbackQueue* Ensure(Element* element);
  LegacyCustomElementCallbackQueue* Find(Element* element) const;
  void Clear() { queues_.clear(); }
  size_t size() const { return queues_.size(); }

 private:
  std::unordered_map<Element*, std::unique_ptr<LegacyCustomElementCallbackQueue>> queues_;
};

// Runs the callback queues scheduled outside every delivery scope, from one microtask.
class LegacyCustomElementCallbackDispatcher {
 public:
  using MicrotaskQueuer = std::function<void(std::function<void()> task)>;

  static LegacyCustomElementCallbackDispatcher& Instance();
  // Replaces how the microtask is queued (tests); answers the old queuer.
  MicrotaskQueuer SwapMicrotaskQueuer(MicrotaskQueuer queue_microtask);

  void Add(LegacyCustomElementCallbackQueue* queue);
  // The microtask: runs each queue inside a delivery scope, then empties the queue and the
  // callback-queue map.
  void Dispatch();
  bool IsEmpty() const { return queues_.empty(); }
  bool pending() const { return pending_; }

 private:
  LegacyCustomElementCallbackDispatcher();

  MicrotaskQueuer queue_microtask_;
  std::vector<LegacyCustomElementCallbackQueue*> queues_;
  bool pending_ = false;
};

class LegacyCustomElementCallbackScheduler {
 public:
  // The element's callback queue, placed in the innermost element queue (or handed to the
  // dispatcher outside every scope); a queue running a created callback is left where it is.
  static LegacyCustomElementCallbackQueue* Schedule(Element* element);
};

}  // namespace engine

#endif  // ENGINE_DOM_CUSTOM_LEGACY_CUSTOM_ELEMENT_CALLBACKS_H_
