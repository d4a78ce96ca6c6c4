// PageProcessThread: a child process's side of its channel to the main process: it sends control
// messages, hands the control messages it receives to the process-wide message observers, and
// ends the process's loop when the parent shuts the process down or goes away.
//
//   runtime_base::PageProcessThread thread(socket, std::move(framer), parent_id,
//                                          base::BindOnce(&EndLoop, &run));
//   thread.Start();                                       // greets the parent
//   thread.AddObserver(&preferences_receiver);           // told of control messages
//   thread.Send(std::make_unique<runtime_base::HostMessage>(runtime_base::kControlRoutingId, t));
//
// One object per child process, made by the main routine on the main thread once the channel is
// accepted (runtime_base/ipc/parent_channel.h) and published through Get() while it lives.
// Observers are asked in the order they were added until one handles a control message; a
// message no one handles is noted in the verbose log. A message routed to a frame goes to the
// frame's observer (runtime_base/ipc/frame_message_observer.h), registered by its routing id;
// one for a frame this process does not have is noted in the verbose log and dropped. The base
// layer's own messages (the shut-down request) are handled here. Everything but Send belongs to the
// main thread; Send may come from any thread.

#ifndef RUNTIME_BASE_IPC_PAGE_PROCESS_THREAD_H_
#define RUNTIME_BASE_IPC_PAGE_PROCESS_THREAD_H_

#include <stdint.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/ipc/channel.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/ipc/message_framer.h"

namespace runtime_base {

class FrameMessageObserver;

class HostMessageObserver {
 public:
  // A control message from the parent; true when this observer handled it.
  virtual bool OnControlMessageReceived(const HostMessage& message) = 0;

 protected:
  virtual ~HostMessageObserver() = default;
};

// The exit code of a child whose parent shut it down, and of one whose parent went away.
inline constexpr int kChildShutDownExitCode = 0;
inline constexpr int kChildOrphanedExitCode = 1;

class PageProcessThread final : public HostMessageSender, private Channel::Listener {
 public:
  // `socket` (owned) is the accepted channel, `framer` what was read from it already; `on_end`
  // runs once, on the main thread, with kChildShutDownExitCode or kChildOrphanedExitCode.
  PageProcessThread(int socket, std::unique_ptr<MessageFramer> framer, int32_t parent_id,
                    base::Callback<void(int)> on_end);
  PageProcessThread(const PageProcessThread&) = delete;
  PageProcessThread& operator=(const PageProcessThread&) = delete;
  ~PageProcessThread() override;

  // The process's thread object, or null.
  static PageProcessThread* Get();

  // Starts reading and sends the greeting with this process's id; false when the host threads do
  // not run.
  bool Start();

  // HostMessageSender: a control message to the parent.
  bool Send(std::unique_ptr<HostMessage> message) override;

  void AddObserver(HostMessageObserver* observer);
  void RemoveObserver(HostMessageObserver* observer);

  // The receiver of the messages routed to `routing_id` (one per id; main thread).
  void AddRoute(int32_t routing_id, FrameMessageObserver* observer);
  void RemoveRoute(int32_t routing_id);

  // A new shared-memory region of `size` zeroed bytes to hand to the parent in a message
  // (runtime_base/ipc/message_codecs.h); invalid when the system refuses. Any thread.
  SharedMemoryRegion AllocateSharedMemory(uint64_t size);

  // Waits on the main thread without running its loop (nothing else of the process runs) until
  // `done` answers true: the messages `handled_now` takes are handled as they come, the others
  // are held and handled in order from tasks posted when the wait ends; `after_each` runs after
  // each round of reading. False when the channel cannot be read here or once it ended (the wait
  // then ends). A wait inside a wait is refused (false at once).
  bool RunNestedWait(std::function<bool(const HostMessage&)> handled_now,
                     std::function<bool()> done, std::function<void()> after_each);
  bool in_nested_wait() const { return static_cast<bool>(handled_now_); }

  int32_t parent_id() const { return parent_id_; }

 private:
  void OnChannelMessage(std::unique_ptr<HostMessage> message) override;
  void OnChannelClosed() override;
  void End(int exit_code);

  base::RefPtr<Channel> channel_;
  const int32_t parent_id_;
  base::Callback<void(int)> on_end_;
  std::vector<HostMessageObserver*> observers_;
  std::map<int32_t, FrameMessageObserver*> routes_;
  // While a nested wait runs: which messages it handles, and the ones it holds.
  std::function<bool(const HostMessage&)> handled_now_;
  std::deque<std::unique_ptr<HostMessage>> held_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_PAGE_PROCESS_THREAD_H_
