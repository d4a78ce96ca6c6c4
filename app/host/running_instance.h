// Handing a launch over to the running instance: the launch message (marker, current directory,
// command line, UTF-16 with NUL separators), its sender and its parser.
//
//   std::unique_ptr<win::RemoteMessageWindow> running = win::RemoteMessageWindow::Find(...);
//   switch (app::NotifyRunningInstance(running.get())) {
//     case app::kRunningInstanceTookLaunch: ...quit...
//     case app::kRunningInstanceFailed: ...go on...
//     case app::kRunningInstanceNotResponding: ...it may be hung...
//   }
//
// The message is kLaunchMarker and a NUL, the sender's current directory, a NUL, its command
// line (every argument quoted for the system's splitter) and a NUL; the copy-data payload holds
// the text with one more terminating NUL. Nothing is logged by the sender. Any thread.

#ifndef APP_HOST_RUNNING_INSTANCE_H_
#define APP_HOST_RUNNING_INSTANCE_H_

#include <stdint.h>

#include <cstddef>
#include <string>
#include <vector>

#include "win/desktop/remote_message_window.h"

namespace app {

inline constexpr char16_t kLaunchMarker[] = u"START";
inline constexpr win::UINT kLaunchAnswerMilliseconds = 20000;

enum RunningInstanceResult : int32_t {
  kRunningInstanceTookLaunch = 0,
  kRunningInstanceFailed = 1,
  kRunningInstanceNotResponding = 2,
};

// The launch message of this process, without the payload's terminating NUL. False when the
// current directory cannot be read.
bool BuildLaunchMessage(std::u16string* text);

// Sends this process's launch to the window. A window of no thread (or a null one) fails without
// sending; an answer of 0 fails; no answer within `milliseconds` is kRunningInstanceNotResponding
// while the window still exists, else a failure.
RunningInstanceResult NotifyRunningInstance(win::RemoteMessageWindow* window,
                                            win::UINT milliseconds = kLaunchAnswerMilliseconds);

// Reads a launch message payload. False for a size that is odd or below 14 bytes, a missing or
// different marker, or a message without a directory; a missing third NUL is accepted (the
// command line then runs to the end).
bool ParseLaunchMessage(const void* bytes, std::size_t size, std::vector<std::u16string>* arguments,
                        std::u16string* current_directory);

}  // namespace app

#endif  // APP_HOST_RUNNING_INSTANCE_H_
