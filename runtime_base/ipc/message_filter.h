// MessageFilter: a main-side receiver of a page process's requests that answers them on a host
// thread of its choosing, away from the listener of the channel.
//
//   class ClipboardMessageFilter final : public runtime_base::MessageFilter { ... };
//   page_host.AddMessageFilter(base::MakeRefCounted<ClipboardMessageFilter>());
//
// For each message whose type the filter handles, the transport posts the message to the thread
// ChooseThread names and calls OnMessageReceived there with a reply channel that sends back over
// the message's channel (any thread). A request that waits and got no reply when the filter
// returns is answered with an error reply, so its sender never waits for nothing (a reply sent
// after that is dropped by the sender's side), unless the filter replies to its requests itself
// (RepliesItself), later if need be. Filters are shared by counted references between
// their owner and the posted tasks; what they keep of their own must be safe on every thread they
// choose. When its owner lets a filter go (the page child is destroyed), the owner calls
// ScheduleDetach once, on its own thread: a filter that hears other services arranges there to
// stop, while tasks already posted may still run it.

#ifndef RUNTIME_BASE_IPC_MESSAGE_FILTER_H_
#define RUNTIME_BASE_IPC_MESSAGE_FILTER_H_

#include <stdint.h>

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/ipc/channel.h"
#include "runtime_base/ipc/host_message.h"

namespace runtime_base {

class MessageFilter : public base::RefCountedObject {
 public:
  virtual bool HandlesType(uint32_t type) const = 0;
  // A host thread id (runtime_base/threads/host_threads.h).
  virtual int32_t ChooseThread(const HostMessage& message) const = 0;
  // The handler's result code (0 for success).
  virtual int32_t OnMessageReceived(const HostMessage& message,
                                    HostMessageSender* reply_channel) = 0;
  // True for a filter that answers every waiting request it handles itself, possibly later from
  // another task and through a sender of its own: the transport then sends no error reply when
  // OnMessageReceived returns before the answer.
  virtual bool RepliesItself() const { return false; }
  // The owner no longer routes messages here and its sender is going; the default does nothing.
  virtual void ScheduleDetach() {}
};

// Runs `message` through `filter` on its chosen thread, replies going back over `channel`.
// False when that thread does not run (a request that waits is then answered with an error
// reply at once).
bool PostToMessageFilter(base::RefPtr<MessageFilter> filter, std::unique_ptr<HostMessage> message,
                         base::RefPtr<Channel> channel);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_MESSAGE_FILTER_H_
