/*
 * Connects a page process to its parent over one channel and sorts what arrives on the main
 * thread. Shutdown and base-layer messages are dealt with first; the rest go to the frame
 * registered under their routing id, or to the control observers in turn until one takes them. A
 * nested wait can narrow this for a while: messages its predicate refuses are queued and posted
 * back to the main thread when it ends. A shutdown message and the loss of the channel both end in
 * the same callback, with different exit codes.
 */
#include "runtime_base/ipc/page_process_thread.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/process/logging.h"
#include "runtime_base/ipc/control_messages.h"
#include "runtime_base/ipc/frame_message_observer.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {

namespace {
PageProcessThread* g_thread = nullptr;
}  // namespace

PageProcessThread::PageProcessThread(int socket, std::unique_ptr<MessageFramer> framer,
                                     int32_t parent_id, base::Callback<void(int)> on_end)
    : channel_(Channel::Create(socket, this, GetHostThreadRunner(kHostThreadMain),
                               "parent process " + std::to_string(parent_id), std::move(framer),
                               // The main thread handles what comes: it reads the socket itself.
                               Channel::ReadingThread::kListener)),
      parent_id_(parent_id),
      on_end_(std::move(on_end)) {
  KILN_CHECK(g_thread == nullptr, "one page process thread per process");
  g_thread = this;
}

PageProcessThread::~PageProcessThread() {
  // The channel was given this object as its listener, so it is closed before the object goes.
  // Clearing the pointer next makes tasks left over from a nested wait find no thread and drop
  // their messages.
  channel_->Close();
  g_thread = nullptr;
}

PageProcessThread* PageProcessThread::Get() { return g_thread; }

bool PageProcessThread::Start() {
  if (!channel_->Start()) return false;
  return channel_->Send(MakeHelloMessage(static_cast<int32_t>(getpid())));
}

bool PageProcessThread::Send(std::unique_ptr<HostMessage> message) {
  return channel_->Send(std::move(message));
}

void PageProcessThread::AddObserver(HostMessageObserver* observer) {
  observers_.push_back(observer);
}

void PageProcessThread::RemoveObserver(HostMessageObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// The observer is kept as a bare pointer, so it must call RemoveRoute before it is destroyed.
// Messages for an id without a route are logged and dropped.
void PageProcessThread::AddRoute(int32_t routing_id, FrameMessageObserver* observer) {
  KILN_CHECK(routing_id != kControlRoutingId, "the control routing id names no frame");
  KILN_CHECK(routes_.emplace(routing_id, observer).second, "one observer per frame");
}

void PageProcessThread::RemoveRoute(int32_t routing_id) { routes_.erase(routing_id); }

SharedMemoryRegion PageProcessThread::AllocateSharedMemory(uint64_t size) {
  return SharedMemoryRegion::Create(size);
}

// Delivers messages from inside the caller's stack until done() holds or the channel reports its
// end. If done() already holds, nothing is read and the result is true. False means the wait was
// refused (one is already running, or there is no predicate) or the channel ended.
bool PageProcessThread::RunNestedWait(std::function<bool(const HostMessage&)> handled_now,
                                      std::function<bool()> done,
                                      std::function<void()> after_each) {
  if (handled_now_ || !handled_now) return false;
  handled_now_ = std::move(handled_now);
  bool open = true;
  // The wait looks at `done` now and then even when nothing comes, so that a quit from outside
  // the messages (a task of this thread cannot run meanwhile, but a message may) is seen.
  constexpr int kLookAgainMs = 50;
  while (open && !done()) {
    open = channel_->DeliverHere(kLookAgainMs);
    if (after_each) after_each();
  }
  // Cleared before the held messages go back, since OnChannelMessage would otherwise queue them
  // again. Posting them, in arrival order, lets the caller's stack unwind before they are handled.
  handled_now_ = nullptr;
  std::deque<std::unique_ptr<HostMessage>> held = std::move(held_);
  held_.clear();
  base::RefPtr<base::TaskRunner> main = GetHostThreadRunner(kHostThreadMain);
  for (std::unique_ptr<HostMessage>& message : held) {
    if (main == nullptr) break;
    main->PostTask(KILN_FROM_HERE, base::BindOnce(
                                       [](std::unique_ptr<HostMessage> later) {
                                         // The thread object may be gone by the time the task runs.
                                         if (PageProcessThread* thread = Get()) {
                                           thread->OnChannelMessage(std::move(later));
                                         }
                                       },
                                       std::move(message)));
  }
  return open;
}

void PageProcessThread::OnChannelMessage(std::unique_ptr<HostMessage> message) {
  // This test comes before all others, so during a nested wait even a shutdown message is held
  // unless the predicate accepts it.
  if (handled_now_ && !handled_now_(*message)) {
    held_.push_back(std::move(message));
    return;
  }
  if (message->type() == kShutDownMessageType) {
    KILN_LOG(base::kLogInfo) << "the parent process shuts this process down";
    End(kChildShutDownExitCode);
    return;
  }
  if (message->message_class() == kBaseControlClass) {
    KILN_VLOG(1) << "base-layer message " << message->number() << " ignored";
    return;
  }
  if (message->routing_id() != kControlRoutingId) {
    auto route = routes_.find(message->routing_id());
    if (route == routes_.end()) {
      KILN_VLOG(1) << "no frame " << message->routing_id() << " for message type 0x" << std::hex
                   << message->type();
      return;
    }
    // A routed message belongs to its frame alone: when the frame declines it, the control
    // observers are not asked.
    if (!route->second->OnMessageReceived(*message)) {
      KILN_VLOG(1) << "frame " << message->routing_id() << " does not handle message type 0x"
                   << std::hex << message->type();
    }
    return;
  }
  // A copy of the list: an observer may remove itself while it is told.
  const std::vector<HostMessageObserver*> observers = observers_;
  for (HostMessageObserver* observer : observers) {
    if (observer->OnControlMessageReceived(*message)) return;
  }
  KILN_VLOG(1) << "no observer handles message type 0x" << std::hex << message->type();
}

void PageProcessThread::OnChannelClosed() {
  KILN_LOG(base::kLogError) << "the parent process " << parent_id_ << " went away";
  End(kChildOrphanedExitCode);
}

void PageProcessThread::End(int exit_code) {
  if (on_end_) on_end_.RunOnce(exit_code);
}

}  // namespace runtime_base
