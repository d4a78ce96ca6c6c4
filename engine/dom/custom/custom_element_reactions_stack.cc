#include "engine/dom/custom/custom_element_reactions_stack.h"

#include <v8.h>

#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "engine/bindings/support/microtask_closure.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {

namespace {

void RunHeldTask(std::unique_ptr<std::function<void()>> task) { (*task)(); }

void QueueOnCurrentInstance(std::function<void()> task) {
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate == nullptr) {
    // No script instance on this thread, so no microtask checkpoint will come: run now rather
    // than leave the backup queue waiting for good.
    task();
    return;
  }
  EnqueueMicrotaskClosure(
      isolate,
      base::BindOnce(&RunHeldTask, std::make_unique<std::function<void()>>(std::move(task))));
}

}  // namespace

void CustomElementReactionQueue::Add(std::unique_ptr<CustomElementReaction> reaction) {
  reactions_.push_back(std::move(reaction));
}

void CustomElementReactionQueue::InvokeReactions(Element* element) {
  while (index_ < reactions_.size()) {
    std::unique_ptr<CustomElementReaction> reaction = std::move(reactions_[index_]);
    ++index_;
    reaction->Invoke(element);
  }
  index_ = 0;
  reactions_.clear();
}

Element* ElementQueue::at(size_t i) const {
  KILN_CHECK(i < elements_.size(), "element queue index out of range");
  return elements_[i];
}

CustomElementReactionsStack& CustomElementReactionsStack::Instance() {
  static CustomElementReactionsStack* stack =
      new CustomElementReactionsStack(&QueueOnCurrentInstance);
  return *stack;
}

CustomElementReactionsStack::CustomElementReactionsStack(MicrotaskQueuer queue_microtask)
    : queue_microtask_(std::move(queue_microtask)) {}

void CustomElementReactionsStack::Enqueue(std::unique_ptr<ElementQueue>& slot, Element* element,
                                          std::unique_ptr<CustomElementReaction> reaction) {
  KILN_DCHECK(std::this_thread::get_id() == owner_thread_,
              "custom element reactions are enqueued on their stack's own thread only");
  if (!slot) slot = std::make_unique<ElementQueue>();
  slot->Append(element);
  std::shared_ptr<CustomElementReactionQueue>& queue = reactions_[element];
  if (!queue) queue = std::make_shared<CustomElementReactionQueue>();
  queue->Add(std::move(reaction));
}

void CustomElementReactionsStack::EnqueueOnBackupElementQueue(
    Element* element, std::unique_ptr<CustomElementReaction> reaction) {
  bool processing = backup_ && backup_->size() != 0;
  // Enqueue first, so that a microtask run at once (no script instance) finds the reaction.
  Enqueue(backup_, element, std::move(reaction));
  if (!processing) queue_microtask_([this] { InvokeBackupQueue(); });
}

void CustomElementReactionsStack::PopElementQueue(ElementQueue& queue) {
  for (size_t i = 0; i < queue.size(); ++i) {
    Element* element = queue.at(i);
    auto found = reactions_.find(element);
    if (found == reactions_.end() || !found->second) continue;
    // Hold the queue while it runs: a nested scope (a reaction changing its own element) runs and
    // removes the entry before this run is over.
    std::shared_ptr<CustomElementReactionQueue> running = found->second;
    CustomElementReactionQueue* ran = running.get();
    ran->InvokeReactions(element);
    KILN_CHECK(ran->IsEmpty(), "reaction queue not empty after it ran");
    // A nested scope may have run and removed the entry already, and an enqueue after that may
    // have made a new queue for the element: only the queue that ran goes.
    auto again = reactions_.find(element);
    if (again != reactions_.end() && again->second.get() == ran) reactions_.erase(again);
  }
}

void CustomElementReactionsStack::ClearReactionQueue(Element* element) {
  auto found = reactions_.find(element);
  if (found != reactions_.end() && found->second) found->second->Clear();
}

void CustomElementReactionsStack::InvokeBackupQueue() {
  if (!backup_) return;
  PopElementQueue(*backup_);
  backup_->Clear();
}

std::unique_ptr<ElementQueue>& CustomElementReactionsStack::TopFrame() {
  KILN_CHECK(!frames_.empty(), "no custom element reactions frame");
  return frames_.back();
}

void CustomElementReactionsStack::PopFrameAndInvoke() {
  std::unique_ptr<ElementQueue>& top = TopFrame();
  if (ElementQueue* queue = top.get()) {
    // Reactions may open scopes of their own and grow the frames; the queue itself stays put.
    size_t depth = frames_.size();
    PopElementQueue(*queue);
    KILN_CHECK(frames_.size() == depth, "custom element reactions frames unbalanced");
  }
  frames_.pop_back();
}

namespace {

// The innermost open scope of this thread. Kept here, not as a static member read by inline code
// in other files, so every access goes through this file's own thread-local slot.
thread_local ReactionsStackScope* g_current_scope = nullptr;

}  // namespace

ReactionsStackScope::ReactionsStackScope(CustomElementReactionsStack& stack)
    : stack_(stack), outer_(g_current_scope) {
  g_current_scope = this;
}

ReactionsStackScope* ReactionsStackScope::Current() { return g_current_scope; }

ReactionsStackScope::~ReactionsStackScope() {
  // Reactions run with this scope closed, so that what they enqueue goes to their own scopes.
  g_current_scope = outer_;
  if (pushed_) stack_.PopFrameAndInvoke();
}

void ReactionsStackScope::Enqueue(Element* element,
                                  std::unique_ptr<CustomElementReaction> reaction) {
  if (!pushed_) {
    pushed_ = true;
    stack_.PushFrame();
  }
  stack_.Enqueue(stack_.TopFrame(), element, std::move(reaction));
}

}  // namespace engine
