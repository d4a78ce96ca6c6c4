/*
 * Starts a child process from this executable, talks to it over a Unix socket pair and reports its
 * end. Launch makes the socket pair, starts the child, opens the channel, sets up the end watch
 * and sends the greeting. Incoming messages are then checked and go to a filter or to the
 * observer. The end of the process arrives separately from the closing of the channel: the watch
 * sees it on the I/O thread and posts it to the main thread.
 */
#include "runtime_base/process/child_process_host.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/files/path_keys.h"
#include "base/process/logging.h"
#include "base/trials/feature_switchboard.h"
#include "base/trials/trial_registry.h"
#include "runtime_base/ipc/control_messages.h"
#include "runtime_base/process/child_process_observer.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/threads/descriptor_watch_pump.h"
#include "runtime_base/threads/host_threads.h"
#include "win/last_error.h"

namespace runtime_base {

namespace {

// Ids begin at 1 and are not reused within the process; the atomic step keeps them distinct even
// when two threads reserve at once.
std::atomic<int32_t> g_next_child_id{1};

}  // namespace

// Watches the child's process descriptor on the I/O thread and reports the end to the host on
// the main thread. It keeps itself alive while it is watched.
class ChildProcessHost::EndWatch final : public base::RefCountedObject, private DescriptorWatcher {
 public:
  EndWatch(base::LaunchedProcess process, base::WeakLink<ChildProcessHost> host)
      : process_(std::move(process)), host_(std::move(host)) {}

  // True means only that the task was posted; a watch that then fails on the I/O thread is logged
  // there. The task holds a reference, so the object lives until it has run.
  bool Start() {
    return PostTaskToThread(kHostThreadIo, KILN_FROM_HERE,
                            base::BindOnce(&EndWatch::StartOnIo, base::RefPtr<EndWatch>(this)));
  }
  void Cancel() {
    PostTaskToThread(kHostThreadIo, KILN_FROM_HERE,
                     base::BindOnce(&EndWatch::StopOnIo, base::RefPtr<EndWatch>(this)));
  }

 private:
  ~EndWatch() override = default;

  void StartOnIo() {
    DescriptorWatchPump* pump = DescriptorWatchPump::Current();
    // On failure self_ stays null, so the object goes away with its last outside reference and a
    // later Cancel does nothing.
    if (pump == nullptr ||
        !pump->Watch(static_cast<int>(process_.SystemHandle()), kWatchReadable, this)) {
      KILN_LOG(base::kLogError) << "the end of child process " << process_.Id()
                                << " cannot be watched";
      return;
    }
    // Taken only once the pump holds a plain pointer to this object. From here self_ is what keeps
    // that pointer good, and it is touched on the I/O thread only.
    self_ = base::RefPtr<EndWatch>(this);
  }

  void StopOnIo() {
    // Cancel may come after the end was reported or after a watch that never started; both leave
    // self_ null.
    if (!self_) return;
    DescriptorWatchPump::Current()->Unwatch(static_cast<int>(process_.SystemHandle()));
    // Moved to a local so that the last reference goes when the function returns, not while the
    // member is still being changed.
    base::RefPtr<EndWatch> self = std::move(self_);
  }

  // The I/O thread ends while the child runs: no end will be reported, and the watch lets go.
  void OnWatchPumpGone(int /*descriptor*/) override {
    base::RefPtr<EndWatch> self = std::move(self_);
  }

  void OnDescriptorReady(int /*descriptor*/, uint32_t /*events*/) override {
    int exit_code = 0;
    // A poll: the descriptor reported the end.
    if (!process_.AwaitExitWithin(base::Duration::FromMilliseconds(-1), &exit_code)) return;
    // The watch holds the host by a weak link because the host may be destroyed before this task
    // runs on the main thread.
    PostTaskToThread(kHostThreadMain, KILN_FROM_HERE,
                     base::BindOnce(&ChildProcessHost::OnProcessEnded, host_, exit_code));
    // Must stay last: it can drop the last reference and with it this object.
    StopOnIo();
  }

