// Relaunching the application: RequestRelaunch starts a second copy of this program as the
// relaunch agent, which waits until the requesting process has ended and then starts the target
// command line (app/startup/relaunch_agent.h holds the agent's main routine).
//
//   if (!app::RequestRelaunch({program, u"--restored", document})) ...  // nothing was started
//   // ...the caller then ends its process; the agent starts `program` once it has.
//
// The agent's arguments: the program's executable, kRelaunchAgentArgument, the agent arguments
// (RequestRelaunch passes kRelaunchParentSwitch with its own process id, so that the agent never
// waits for a process that took over an ended requester's place, and then the switch terminator,
// so that no target argument is read as a switch of the agent), kRelaunchSeparator, then the
// target's arguments, its program first; everything after the first separator belongs to the
// target, later separators included. The requester waits at most kRelaunchReadyWaitMilliseconds
// for the agent's ready event (relaunch_handshake.h) and returns either way. Any thread.

#ifndef APP_API_PROCESS_RELAUNCH_REQUEST_H_
#define APP_API_PROCESS_RELAUNCH_REQUEST_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/path/file_path.h"

namespace app {

// The process-type switch with the relaunch type: the agent's second argument.
inline constexpr char16_t kRelaunchAgentArgument[] = u"--type=relauncher";
static_assert(sizeof(kRelaunchAgentArgument) / sizeof(char16_t) - 1 == 17);
// Ends the agent arguments; what follows is the target's.
inline constexpr char16_t kRelaunchSeparator[] = u"---";
static_assert(sizeof(kRelaunchSeparator) / sizeof(char16_t) - 1 == 3);
// An agent argument: `--relaunch-parent=ID` names the process the agent waits for, which must
// be its parent; without it the agent waits for whichever process is its parent.
inline constexpr char16_t kRelaunchParentSwitch[] = u"--relaunch-parent=";

// Ends the switches of the agent's command line.
inline constexpr char16_t kRelaunchSwitchTerminator[] = u"--";

inline constexpr uint32_t kRelaunchReadyWaitMilliseconds = 1000;

// Starts the agent from this program's executable file for `target_arguments`. True when the
// agent was started (ready in time or not); false, with an error logged, when the executable's
// path is unknown or the agent could not be started.
bool RequestRelaunch(const std::vector<std::u16string>& target_arguments);

// Starts `program` as the agent with `agent_arguments` and `target_arguments`, then waits for its
// ready event. True when the agent process was created.
bool StartRelaunchAgent(const base::FilePath& program,
                        const std::vector<std::u16string>& agent_arguments,
                        const std::vector<std::u16string>& target_arguments);

}  // namespace app

#endif  // APP_API_PROCESS_RELAUNCH_REQUEST_H_
