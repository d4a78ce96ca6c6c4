// The application main routine of the runtime base layer, its parameter record, the delegate
// interface through which it asks the application for its decisions, and the start-up record.
//
//   runtime_base::StartupRecord record = {};
//   runtime_base::InitializeStartupRecord(&record);
//   app::ApplicationMainDelegate delegate;                       // a MainDelegateInterface
//   runtime_base::ApplicationMainParams params{&delegate, instance, &record, nullptr, 0};
//   return runtime_base::ApplicationMain(params);
//
// The routine runs every process of the application (the main process and the children it
// starts from the same executable) and answers the process's exit code. In every process it
// installs the out-of-memory end, then calls the delegate's hooks in this order:
//   1. OnStartup: true ends the process at once with the exit code it gave;
//   2. PrepareProcess;
//   3. for a process with a type (runtime_base/process/process_types.h), RunProcessType: any
//      answer but kNotThisProcessType is the exit code of a type the application runs itself;
// then it starts the process's trials and feature overrides and the default thread pool (the
// worker pools are redirected to it) and runs the process type:
//   - the main process: CreateMainProcessClient, the client's CreateApplicationHost (before the
//     main loop exists), the host threads (runtime_base/threads/host_threads.h) and the main loop
//     until the host ends it;
//   - a page or auxiliary process: it accepts its channel (refusing any that is not a connected
//     Unix socket whose peer is its parent, and ending when that parent dies), loads the trials
//     its parent shares, calls CreatePageProcessClient or CreateAuxiliaryProcessClient, greets its
//     parent and runs until its parent shuts it down (exit code 0) or goes away (exit code 1).
// Each hook is noted in the log (informational lines, seen with logging on). Main thread only.

#ifndef RUNTIME_BASE_PROCESS_APPLICATION_MAIN_H_
#define RUNTIME_BASE_PROCESS_APPLICATION_MAIN_H_

#include <stdint.h>

#include <string>

#include "runtime_base/process/process_clients.h"

namespace runtime_base {

class MainDelegateInterface;

// Filled by InitializeStartupRecord before the hand-over; the program never reads it.
struct StartupRecord {
  uint8_t bytes[16];
};

struct ApplicationMainParams {
  MainDelegateInterface* delegate;
  void* instance;
  StartupRecord* startup_record;
  void* reserved;
  int32_t flags;
};

// The application's delegate: the hooks and client factories the main routine calls. The
// defaults let start-up go on, run no type of their own and make no clients. A factory keeps
// owning what it returns.
class MainDelegateInterface {
 public:
  virtual ~MainDelegateInterface() = default;

  // Every process, first. True ends start-up with `*exit_code`.
  virtual bool OnStartup(int* exit_code) { return false; }
  // Every process, after OnStartup.
  virtual void PrepareProcess() {}
  // A process with a type: its exit code when the application runs that type itself, else
  // kNotThisProcessType.
  virtual int RunProcessType(const std::string& process_type, const ApplicationMainParams& params);

  virtual MainProcessClientInterface* CreateMainProcessClient() { return nullptr; }
  virtual PageProcessClientInterface* CreatePageProcessClient() { return nullptr; }
  virtual AuxiliaryProcessClientInterface* CreateAuxiliaryProcessClient() { return nullptr; }
};

// The exit code of a main process whose delegate makes no main-process client: the application
// mode is not part of the program.
inline constexpr int kApplicationModeNotBuiltExitCode = 3;
// The exit code of a process that could not start: a bad channel, an unknown type, a thread that
// did not start.
inline constexpr int kStartFailedExitCode = 1;

void InitializeStartupRecord(StartupRecord* record);

int ApplicationMain(const ApplicationMainParams& params);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_APPLICATION_MAIN_H_