  base::LaunchedProcess process_;
  base::WeakLink<ChildProcessHost> host_;
  base::RefPtr<EndWatch> self_;
};

ChildProcessHost::ChildProcessHost(std::string process_type, Observer* observer)
    : process_type_(std::move(process_type)), observer_(observer), child_id_(ReserveChildId()) {}

// Takes the id as given and leaves the counter alone; an id from ReserveChildId keeps it distinct
// from those of other hosts.
ChildProcessHost::ChildProcessHost(std::string process_type, Observer* observer,
                                   int32_t reserved_child_id)
    : process_type_(std::move(process_type)), observer_(observer), child_id_(reserved_child_id) {}

int32_t ChildProcessHost::ReserveChildId() { return g_next_child_id.fetch_add(1); }

// Detaches the filters, closes the channel and cancels the watch before the observers are told, so
// they hear of the end when the host has already let go of the child.
ChildProcessHost::~ChildProcessHost() {
  frame_refusals_.Flush(Describe());
  for (const base::RefPtr<MessageFilter>& filter : filters_) filter->ScheduleDetach();
  if (channel_) channel_->Close();
  if (end_watch_) end_watch_->Cancel();
  // The child ends on its own once it sees the channel close; nothing will report that end.
  if (launch_reported_ && !exited_) NotifyChildProcessExited(ChildData());
  // Sent even for a host that was never launched, whereas an exit is reported only after a launch.
  NotifyChildProcessHostDestroyed(ChildData());
}

ChildProcessData ChildProcessHost::ChildData() const {
  return ChildProcessData{child_id_, ProcessKindOfType(process_type_), process_id_};
}

std::string ChildProcessHost::Describe() const {
  return process_type_ + " process " + std::to_string(process_id_);
}

// Answers false without reporting a launch if any step fails. The launch is reported only at the
// end, when the channel and the watch have been started and the greeting has been handed to the
// channel.
bool ChildProcessHost::Launch() {
  base::FilePath program;
  if (!base::GetPathForKey(base::kPathExecutableFile, &program)) {
    KILN_LOG(base::kLogError) << "the " << process_type_
                              << " process cannot start: the executable is not known";
    return false;
  }
  int pair[2];
  // Close-on-exec on both ends keeps them out of other programs this process starts; the child
  // gets its end through the list of inherited handles.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    KILN_PLOG(base::kLogError) << "the " << process_type_ << " process cannot start: socketpair";
    return false;
  }
  const int own_end = pair[0];
  const int child_end = pair[1];
  base::CommandLine line(program);
  line.AddSwitchAscii(kProcessTypeSwitch, process_type_);
  // The child finds its end of the channel by this number, so the descriptor has to keep it across
  // the start.
  line.AddSwitchAscii(kChannelSwitch, std::to_string(child_end));
  if (MainProcessClientInterface* client = GetMainProcessClient()) {
    client->AppendChildSwitches(&line, child_id_);
  }
  // The shared trials go with the greeting; without a segment, on the command line.
  std::vector<int> segment;
  base::TrialRegistry::InheritableHandles(&segment);
  if (segment.empty()) {
    base::AppendTrialStateSwitches(base::kEnableFeaturesSwitch, base::kDisableFeaturesSwitch,
                                   &line);
  }
  std::vector<win::HANDLE> inherited = {child_end};
  base::ProcessStartOptions options;
  options.handles_to_inherit = &inherited;
  // The child writes to this process's standard streams, so its own text (a fatal error's
  // message among it) reaches the terminal, even once the embedded runtime has marked them
  // close-on-exec here.
  options.standard_input = 0;
  options.standard_output = 1;
  options.standard_error = 2;
  process_ = base::StartChildProcessFromCommandLine(line, options);
  // Read before the close below, which could overwrite the error of the failed start.
  const win::DWORD start_error = win::GetLastError();
  // The child has its own copy by now. If this one stayed open, the channel would not see the
  // stream end when the child goes away.
  close(child_end);
  if (!process_.IsValid()) {
    KILN_LOG(base::kLogError) << "the " << process_type_ << " process cannot start (system error "
                              << start_error << ")";
    close(own_end);
    return false;
  }
  // Set before the channel is made, because Describe puts the id in the channel's name and the
  // child's greeting is checked against it.
  process_id_ = process_.Id();
  channel_ = Channel::Create(own_end, this, GetHostThreadRunner(kHostThreadMain), Describe());
  // The watch gets a duplicate of the process handle, so it can outlive this host while process_
  // stays here for Terminate.
  end_watch_ = base::MakeRefCounted<EndWatch>(process_.Duplicate(), weak_links_.GetWeakLink());
  if (!channel_->Start() || !end_watch_->Start()) {
    KILN_LOG(base::kLogError) << Describe() << " cannot be reached: the I/O thread does not run";
    // The child already runs but could not be served. launch_reported_ is still false, so neither
    // a launch nor an exit is announced for it.
    Terminate();
    return false;
  }
  std::unique_ptr<HostMessage> hello = MakeHelloMessage(static_cast<int32_t>(getpid()));
  // The message carries a duplicate, which leaves the registry's own handle in place. The 3 is the
  // lowest number allowed, clear of the standard streams 0 to 2.
  if (!segment.empty()) hello->AddAttachment(fcntl(segment[0], F_DUPFD_CLOEXEC, 3));
  channel_->Send(std::move(hello));
  KILN_LOG(base::kLogInfo) << Describe() << " launched";
  if (MainProcessClientInterface* client = GetMainProcessClient()) {
    client->PrepareChildProcess(this);
  }
  // From here the exit is announced once: by OnProcessEnded, or by the destructor if the host goes
  // first.
  launch_reported_ = true;
  NotifyChildProcessLaunched(ChildData());
  if (observer_ != nullptr) observer_->OnChildLaunched(this);
  return true;
}

