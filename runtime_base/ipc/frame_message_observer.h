// FrameMessageObserver: the base of the page-side objects that belong to one frame: they receive
// the messages routed to the frame and send messages routed from it.
//
//   class FramePrinter final : public runtime_base::FrameMessageObserver {
//    public:
//     explicit FramePrinter(int32_t routing_id) : FrameMessageObserver(routing_id) {}
//     bool OnMessageReceived(const runtime_base::HostMessage& message) override;  // dispatch
//   };
//   printer.Send(std::make_unique<app::PageCountMessage>(printer.routing_id(), cookie, 3));
//
// An observer registers itself with the process's PageProcessThread for its routing id while it
// lives (there must be one: page processes only). Send takes messages whose routing id is the
// frame's own and refuses (drops, logged) any other. Main thread, as PageProcessThread; Send
// follows HostMessageSender (a request that waits blocks until its reply or the channel's end).

#ifndef RUNTIME_BASE_IPC_FRAME_MESSAGE_OBSERVER_H_
#define RUNTIME_BASE_IPC_FRAME_MESSAGE_OBSERVER_H_

#include <stdint.h>

#include <memory>

#include "runtime_base/ipc/host_message.h"

namespace runtime_base {

class FrameMessageObserver : public HostMessageSender {
 public:
  explicit FrameMessageObserver(int32_t routing_id);
  FrameMessageObserver(const FrameMessageObserver&) = delete;
  FrameMessageObserver& operator=(const FrameMessageObserver&) = delete;
  ~FrameMessageObserver() override;

  // A message routed to this frame; true when it was handled.
  virtual bool OnMessageReceived(const HostMessage& message) = 0;

  bool Send(std::unique_ptr<HostMessage> message) override;

  int32_t routing_id() const { return routing_id_; }

 private:
  const int32_t routing_id_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_FRAME_MESSAGE_OBSERVER_H_
