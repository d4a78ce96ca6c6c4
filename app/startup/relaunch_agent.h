// The relaunch agent's main routine: the process type that RequestRelaunch
// (app/api/process/relaunch_request.h) starts.
//
//   // kiln --type=relauncher --relaunch-parent=4242 --- /usr/bin/kiln /srv/app
//   return app::RunRelaunchAgent();   // from the application delegate's process-type hook
//
// It reads the program's argument list (process_argument_list.h): the agent argument second,
// then agent arguments up to the first separator, then the target. It first takes the process
// descriptor of the process it waits for (the parent, checked against --relaunch-parent when
// given; a parent already gone is not waited for), sets its ready event, waits for that process
// to end and starts the target without waiting for it. Main thread of the agent process.

#ifndef APP_STARTUP_RELAUNCH_AGENT_H_
#define APP_STARTUP_RELAUNCH_AGENT_H_

namespace app {

// 0 when the target was started; 1 when the argument list is too short, its second argument is
// not the agent argument, nothing follows the separator, or the target could not be started.
int RunRelaunchAgent();

}  // namespace app

#endif  // APP_STARTUP_RELAUNCH_AGENT_H_
