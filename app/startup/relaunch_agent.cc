#include "app/startup/relaunch_agent.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "app/api/process/relaunch_handshake.h"
#include "app/api/process/relaunch_request.h"
#include "app/host/application_switches.h"
#include "app/startup/process_argument_list.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

static_assert(std::u16string_view(kRelaunchAgentArgument).substr(7) ==
              std::u16string_view(u"relauncher"));

// The process id named by the agent arguments, 0 when none is named (or it is not a number).
int32_t NamedParentId(const std::vector<std::u16string>& agent_arguments) {
  const std::u16string_view prefix(kRelaunchParentSwitch);
  int32_t id = 0;
  for (const std::u16string& argument : agent_arguments) {
    if (argument.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = base::ConvertWideToUtf8(argument.substr(prefix.size()));
    char* end = nullptr;
    const long value = strtol(digits.c_str(), &end, 10);
    id = !digits.empty() && *end == '\0' && value > 0 && value <= INT32_MAX
             ? static_cast<int32_t>(value)
             : 0;
  }
  return id;
}

}  // namespace

int RunRelaunchAgent() {
  const std::vector<std::u16string>& arguments = ProcessArgumentList();
  if (arguments.size() < 4 || arguments[1] != kRelaunchAgentArgument) {
    KILN_LOG(base::kLogError) << "relaunch agent: the argument list is not the agent's";
    return 1;
  }
  std::vector<std::u16string> agent_arguments;
  std::vector<std::u16string> target;
  bool in_target = false;
  for (size_t i = 2; i < arguments.size(); ++i) {
    if (in_target) {
      target.push_back(arguments[i]);
    } else if (arguments[i] == kRelaunchSeparator) {
      in_target = true;
    } else {
      agent_arguments.push_back(arguments[i]);
    }
  }
  // Taken before the ready event is set: until then the requester waits for it, so it is alive.
  base::Process parent = OpenParentProcess(NamedParentId(agent_arguments));
  // Note: an agent with nothing to start neither signals nor waits.
  if (target.empty()) {
    KILN_LOG(base::kLogError) << "relaunch agent: nothing to start after the separator";
    return 1;
  }
  WaitForRelaunchParent(&parent);
  if (StartRelaunchTarget(target) != 0) {
    KILN_LOG(base::kLogError) << "relaunch agent: the target could not be started";
    return 1;
  }
  return 0;
}

}  // namespace app
