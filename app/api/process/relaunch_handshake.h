// The relaunch handshake and command lines: what the requester of a relaunch and the relaunch
// agent (a second copy of this program, see relaunch_request.h) share. The agent opens the
// process it waits for, sets the ready event named from its own process id, waits for that
// process to end and then starts the target command line.
//
//   // In the agent:
//   base::Process parent = app::OpenParentProcess(requester_id);  // first thing
//   app::WaitForRelaunchParent(&parent);     // sets the ready event, waits for the end
//   return app::StartRelaunchTarget({u"/usr/bin/kiln", u"a b", u""});  // 0: started
//
//   // In the requester: the same name from the agent's id.
//   std::u16string name = app::MakeRelaunchEventName(agent.Id());
//
// Arguments are joined for the system's command-line splitter (win/kernel/command_line_to_argv.h)
// so that it gives back exactly the same list, an empty argument included (it is written as "").
// Waits go through the parent's process descriptor: it names that one process for as long as it
// is held, so the wait can never end on a later process that took over its id. Every function
// may be called on any thread; nothing is shared between calls.

#ifndef APP_API_PROCESS_RELAUNCH_HANDSHAKE_H_
#define APP_API_PROCESS_RELAUNCH_HANDSHAKE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/process/process.h"
#include "base/text/string_span.h"

namespace app {

// The parent of the current process, when it is the process with `expected_id` (0: whichever
// process is the parent now). Invalid, with an error logged, when that parent has already ended:
// an orphan is handed to another process, which it must not take for its parent.
base::Process OpenParentProcess(int32_t expected_id);

// The name of the ready event of the relaunch agent with that process id.
std::u16string MakeRelaunchEventName(int32_t process_id);

// Run by the agent: creates or opens its ready event (manual reset, not signalled), sets it, then
// waits without a time limit until `parent` has ended; closes both. An invalid parent (it has
// already ended) ends the wait at once.
void WaitForRelaunchParent(base::Process* parent);

// The argument unchanged when it is not empty and holds no space, tab or double quote; else in
// double quotes, escaped so that the splitter gives it back exactly.
std::u16string QuoteCommandLineArgument(base::WideStringSpan argument);

// The arguments quoted one by one, separated by single spaces.
std::u16string JoinCommandLineArguments(const std::vector<std::u16string>& arguments);

// Starts the joined arguments (the program first) with the default start options and does not
// wait for the new process. 0 when a process was started, 1 when not.
int StartRelaunchTarget(const std::vector<std::u16string>& arguments);

}  // namespace app

#endif  // APP_API_PROCESS_RELAUNCH_HANDSHAKE_H_
