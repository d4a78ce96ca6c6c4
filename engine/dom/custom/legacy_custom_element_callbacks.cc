/*
 * Collects callbacks of legacy custom elements in one queue per element and decides when they run.
 * Schedule hands a queue to the innermost open delivery scope, which runs it on closing, or to the
 * dispatcher, which runs it from a microtask when no scope is open. The owner number stored in a
 * queue says which of them may run it, so a nested scope can take a queue over from an outer run.
 * The map owns the queues while the stack and the dispatcher hold raw pointers, so the map is
 * cleared once neither needs them.
 */
#include "engine/dom/custom/legacy_custom_element_callbacks.h"

#include <v8.h>

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "engine/bindings/support/microtask_closure.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_scope.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {

namespace {

// Owns the task through the bound pointer, so the function and its captures are released after the
// single run.
void RunHeldTask(std::unique_ptr<std::function<void()>> task) { (*task)(); }

void QueueOnCurrentInstance(std::function<void()> task) {
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate == nullptr) {
    // Without a script instance no checkpoint will come: run now rather than never.
    task();
    return;
  }
  EnqueueMicrotaskClosure(
      isolate,
      base::BindOnce(&RunHeldTask, std::make_unique<std::function<void()>>(std::move(task))));
}

// Built-in (user-agent) shadow trees are the engine's own markup: their elements take no part.
bool IsInBuiltInShadowTree(const Element* element) {
  NodeScope* scope = element->scope();
  if (scope == nullptr) return false;
  Node* root = scope->root_node();
  if (root == nullptr || !root->IsShadowRoot()) return false;
  return static_cast<ShadowRoot*>(root)->kind() == kShadowRootBuiltIn;
}

}  // namespace

void LegacyCustomElementCallbackQueue::Append(
    std::unique_ptr<LegacyCustomElementCallbackInvocation> invocation) {
  invocations_.push_back(std::move(invocation));
}

// caller is compared with owner_: the start index of an element queue on the stack, or
// kDispatcherOwner. Returns whether at least one callback ran, also when it stops early.
bool LegacyCustomElementCallbackQueue::ProcessInElementQueue(int32_t caller) {
  bool ran = false;
  if (!IsInBuiltInShadowTree(element_.Get())) {
    while (index_ < invocations_.size()) {
      // Another element queue took the queue over while a callback ran: the rest is its to run.
      if (owner_ != caller) return ran;
      // The invocation leaves its slot first, so that a nested run that resets the queue cannot
      // destroy it while it runs.
      std::unique_ptr<LegacyCustomElementCallbackInvocation> invocation =
          std::move(invocations_[index_]);
      // While this is set, Schedule returns the queue without changing its owner, so callbacks
      // scheduled by the created callback stay in this loop.
      in_created_callback_ = invocation->IsCreatedCallback();
      // Advanced before the dispatch, so a nested run of this queue continues with the next
      // invocation instead of this one.
      ++index_;
      invocation->Dispatch(element_.Get());
      in_created_callback_ = false;
      ran = true;
    }
  }
  // After a nested owner has finished and reset the queue, the loop ends with 0 of 0 and owner_ no
  // longer equals caller, so nothing is reset twice.
  if (owner_ == caller && index_ == invocations_.size()) {
    index_ = 0;
    invocations_.clear();
    owner_ = kNoOwner;
  }
  return ran;
}

// Schedule and Dispatch read a start of 0 as no delivery scope being open.
size_t LegacyElementQueueStart() { return LegacyCustomElementProcessingStack::Instance().start_; }
size_t LegacyElementQueueEnd() { return LegacyCustomElementProcessingStack::Instance().end_; }

LegacyCustomElementProcessingStack& LegacyCustomElementProcessingStack::Instance() {
  static LegacyCustomElementProcessingStack* stack = new LegacyCustomElementProcessingStack();
  return *stack;
}

void LegacyCustomElementProcessingStack::ProcessCurrent() {
  Instance().ProcessElementQueueAndPop();
}

LegacyCustomElementCallbackQueue* LegacyCustomElementProcessingStack::at(size_t index) const {
  KILN_CHECK(index < items_.size(), "legacy element queue index out of range");
  return items_[index];
}

// Asks for a quarter more plus one, and at least 4. From capacity 0 that is 4; from 4, with 5
// needed, it is max(5, 4, 6) = 6. The result is capped at kMaxEntries, which still covers minimum
// because of the check above.
void LegacyCustomElementProcessingStack::Grow(size_t minimum) {
  if (minimum <= items_.capacity()) return;
  KILN_CHECK(minimum <= kMaxEntries, "too many legacy callback queues");
  size_t capacity = items_.capacity();
  size_t grown = std::max({minimum, size_t{4}, capacity + capacity / 4 + 1});
  items_.reserve(std::min(grown, kMaxEntries));
}

void LegacyCustomElementProcessingStack::Append(LegacyCustomElementCallbackQueue* queue) {
  Grow(items_.size() + 1);
  items_.push_back(queue);
  ++end_;
}

void LegacyCustomElementProcessingStack::Resize(size_t length) {
  Grow(length);
  items_.resize(length, nullptr);
}

