// ChildProcessHost: the main process's side of one child process of the application: it starts
// the child (this executable with a process type) joined by a socket pair, talks to it over the
// channel, and tells its observer when the child joins and when it ends.
//
//   runtime_base::ChildProcessHost page(runtime_base::kPageProcessType, &observer);
//   if (!page.Launch()) return;               // logged
//   ...observer.OnChildJoined(&page): the child greeted us
//   page.RequestShutDown();                    // the child ends its loop and exits with 0
//   ...observer.OnChildExited(&page, 0)
//
// The child's command line is the executable, the type switch and the channel switch naming the
// child's end of the socket pair (the only descriptor it inherits beside this process's standard
// streams, which it writes to), then the switches the main
// process's client adds (MainProcessClientInterface::AppendChildSwitches); once the child runs,
// that client adds its message filters (PrepareChildProcess) before the observer hears of the
// launch. The trials this
// process shares travel as the attachment of the first message, or, when there is no shared
// segment, as switches. A child joins when its greeting carries its own process id; the end of
// the child is watched on the I/O thread through its process descriptor. Main thread only; the
// host threads must run from Launch until the host is destroyed. Messages from the child are
// outside input: one routed to a frame the child does not own (GrantFrame) is refused and never
// reaches the observer; a refused request that waits gets an error reply. The first refusal is
// logged with an error line, the later ones are counted and their count logged once the channel
// closes or the host goes (runtime_base/ipc/refusal_log.h).
// Destroying the host closes the channel, so a child still running sees its parent's end and exits.
// Every child's launch and end are also told to the process-wide ChildProcessObservers
// (runtime_base/process/child_process_observer.h), the end once: when it is seen, or when the host
// is destroyed first.

#ifndef RUNTIME_BASE_PROCESS_CHILD_PROCESS_HOST_H_
#define RUNTIME_BASE_PROCESS_CHILD_PROCESS_HOST_H_

#include <stdint.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/process/child_process_start.h"
#include "runtime_base/ipc/channel.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_filter.h"
#include "runtime_base/ipc/refusal_log.h"
#include "runtime_base/process/child_process_observer.h"

namespace runtime_base {

class ChildProcessHost final : public HostMessageSender, private Channel::Listener {
 public:
  class Observer {
   public:
    // The child process runs.
    virtual void OnChildLaunched(ChildProcessHost* host) {}
    // The child greeted this process with its own id.
    virtual void OnChildJoined(ChildProcessHost* host) {}
    // A message from the child other than the base layer's own.
    virtual void OnChildMessage(ChildProcessHost* host, const HostMessage& message) {}
    // The child process has ended with `exit_code` (128 + the signal for a killed one).
    virtual void OnChildExited(ChildProcessHost* host, int exit_code) {}

   protected:
    virtual ~Observer() = default;
  };

  ChildProcessHost(std::string process_type, Observer* observer);
  // A host with a child id taken earlier from ReserveChildId (one host per reserved id).
  ChildProcessHost(std::string process_type, Observer* observer, int32_t reserved_child_id);
  ChildProcessHost(const ChildProcessHost&) = delete;
  ChildProcessHost& operator=(const ChildProcessHost&) = delete;
  ~ChildProcessHost() override;

  // Starts the child; false (logged) when it could not be started.
  base::WeakLink<ChildProcessHost> GetWeakLink() { return weak_links_.GetWeakLink(); }
  bool Launch();
  // HostMessageSender: a message to the child; false before Launch or once the channel closed.
  bool Send(std::unique_ptr<HostMessage> message) override;
  // Asks the child to end.
  bool RequestShutDown();
  // Kills the child through its process descriptor; its end is reported as usual.
  void Terminate();

  // Requests of the types `filter` handles go to it, on the thread it chooses, before the
  // observer sees anything (runtime_base/ipc/message_filter.h). Destroying the host calls each
  // filter's ScheduleDetach before the channel closes.
  void AddMessageFilter(base::RefPtr<MessageFilter> filter);

  // The frames whose routing ids the child may name in its messages.
  void GrantFrame(int32_t routing_id);
  void RevokeFrame(int32_t routing_id);
  bool OwnsFrame(int32_t routing_id) const { return frames_.count(routing_id) != 0; }

  // The host's id among the children of this process (from 1).
  int32_t child_id() const { return child_id_; }
  // A child id no host has yet, for a host made later (any thread).
  static int32_t ReserveChildId();
  int32_t process_id() const { return process_id_; }
  const std::string& process_type() const { return process_type_; }
  bool joined() const { return joined_; }
  bool exited() const { return exited_; }
  int exit_code() const { return exit_code_; }
  // "page process 4242", for log lines.
  std::string Describe() const;

 private:
  class EndWatch;

  void OnChannelMessage(std::unique_ptr<HostMessage> message) override;
  void OnChannelClosed() override;
  void OnProcessEnded(int exit_code);
  ChildProcessData ChildData() const;

  const std::string process_type_;
  Observer* const observer_;
  const int32_t child_id_;
  base::LaunchedProcess process_;
  int32_t process_id_ = 0;
  base::RefPtr<Channel> channel_;
  base::RefPtr<EndWatch> end_watch_;
  std::set<int32_t> frames_;
  RefusalLog frame_refusals_;
  std::vector<base::RefPtr<MessageFilter>> filters_;
  bool joined_ = false;
  bool exited_ = false;
  bool launch_reported_ = false;
  int exit_code_ = 0;
  base::WeakLinkIssuerFor<ChildProcessHost> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_CHILD_PROCESS_HOST_H_