bool ChildProcessHost::Send(std::unique_ptr<HostMessage> message) {
  // Before a launch, or after one that failed early, there is no channel; the message is dropped
  // and the answer is false.
  return channel_ && channel_->Send(std::move(message));
}

bool ChildProcessHost::RequestShutDown() { return Send(MakeShutDownMessage()); }

void ChildProcessHost::Terminate() {
  // Once the end is recorded the process id may belong to another process, so nothing is sent to
  // it. The call does not wait; the end comes back through the watch.
  if (process_.IsValid() && !exited_) process_.Terminate(1, /*wait=*/false);
}

void ChildProcessHost::OnChannelMessage(std::unique_ptr<HostMessage> message) {
  if (message->type() == kHelloMessageType) {
    int32_t sender = 0;
    // A child may greet once, and only with the id it was started under: one launched as process
    // 4321 has to send 4321. A second, unreadable or foreign greeting closes the channel.
    if (joined_ || !ReadHelloMessage(*message, &sender) || sender != process_id_) {
      KILN_LOG(base::kLogError) << Describe() << " sent a greeting that is not its own; "
                                << "the channel is closed";
      channel_->Close();
      return;
    }
    joined_ = true;
    KILN_LOG(base::kLogInfo) << Describe() << " joined";
    if (observer_ != nullptr) observer_->OnChildJoined(this);
    return;
  }
  // Other messages of the base layer's control class are dropped here, so neither filters nor the
  // observer see them.
  if (message->message_class() == kBaseControlClass) return;
  // Checked before the filters, so no filter gets a message for a frame the child was not granted.
  // Messages with the control routing id belong to no frame and pass.
  if (message->routing_id() != kControlRoutingId && !OwnsFrame(message->routing_id())) {
    if (frame_refusals_.Note()) {
      KILN_LOG(base::kLogError) << Describe() << " sent message type 0x" << std::hex
                                << message->type() << std::dec << " for frame "
                                << message->routing_id()
                                << ", which it does not own; refused (later ones are counted)";
    }
    // The sender of a synchronous message waits for its answer, so a refusal has to be sent back;
    // a reply has nobody waiting and gets none.
    if (message->is_sync() && !message->is_reply()) Send(MakeErrorReply(*message));
    return;
  }
  // The first filter that handles the type takes the message, in the order they were added. The
  // message is moved away, so the observer does not see it as well.
  for (const base::RefPtr<MessageFilter>& filter : filters_) {
    if (filter->HandlesType(message->type())) {
      PostToMessageFilter(filter, std::move(message), channel_);
      return;
    }
  }
  if (observer_ != nullptr) observer_->OnChildMessage(this, *message);
}

void ChildProcessHost::AddMessageFilter(base::RefPtr<MessageFilter> filter) {
  filters_.push_back(std::move(filter));
}

void ChildProcessHost::GrantFrame(int32_t routing_id) { frames_.insert(routing_id); }

// One revocation undoes any number of grants of the same frame.
void ChildProcessHost::RevokeFrame(int32_t routing_id) { frames_.erase(routing_id); }

// A closed channel does not mean an ended process: exited_ stays as it is and the observer is not
// told until the watch reports the end.
void ChildProcessHost::OnChannelClosed() {
  KILN_VLOG(1) << "the channel to " << Describe() << " is closed";
  frame_refusals_.Flush(Describe());
}

void ChildProcessHost::OnProcessEnded(int exit_code) {
  // Set before anyone is told, so a Terminate from one of the callbacks does nothing and the
  // destructor does not announce the exit again.
  exited_ = true;
  exit_code_ = exit_code;
  KILN_LOG(base::kLogInfo) << Describe() << " ended with exit code " << exit_code;
  if (launch_reported_) NotifyChildProcessExited(ChildData());
  if (observer_ != nullptr) observer_->OnChildExited(this, exit_code);
}

}  // namespace runtime_base
