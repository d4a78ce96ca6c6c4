#include "app/api/process/relaunch_request.h"

#include <unistd.h>

#include "app/api/process/relaunch_handshake.h"
#include "base/files/path_keys.h"
#include "base/os/owned_os_handle.h"
#include "base/process/child_process_start.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "win/kernel/synch.h"

namespace app {

bool RequestRelaunch(const std::vector<std::u16string>& target_arguments) {
  base::FilePath program;
  if (!base::GetPathForKey(base::kPathExecutableFile, &program)) {
    KILN_LOG(base::kLogError) << "relaunch: the program's executable file is unknown";
    return false;
  }
  const std::u16string parent =
      kRelaunchParentSwitch + base::ConvertUtf8ToWide(std::to_string(getpid()));
  // Note: the switch terminator keeps the target's switches from being read as the agent's own
  // (a target's process-type switch would otherwise turn the agent into another process type).
  return StartRelaunchAgent(program, {parent, kRelaunchSwitchTerminator}, target_arguments);
}

bool StartRelaunchAgent(const base::FilePath& program,
                        const std::vector<std::u16string>& agent_arguments,
                        const std::vector<std::u16string>& target_arguments) {
  std::vector<std::u16string> arguments = {program.value(), kRelaunchAgentArgument};
  arguments.insert(arguments.end(), agent_arguments.begin(), agent_arguments.end());
  arguments.push_back(kRelaunchSeparator);
  arguments.insert(arguments.end(), target_arguments.begin(), target_arguments.end());
  base::LaunchedProcess agent =
      base::StartChildProcess(JoinCommandLineArguments(arguments), base::ProcessStartOptions());
  if (!agent.IsValid()) {
    KILN_LOG(base::kLogError) << "relaunch: the relaunch agent could not be started";
    return false;
  }
  const std::u16string name = MakeRelaunchEventName(agent.Id());
  base::OwnedOsHandle ready;
  ready.Set(win::CreateEventW(nullptr, /*manual_reset=*/1, /*initial_state=*/0, name.c_str()));
  // Note: a late or missing signal changes nothing; the agent goes on by itself.
  if (ready.IsValid()) win::WaitForSingleObject(ready.Get(), kRelaunchReadyWaitMilliseconds);
  return true;
}

}  // namespace app
