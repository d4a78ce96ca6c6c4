// ReplyTarget: a sender of host messages that others may answer later and watch for its end: the
// page's contents object is one (it sent a message that waits for an answer, and the answer goes
// back through it).
//
//   class PageContents : public runtime_base::ReplyTarget { ... bool Send(...) override; };
//   target->AddReplyTargetObserver(event);       // event->OnReplyTargetDestroyed() at its end
//   target->Send(std::move(reply));
//   target->RemoveReplyTargetObserver(event);
//
// Observers are told once, when the target is destroyed, and must not touch the target from then
// on; an observer that goes first removes itself. The target owns none of them. Main thread only:
// targets, their observers and the sends live there.

#ifndef RUNTIME_BASE_IPC_REPLY_TARGET_H_
#define RUNTIME_BASE_IPC_REPLY_TARGET_H_

#include <stddef.h>

#include <vector>

#include "runtime_base/ipc/host_message.h"

namespace runtime_base {

class ReplyTargetObserver {
 public:
  // The observed target is being destroyed; the observer is already removed.
  virtual void OnReplyTargetDestroyed() = 0;

 protected:
  virtual ~ReplyTargetObserver() = default;
};

class ReplyTarget : public HostMessageSender {
 public:
  ReplyTarget(const ReplyTarget&) = delete;
  ReplyTarget& operator=(const ReplyTarget&) = delete;

  // Adds `observer` unless it is already there.
  void AddReplyTargetObserver(ReplyTargetObserver* observer);
  // Removes `observer`; one that is not there is ignored.
  void RemoveReplyTargetObserver(ReplyTargetObserver* observer);
  size_t reply_target_observer_count() const { return observers_.size(); }

 protected:
  ReplyTarget() = default;
  // Tells every observer, in the order they were added.
  ~ReplyTarget() override;

 private:
  std::vector<ReplyTargetObserver*> observers_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_REPLY_TARGET_H_
