#include "engine/dom/custom/custom_element_reactions_stack.h"

#include <v8.h>

#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/trace/trace_scope.h"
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

// More reactions than this waiting for one element is a runaway enqueue, not a page's work.
constexpr size_t kMaxReactionsPerElement = size_t{1} << 24;

void ElementCallbackList::Add(std::unique_ptr<CustomElementReaction> reaction) {
  KILN_CHECK(reactions_.size() < kMaxReactionsPerElement, "too many custom element reactions");
  reactions_.push_back(std::move(reaction));
}

void ElementCallbackList::InvokeAll(Element* element) {
  KILN_TRACE_SCOPE("kiln.engine", "ElementCallbackList::InvokeAll");
  being_invoked_ = true;
  while (index_ < reactions_.size()) {
    std::unique_ptr<CustomElementReaction> reaction = std::move(reactions_[index_]);
    ++index_;
    reaction->Invoke(element);
  }
  being_invoked_ = false;
  index_ = 0;
  reactions_.clear();
  // The element has left every queue it stood in as far as its reactions go: a later scope at the
  // same depth must put it on again, or its reactions would wait for a queue already run.
  enqueued_depth_ = kNeverEnqueued;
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

void CustomElementReactionsStack::CheckThread() const {
  KILN_DCHECK(std::this_thread::get_id() == owner_thread_,
              "custom element reactions are enqueued on their stack's own thread only");
}

void CustomElementReactionsStack::Enqueue(std::unique_ptr<ElementQueue>& slot, Element* element,
                                          std::unique_ptr<CustomElementReaction> reaction) {
  CheckThread();
  if (!slot) slot = std::make_unique<ElementQueue>();
  slot->Append(element);
  ElementReactionQueueFor(element).Add(std::move(reaction));
}

ElementCallbackList& CustomElementReactionsStack::ElementReactionQueueFor(Element* element) {
  std::shared_ptr<ElementCallbackList>& queue = reactions_[element];
  if (!queue) queue = std::make_shared<ElementCallbackList>();
  return *queue;
}

CustomElementBackupQueue& CustomElementBackupQueue::Get() {
  return CustomElementReactionsStack::Instance().backup_queue();
}

void CustomElementBackupQueue::ScheduleDrain() {
  if (drain_queued_ || state_ == kDraining) return;
  drain_queued_ = true;
  stack_->QueueMicrotask([this] { Drain(); });
}

void CustomElementBackupQueue::Drain() {
  drain_queued_ = false;
  state_ = kDraining;
  // Elements appended while the drain runs are taken in the same pass.
  for (size_t i = 0; i < elements_.size(); ++i) {
    Element* element = elements_.at(i);
    stack_->PushFrame();
    stack_->InvokeReactionsOf(element);
    std::unique_ptr<ElementQueue> frame = std::move(stack_->TopFrame());
    if (frame) stack_->InvokeCustomElementReactions(*frame);
    stack_->PopFrameAndInvoke();
  }
  elements_.Clear();
  state_ = kIdle;
}

ElementCallbackList& CustomElementReactionsStack::EnqueueElementForReactions(Element* element,
                                                                             int32_t depth) {
  CheckThread();
  ElementCallbackList& queue = ElementReactionQueueFor(element);
  if (queue.being_invoked()) return queue;
  if (depth != 0) {
    KILN_CHECK(depth <= static_cast<int32_t>(frames_.size()),
               "custom element reactions depth without its frame");
    if (queue.enqueued_depth() == depth) return queue;
    queue.set_enqueued_depth(depth);
    std::unique_ptr<ElementQueue>& frame = frames_[static_cast<size_t>(depth) - 1];
    if (!frame) frame = std::make_unique<ElementQueue>();
    frame->Append(element);
    return queue;
  }
  queue.set_enqueued_depth(ElementCallbackList::kOnMicrotaskQueue);
  MicrotaskElementQueue().Append(element);
  return queue;
}

void CustomElementReactionsStack::EnqueueReaction(Element* element, int32_t depth,
                                                  std::unique_ptr<CustomElementReaction> reaction) {
  // The element is on its queue before the reaction joins: a microtask run at once (no script
  // instance) finds an empty queue, runs nothing and is queued again by the next enqueue.
  ElementCallbackList& queue = EnqueueElementForReactions(element, depth);
  queue.Add(std::move(reaction));
  // The drain is scheduled only once the reaction is on its list: a queuer that runs the drain at
  // once (no script instance) then runs it, and never drops the list while it is being filled.
  if (depth == 0 && !queue.being_invoked()) ScheduleDrain();
}

void CustomElementReactionsStack::EnqueueOnBackupElementQueue(
    Element* element, std::unique_ptr<CustomElementReaction> reaction) {
  EnqueueReaction(element, 0, std::move(reaction));
}

void CustomElementReactionsStack::InvokeReactionsOf(Element* element) {
  auto found = reactions_.find(element);
  if (found == reactions_.end() || !found->second) return;
  // Hold the queue while it runs: a nested scope (a reaction changing its own element) runs and
  // removes the entry before this run is over.
  std::shared_ptr<ElementCallbackList> running = found->second;
  ElementCallbackList* ran = running.get();
  ran->InvokeAll(element);
  KILN_CHECK(ran->IsEmpty(), "reaction queue not empty after it ran");
  // A nested scope may have run and removed the entry already, and an enqueue after that may
  // have made a new queue for the element: only the queue that ran goes.
  auto again = reactions_.find(element);
  if (again != reactions_.end() && again->second.get() == ran) reactions_.erase(again);
}

void CustomElementReactionsStack::InvokeCustomElementReactions(ElementQueue& queue) {
  for (size_t i = 0; i < queue.size(); ++i) InvokeReactionsOf(queue.at(i));
}

void CustomElementReactionsStack::ClearReactionQueue(Element* element) {
  auto found = reactions_.find(element);
  if (found != reactions_.end() && found->second) found->second->Clear();
}

std::unique_ptr<ElementQueue>& CustomElementReactionsStack::TopFrame() {
  KILN_CHECK(!frames_.empty(), "no custom element reactions frame");
  return frames_.back();
}

void CustomElementReactionsStack::PopFrameAndInvoke() {
  std::unique_ptr<ElementQueue> queue = std::move(TopFrame());
  frames_.pop_back();
  if (queue) {
    // Reactions may open scopes of their own, which push and pop above the frames left, and may
    // enqueue through a still open outer scope, whose first enqueue pushes its frame and keeps it.
    size_t depth = frames_.size();
    PopElementQueue(*queue);
    KILN_CHECK(frames_.size() >= depth, "custom element reactions frames unbalanced");
  }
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
  if (depth_ != 0) stack_.PopFrameAndInvoke();
}

void ReactionsStackScope::Enqueue(Element* element,
                                  std::unique_ptr<CustomElementReaction> reaction) {
  if (depth_ == 0) depth_ = stack_.PushFrame();
  stack_.EnqueueReaction(element, depth_, std::move(reaction));
}

}  // namespace engine
