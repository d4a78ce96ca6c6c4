// The child processes' part of the application main routine: accept the channel, end with the
// parent, load the shared trials, make the client, greet the parent and run until the parent
// shuts the process down or goes away.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/callback/bind.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/tasks/task_loop.h"
#include "base/trials/feature_switchboard.h"
#include "base/trials/trial_registry.h"
#include "runtime_base/heap/process_memory_bound.h"
#include "runtime_base/ipc/channel.h"
#include "runtime_base/ipc/control_messages.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/ipc/parent_channel.h"
#include "runtime_base/process/internal/process_runners.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base::internal {

namespace {

// How long a child waits for its parent's greeting.
constexpr base::Duration kGreetingTimeout = base::Duration::FromSeconds(10);

int Refuse(const std::string& type, const std::string& why) {
  fprintf(stderr, "kiln: the %s process cannot start: %s\n", type.c_str(), why.c_str());
  return kStartFailedExitCode;
}

// Whether the process `pid` has ended (gone, or ended and not yet waited for).
bool ProcessHasEnded(int32_t pid) {
  if (kill(pid, 0) != 0) return errno == ESRCH;
  char path[64];
  snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
  FILE* file = fopen(path, "r");
  if (file == nullptr) return false;
  char state = 0;
  const bool read = fscanf(file, "%*d (%*[^)]) %c", &state) == 1;
  fclose(file);
  return read && (state == 'Z' || state == 'X');
}

// Whether the process `pid` ends within a short while. A parent in the middle of ending hands its
// children to another process before the kernel marks it ended, so for that while this process
// sees a parent that is not the channel's peer while the peer still runs.
bool ProcessEndsSoon(int32_t pid) {
  constexpr int kChecks = 400;  // 5 ms apart: two seconds at most
  for (int check = 0; check < kChecks; ++check) {
    if (ProcessHasEnded(pid)) return true;
    usleep(5000);
  }
  return false;
}

// Whether the other end of the stream socket `channel` has closed.
bool PeerClosed(int channel) {
  pollfd entry = {channel, POLLIN | POLLRDHUP, 0};
  if (poll(&entry, 1, 0) != 1) return false;
  return (entry.revents & (POLLHUP | POLLRDHUP)) != 0;
}

// Bounds this page process's memory as its switch asks (process_types.h).
void SetPageMemoryBound(const base::CommandLine& line) {
  uint64_t limit_mib = 0;
  const std::string value = line.SwitchValueNarrow(kPageMemoryLimitSwitch);
  if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
      value.size() <= 9) {
    limit_mib = std::stoull(value);
  }
  if (limit_mib < kMinPageMemoryLimitMiB) {
    limit_mib = kDefaultPageMemoryLimitMiB;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0) {
      const uint64_t half_mib = (static_cast<uint64_t>(pages) * page_size / 2) >> 20;
      if (half_mib >= kMinPageMemoryLimitMiB && half_mib < limit_mib) limit_mib = half_mib;
    }
  }
  SetProcessMemoryBound(limit_mib << 20);
}

// The trials and feature overrides of the parent: from the segment its greeting carries, else
// from the switches of this process's command line.
void LoadSharedTrials(const base::CommandLine& line, HostMessage* greeting) {
  if (greeting->attachment_count() == 1) {
    const int segment = greeting->TakeAttachment(0);
    base::CommandLine with_segment = line;
    with_segment.AddSwitchAscii(base::kTrialSegmentHandleSwitch, std::to_string(segment));
    base::TrialRegistry::LoadTrialsFromParent(with_segment, base::kTrialSegmentHandleSwitch);
    const base::TrialRegistry* registry = base::TrialRegistry::Get();
    // Refused (and logged) by the registry: the descriptor is ours to close.
    if (registry == nullptr || registry->segment() == nullptr) close(segment);
  } else {
    base::TrialRegistry::LoadTrialsFromParent(line, base::kTrialSegmentHandleSwitch);
  }
  auto switchboard = std::make_unique<base::FeatureSwitchboard>();
  base::TrialRegistry::LoadFeatureOverrides(line, base::kEnableFeaturesSwitch,
                                            base::kDisableFeaturesSwitch, switchboard.get());
  base::FeatureSwitchboard::InstallInstance(std::move(switchboard));
}

