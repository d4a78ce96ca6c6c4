/*
 * Ties an object's lifetime to a route on the process's PageProcessThread and sends that object's
 * messages through the same thread, refusing those addressed to another frame.
 */
#include "runtime_base/ipc/frame_message_observer.h"

#include "base/check/check.h"
#include "base/process/logging.h"
#include "runtime_base/ipc/page_process_thread.h"

namespace runtime_base {

FrameMessageObserver::FrameMessageObserver(int32_t routing_id) : routing_id_(routing_id) {
  PageProcessThread* thread = PageProcessThread::Get();
  KILN_CHECK(thread != nullptr, "frame observers live in page processes");
  thread->AddRoute(routing_id_, this);
}

FrameMessageObserver::~FrameMessageObserver() {
  // The thread object may already be gone here, so the route is removed only while it exists.
  if (PageProcessThread* thread = PageProcessThread::Get()) thread->RemoveRoute(routing_id_);
}

bool FrameMessageObserver::Send(std::unique_ptr<HostMessage> message) {
  if (message->routing_id() != routing_id_) {
    KILN_LOG(base::kLogError) << "frame " << routing_id_ << " does not send a message routed to "
                              << message->routing_id();
    // The refused message is destroyed on return, with its attachments.
    return false;
  }
  PageProcessThread* thread = PageProcessThread::Get();
  return thread != nullptr && thread->Send(std::move(message));
}

}  // namespace runtime_base
