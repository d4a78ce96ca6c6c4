// EarlyInitializeServices: the first process-wide services of the main process, made from its
// command line before the script environment or any feature check runs.
//
//   app::EarlyInitializeServices(*base::CommandLine::OfThisProcess());
//   base::FeatureSwitchboard::Instance()->ListSettingsAsText(&enabled, &disabled);
//
// It installs the feature switchboard with the two override lists of the command line (the
// "enable-features" list as enabled settings, the "disable-features" list as disabled ones),
// unless a switchboard is installed already, which it then leaves as it is; with the switchboard
// it registers the application's data folder (path key 11002, app/services/application_delegates.h). The path keys the
// start-up needs are registered before it, by the main delegate. A stand-in for the early
// start-up of the application framework's delegates, which completes it with the rest of their
// service set-up. Main thread, once per process (later calls do nothing).

#ifndef APP_API_APPLICATION_EARLY_SERVICES_H_
#define APP_API_APPLICATION_EARLY_SERVICES_H_

#include "base/process/command_line.h"

namespace app {

// True when this call installed the switchboard.
bool EarlyInitializeServices(const base::CommandLine& line);

}  // namespace app

#endif  // APP_API_APPLICATION_EARLY_SERVICES_H_
