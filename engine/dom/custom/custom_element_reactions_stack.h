// CustomElementReactionsStack: the element queues of custom element reactions. Operations that
// script can observe open a ReactionsStackScope; reactions enqueued while one is open go
// to its element queue and run when it closes. Reactions enqueued with no scope open go to the
// backup element queue, which runs in one microtask.
//
//   {
//     engine::ReactionsStackScope scope;
//     scope.Enqueue(element, std::make_unique<MyReaction>(...));
//   }  // the reaction runs here
//
// Every element has at most one reaction queue at a time, kept in the stack's map. Inside a scope
// an element stands in that scope's element queue once, however many reactions it gets there (the
// queue remembers the depth it was last put on); it may stand again in an outer scope's queue and,
// once per reaction, in the backup queue. All of its reactions run at its first position, and a
// reaction enqueued while its reactions run joins that run. Only the thread that made the stack
// (the main thread, for the process's) may enqueue: a debug build traps on any other.

#ifndef ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_REACTIONS_STACK_H_
#define ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_REACTIONS_STACK_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class CustomElementDefinition;
class Element;

class CustomElementReaction {
 public:
  // The kinds CreateForKind makes: the upgrade and the two callbacks without arguments of their
  // own (the same numbers as the definition's callback mask).
  static constexpr int32_t kUpgradeKind = 1;
  static constexpr int32_t kConnectedKind = 2;
  static constexpr int32_t kDisconnectedKind = 4;

  // A reaction of `definition` of the given kind; null for any other kind. (custom_element.cc)
  static std::unique_ptr<CustomElementReaction> CreateForKind(CustomElementDefinition* definition,
                                                              int32_t kind);

  virtual ~CustomElementReaction() = default;
  virtual void Invoke(Element* element) = 0;
  // True only for the upgrade reaction.
  virtual bool IsUpgrade() const { return false; }
};

// The reactions waiting for one element, run in the order they were enqueued.
class ElementCallbackList {
 public:
  // Not on any element queue yet.
  static constexpr int32_t kNeverEnqueued = -1;
  // Last put on the backup (microtask) element queue.
  static constexpr int32_t kOnMicrotaskQueue = 0;

  void Add(std::unique_ptr<CustomElementReaction> reaction);
  // Runs each reaction in order (each leaves its slot before it runs, so a reaction added while
  // they run also runs), then empties the queue.
  void InvokeAll(Element* element);
  bool IsEmpty() const { return reactions_.empty(); }
  void Clear() {
    reactions_.clear();
    index_ = 0;
  }
  size_t size() const { return reactions_.size(); }
  int32_t enqueued_depth() const { return enqueued_depth_; }
  void set_enqueued_depth(int32_t depth) { enqueued_depth_ = depth; }
  bool being_invoked() const { return being_invoked_; }

 private:
  std::vector<std::unique_ptr<CustomElementReaction>> reactions_;
  size_t index_ = 0;
  // The reactions depth at which the element was last put on an element queue.
  int32_t enqueued_depth_ = kNeverEnqueued;
  bool being_invoked_ = false;
};

// The same queue under the name the stack's other users know it by.
using CustomElementReactionQueue = ElementCallbackList;

class ElementQueue {
 public:
  void Append(Element* element) { elements_.push_back(element); }
  size_t size() const { return elements_.size(); }
  Element* at(size_t i) const;  // traps past the end
  void Clear() { elements_.clear(); }

 private:
  std::vector<Element*> elements_;
};

class CustomElementReactionsStack;

// The backup element queue: the elements that got reactions while no scope was open, drained by
// one microtask of the current script instance. Each element's reactions run in a frame of their
// own on the stack, and elements put on that frame meanwhile run before the frame closes.
class CustomElementBackupQueue {
 public:
  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kDraining = 2;

  // The backup queue of the process's stack.
  static CustomElementBackupQueue& Get();

  explicit CustomElementBackupQueue(CustomElementReactionsStack* stack) : stack_(stack) {}
  CustomElementBackupQueue(const CustomElementBackupQueue&) = delete;
  CustomElementBackupQueue& operator=(const CustomElementBackupQueue&) = delete;

  void Append(Element* element) { elements_.Append(element); }
  // Queues the drain microtask unless one is queued already (or the drain is running: it takes
  // the elements appended meanwhile itself).
  void ScheduleDrain();
  // The microtask's work: every element's reactions, in the order the elements were appended,
  // then the queue is emptied.
  void Drain();

  bool drain_queued() const { return drain_queued_; }
  int32_t state() const { return state_; }
  size_t size() const { return elements_.size(); }
  ElementQueue& elements() { return elements_; }

 private:
  CustomElementReactionsStack* stack_;
  // Set while a drain microtask is queued.
  bool drain_queued_ = false;
  int32_t state_ = kIdle;
  ElementQueue elements_;
};

class CustomElementReactionsStack {
 public:
  // Queues `task` as a microtask of the current script instance.
  using MicrotaskQueuer = std::function<void(std::function<void()> task)>;

  // The process's stack; its backup queue runs as a microtask of the current script instance.
  static CustomElementReactionsStack& Instance();

