// AttachParentConsole: gives a process without usable standard output streams the console of the
// process that started it.
//
//   app::AttachParentConsole(/*create=*/false);
//
// When standard output or standard error already has a valid descriptor, nothing changes.
// Otherwise the process attaches to its parent's console (or, with `create`, makes one when that
// fails for a reason other than an existing console) and reopens both streams onto the console
// output device, line-buffered. Failures are silent: the process then runs without console
// output. Main thread, at the program entry.

#ifndef APP_STARTUP_CONSOLE_ATTACHMENT_H_
#define APP_STARTUP_CONSOLE_ATTACHMENT_H_

namespace app {

void AttachParentConsole(bool create);

}  // namespace app

#endif  // APP_STARTUP_CONSOLE_ATTACHMENT_H_