// Hands the auxiliary process's control messages to its client.
class AuxiliaryObserver final : public HostMessageObserver {
 public:
  explicit AuxiliaryObserver(AuxiliaryProcessClientInterface* client) : client_(client) {}
  bool OnControlMessageReceived(const HostMessage& message) override {
    return client_ != nullptr && client_->OnMessageReceived(message);
  }

 private:
  AuxiliaryProcessClientInterface* client_;
};

}  // namespace

int RunChildProcess(MainDelegateInterface* delegate, const std::string& type) {
  const base::CommandLine& line = *base::CommandLine::OfThisProcess();
  std::string error;
  int32_t parent_id = 0;
  const int socket = AcceptParentChannel(line, &parent_id, &error);
  // A parent that ended, or let go of this process, before it joined (the application quit
  // meanwhile) has nobody to hear of it: this process ends without a word.
  const auto parent_left = [&parent_id](int channel) {
    return (parent_id > 0 && ProcessHasEnded(parent_id)) || (channel >= 0 && PeerClosed(channel));
  };
  // Used where this process's parent is no longer the channel's peer: either the peer is ending
  // (and this process was handed on) or the channel came from elsewhere.
  const auto parent_leaving = [&parent_id] {
    return parent_id > 0 && ProcessEndsSoon(parent_id);
  };
  if (socket < 0) {
    const bool handed_on = parent_id > 0 && parent_id != getppid();
    if (parent_left(-1) || (handed_on && parent_leaving())) return kStartFailedExitCode;
    return Refuse(type, error);
  }
  // End with the parent; a parent that is gone already left this process to another.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent_id) {
    return parent_left(-1) || parent_leaving() ? kStartFailedExitCode
                                               : Refuse(type, "the parent process has ended");
  }

  auto framer = std::make_unique<MessageFramer>();
  std::unique_ptr<HostMessage> greeting =
      ReadOneMessage(socket, framer.get(), kGreetingTimeout, &error);
  int32_t greeter = 0;
  if (!greeting || !ReadHelloMessage(*greeting, &greeter) || greeter != parent_id) {
    close(socket);
    return Refuse(type, greeting ? "the parent's first message is not its greeting"
                                 : "no greeting from the parent: " + error);
  }
  LoadSharedTrials(line, greeting.get());

  PageProcessClientInterface* page_client = nullptr;
  std::unique_ptr<AuxiliaryObserver> auxiliary;
  if (type == kPageProcessType) {
    SetPageMemoryBound(line);
    page_client = delegate->CreatePageProcessClient();
    NoteHook("hook", "CreatePageProcessClient");
  } else {
    auxiliary = std::make_unique<AuxiliaryObserver>(delegate->CreateAuxiliaryProcessClient());
    NoteHook("hook", "CreateAuxiliaryProcessClient");
  }

  HostThreads threads;
  if (!threads.Start()) {
    close(socket);
    return Refuse(type, "the host threads did not start");
  }
  int exit_code = kChildOrphanedExitCode;
  {
    base::LoopRun run;
    PageProcessThread thread(socket, std::move(framer), parent_id,
                             base::BindOnce(
                                 [](base::LoopRun* run, int* out, int code) {
                                   *out = code;
                                   run->Quit();
                                 },
                                 &run, &exit_code));
    if (auxiliary) thread.AddObserver(auxiliary.get());
    if (!thread.Start()) {
      return parent_left(socket) ? kStartFailedExitCode
                                 : Refuse(type, "the channel cannot be read");
    }
    KILN_LOG(base::kLogInfo) << type << " process " << getpid() << " joined its parent "
                             << parent_id;
    if (page_client != nullptr) page_client->OnProcessStarted(&thread);
    run.Run();
    if (page_client != nullptr) page_client->OnProcessEnding();
    if (auxiliary) thread.RemoveObserver(auxiliary.get());
  }
  return exit_code;
}

}  // namespace runtime_base::internal
