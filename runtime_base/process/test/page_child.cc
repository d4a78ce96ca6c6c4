/*
 * Runs the application main routine with zeroed start-up data and leaves through _exit, skipping
 * atexit handlers and static destructors.
 */
#include "runtime_base/process/test/page_child.h"

#include <unistd.h>

namespace runtime_base {

void RunApplicationMainAndExit(MainDelegateInterface* delegate) {
  StartupRecord startup = {};
  ApplicationMainParams params{delegate, nullptr, &startup, nullptr, 0};
  _exit(ApplicationMain(params));
}

}  // namespace runtime_base
