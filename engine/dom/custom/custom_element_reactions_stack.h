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
// Every element has at most one reaction queue at a time, kept in the stack's map; an element
// stands in an element queue once per enqueued reaction, and all of its reactions run at its first
// position. Only the thread that made the stack (the main thread, for the process's) may enqueue:
// a debug build traps on any other.

#ifndef ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_REACTIONS_STACK_H_
#define ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_REACTIONS_STACK_H_

#include <stddef.h>

#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Element;

class CustomElementReaction {
 public:
  virtual ~CustomElementReaction() = default;
  virtual void Invoke(Element* element) = 0;
};

// The reactions waiting for one element, run in the order they were enqueued.
class CustomElementReactionQueue {
 public:
  void Add(std::unique_ptr<CustomElementReaction> reaction);
  // Runs each reaction in order (each leaves its slot before it runs, so a reaction added while
  // they run also runs), then empties the queue.
  void InvokeReactions(Element* element);
  bool IsEmpty() const { return reactions_.empty(); }
  void Clear() {
    reactions_.clear();
    index_ = 0;
  }
  size_t size() const { return reactions_.size(); }

 private:
  std::vector<std::unique_ptr<CustomElementReaction>> reactions_;
  size_t index_ = 0;
};

class ElementQueue {
 public:
  void Append(Element* element) { elements_.push_back(element); }
  size_t size() const { return elements_.size(); }
  Element* at(size_t i) const;  // traps past the end
  void Clear() { elements_.clear(); }

 private:
  std::vector<Element*> elements_;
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
  // With no scope open: the backup queue, run by one microtask queued when it was empty.
  void EnqueueOnBackupElementQueue(Element* element,
                                   std::unique_ptr<CustomElementReaction> reaction);
  // Runs the reactions of every element in `queue`, elements appended meanwhile included. The
  // queue itself is left as it is.
  void PopElementQueue(ElementQueue& queue);
  void InvokeBackupQueue();

  // Frames of open scopes; a frame is null until its scope enqueues.
  void PushFrame() { frames_.emplace_back(); }
  std::unique_ptr<ElementQueue>& TopFrame();  // traps with no frame
  // Invokes the top frame's queue, then drops the frame.
  void PopFrameAndInvoke();
  size_t frame_count() const { return frames_.size(); }

  // Drops the element's pending reactions (its constructor failed); the entry stays.
  void ClearReactionQueue(Element* element);
  bool HasReactionQueue(Element* element) const { return reactions_.count(element) != 0; }
  size_t backup_queue_size() const { return backup_ ? backup_->size() : 0; }

 private:
  MicrotaskQueuer queue_microtask_;
  std::unordered_map<Element*, std::shared_ptr<CustomElementReactionQueue>> reactions_;
  std::vector<std::unique_ptr<ElementQueue>> frames_;
  std::unique_ptr<ElementQueue> backup_;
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
  bool pushed_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_REACTIONS_STACK_H_