// Runs the entries from start_ to end_, then removes them. With start 1 and end 3, start_ becomes
// 3 while a queue runs, so newly scheduled queues land at index 3 and are run and popped by the
// recursive call before entry 2 gets its turn.
void LegacyCustomElementProcessingStack::ProcessElementQueueAndPop() {
  size_t start = start_;
  size_t end = end_;
  for (size_t i = start; i < end; ++i) {
    start_ = end_;
    // Passes the original start, which is the owner number Schedule gave these queues, not the
    // temporarily moved start_.
    at(i)->ProcessInElementQueue(static_cast<int32_t>(start));
    if (end_ != start_) ProcessElementQueueAndPop();
    start_ = start;
  }
  Resize(start);
  end_ = start;
  // At the outermost level with an idle dispatcher no raw pointers to the queues remain, so the
  // map may destroy them.
  if (start == 1 && LegacyCustomElementCallbackDispatcher::Instance().IsEmpty()) {
    LegacyCustomElementCallbackQueueMap::Instance().Clear();
  }
}

// Opens an empty element queue on top of the stack by moving start_ up to end_. The destructor
// runs whatever was added and restores the outer start, so scopes must close in reverse order of
// opening.
LegacyCallbackDeliveryScope::LegacyCallbackDeliveryScope() {
  LegacyCustomElementProcessingStack& stack = LegacyCustomElementProcessingStack::Instance();
  saved_start_ = stack.start_;
  stack.start_ = stack.end_;
}

LegacyCallbackDeliveryScope::~LegacyCallbackDeliveryScope() {
  LegacyCustomElementProcessingStack& stack = LegacyCustomElementProcessingStack::Instance();
  if (stack.end_ != stack.start_) stack.ProcessElementQueueAndPop();
  stack.start_ = saved_start_;
}

LegacyCustomElementCallbackQueueMap& LegacyCustomElementCallbackQueueMap::Instance() {
  static LegacyCustomElementCallbackQueueMap* map = new LegacyCustomElementCallbackQueueMap();
  return *map;
}

LegacyCustomElementCallbackQueue* LegacyCustomElementCallbackQueueMap::Ensure(Element* element) {
  // Queues are held by pointer, so one handed out earlier stays valid when the map grows, until
  // Clear.
  std::unique_ptr<LegacyCustomElementCallbackQueue>& queue = queues_[element];
  if (!queue) queue = std::make_unique<LegacyCustomElementCallbackQueue>(element);
  return queue.get();
}

LegacyCustomElementCallbackQueue* LegacyCustomElementCallbackQueueMap::Find(
    Element* element) const {
  auto it = queues_.find(element);
  return it == queues_.end() ? nullptr : it->second.get();
}

LegacyCustomElementCallbackDispatcher& LegacyCustomElementCallbackDispatcher::Instance() {
  static LegacyCustomElementCallbackDispatcher* dispatcher =
      new LegacyCustomElementCallbackDispatcher();
  return *dispatcher;
}

LegacyCustomElementCallbackDispatcher::LegacyCustomElementCallbackDispatcher()
    : queue_microtask_(&QueueOnCurrentInstance) {}

LegacyCustomElementCallbackDispatcher::MicrotaskQueuer
LegacyCustomElementCallbackDispatcher::SwapMicrotaskQueuer(MicrotaskQueuer queue_microtask) {
  std::swap(queue_microtask_, queue_microtask);
  return queue_microtask;
}

// One microtask serves all queues added before it runs; pending_ prevents queuing another.
void LegacyCustomElementCallbackDispatcher::Add(LegacyCustomElementCallbackQueue* queue) {
  queues_.push_back(queue);
  if (pending_) return;
  pending_ = true;
  queue_microtask_([this] { Dispatch(); });
}

void LegacyCustomElementCallbackDispatcher::Dispatch() {
  // Cleared before any callback runs, so that an Add made during the run queues a new microtask.
  pending_ = false;
  {
    // With this scope open, Schedule sends callbacks to the stack. A queue taken over that way
    // stops in the loop below, and the scope's end runs the rest.
    LegacyCallbackDeliveryScope scope;
    // Queues added while these run join this run.
    for (size_t i = 0; i < queues_.size(); ++i) {
      queues_[i]->ProcessInElementQueue(LegacyCustomElementCallbackQueue::kDispatcherOwner);
    }
    queues_.clear();
  }
  // Checked after the scope has restored the start: an outer scope may still hold queue pointers,
  // and then the map must stay.
  if (LegacyElementQueueStart() == 0) LegacyCustomElementCallbackQueueMap::Instance().Clear();
}

// Chooses who will run the element's queue and returns it; no invocation is added here.
LegacyCustomElementCallbackQueue* LegacyCustomElementCallbackScheduler::Schedule(Element* element) {
  LegacyCustomElementCallbackQueue* queue =
      LegacyCustomElementCallbackQueueMap::Instance().Ensure(element);
  if (queue->in_created_callback()) return queue;
  size_t start = LegacyElementQueueStart();
  if (start != 0) {
    if (queue->owner() == static_cast<int32_t>(start)) return queue;
    // Takes the queue from any earlier owner, so its callbacks run when the current scope closes
    // and not at the later microtask.
    queue->set_owner(static_cast<int32_t>(start));
    LegacyCustomElementProcessingStack::Instance().Append(queue);
    return queue;
  }
  if (queue->owner() == LegacyCustomElementCallbackQueue::kDispatcherOwner) return queue;
  queue->set_owner(LegacyCustomElementCallbackQueue::kDispatcherOwner);
  LegacyCustomElementCallbackDispatcher::Instance().Add(queue);
  return queue;
}

}  // namespace engine