  explicit CustomElementReactionsStack(MicrotaskQueuer queue_microtask);
  CustomElementReactionsStack(const CustomElementReactionsStack&) = delete;
  CustomElementReactionsStack& operator=(const CustomElementReactionsStack&) = delete;

  // Replaces how the backup queue's microtask is queued (tests put back the old one); answers the
  // old queuer.
  MicrotaskQueuer SwapMicrotaskQueuer(MicrotaskQueuer queue_microtask) {
    std::swap(queue_microtask_, queue_microtask);
    return queue_microtask;
  }

  // Appends `element` to the queue in `slot` (made when null) and `reaction` to its reactions.
  void Enqueue(std::unique_ptr<ElementQueue>& slot, Element* element,
               std::unique_ptr<CustomElementReaction> reaction);
  // The element's reaction queue, made empty (never enqueued) on first request.
  ElementCallbackList& ElementReactionQueueFor(Element* element);
  // Puts the element on the appropriate element queue and answers its reaction queue. `depth` is
  // the reactions depth of the enqueueing scope (its frame's place on the stack, counted from 1),
  // 0 with no scope open. Nothing is put anywhere while the element's reactions run (the new
  // reaction joins that run); with a scope, the element goes on its frame's queue unless it was
  // put there at this depth already; otherwise on the backup queue (the caller adds the reaction,
  // then schedules the drain).
  ElementCallbackList& EnqueueElementForReactions(Element* element, int32_t depth);
  // EnqueueElementForReactions, then `reaction` joins the element's reactions; an element put on
  // the backup queue has its drain scheduled after that.
  void EnqueueReaction(Element* element, int32_t depth,
                       std::unique_ptr<CustomElementReaction> reaction);
  // Queues the backup queue's drain microtask unless one is queued already.
  void ScheduleDrain() { backup_.ScheduleDrain(); }
  // The drain: every element's reactions on the backup queue, then the queue is emptied.
  void InvokeBackupQueue() { backup_.Drain(); }
  bool drain_queued() const { return backup_.drain_queued(); }
  // While the drain runs.
  bool draining() const { return backup_.state() == CustomElementBackupQueue::kDraining; }
  CustomElementBackupQueue& backup_queue() { return backup_; }
  // Queues `task` the way this stack queues its microtasks.
  void QueueMicrotask(std::function<void()> task) { queue_microtask_(std::move(task)); }
  // With no scope open: the backup queue, run by one microtask queued when it was empty.
  void EnqueueOnBackupElementQueue(Element* element,
                                   std::unique_ptr<CustomElementReaction> reaction);
  // Runs the reactions of every element in `queue`, elements appended meanwhile included. The
  // queue itself is left as it is.
  void PopElementQueue(ElementQueue& queue) { InvokeCustomElementReactions(queue); }
  void InvokeCustomElementReactions(ElementQueue& queue);
  // Runs `element`'s pending reactions and drops its reaction queue.
  void InvokeReactionsOf(Element* element);

  // Frames of open scopes; a frame is null until its scope enqueues. Answers the new frame's
  // reactions depth.
  int32_t PushFrame() {
    frames_.emplace_back();
    return static_cast<int32_t>(frames_.size());
  }
  std::unique_ptr<ElementQueue>& TopFrame();  // traps with no frame
  // Takes the top frame off the stack, then invokes its queue (what its reactions enqueue goes to
  // the scopes still open).
  void PopFrameAndInvoke();
  size_t frame_count() const { return frames_.size(); }

  // Drops the element's pending reactions (its constructor failed); the entry stays.
  void ClearReactionQueue(Element* element);
  bool HasReactionQueue(Element* element) const { return reactions_.count(element) != 0; }
  size_t backup_queue_size() const { return backup_.size(); }
  // The backup element queue's elements.
  ElementQueue& MicrotaskElementQueue() { return backup_.elements(); }

 private:
  using ElementReactionQueueMap =
      std::unordered_map<Element*, std::shared_ptr<ElementCallbackList>>;
  using ElementQueueStack = std::vector<std::unique_ptr<ElementQueue>>;

  void CheckThread() const;

  MicrotaskQueuer queue_microtask_;
  ElementReactionQueueMap reactions_;
  ElementQueueStack frames_;
  CustomElementBackupQueue backup_{this};
  // The thread the stack belongs to.
  std::thread::id owner_thread_ = std::this_thread::get_id();
};

// A script-visible operation that may cause custom element reactions: the first enqueue pushes a
// frame, and closing the scope runs its reactions and drops the frame.
class ReactionsStackScope {
 public:
  explicit ReactionsStackScope(
      CustomElementReactionsStack& stack = CustomElementReactionsStack::Instance());
  ~ReactionsStackScope();

  // The innermost open scope, or null.
  static ReactionsStackScope* Current();
  ReactionsStackScope(const ReactionsStackScope&) = delete;
  ReactionsStackScope& operator=(const ReactionsStackScope&) = delete;

  void Enqueue(Element* element, std::unique_ptr<CustomElementReaction> reaction);

 private:
  CustomElementReactionsStack& stack_;
  ReactionsStackScope* outer_;
  // The reactions depth of this scope's frame; 0 until the first enqueue pushes it.
  int32_t depth_ = 0;
};

}  // namespace engine

#endif  // ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_REACTIONS_STACK_H_
