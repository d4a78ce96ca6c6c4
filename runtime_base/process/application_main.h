// The application main routine of the runtime base layer, its parameter record, its delegate and
// the start-up record.
//
//   runtime_base::StartupRecord record = {};
//   runtime_base::InitializeStartupRecord(&record);
//   runtime_base::ApplicationMainParams params{&delegate, instance, &record, nullptr, 0};
//   return runtime_base::ApplicationMain(params);
//
// The program entry builds the parameters on its stack in the application mode and hands over;
// the routine runs the application's processes with the delegate's hooks and answers the exit
// code. Main thread only. The process types, their loops and the delegate hooks are not part of
// this build yet: the routine says so on standard error and answers a non-zero exit code.

#ifndef RUNTIME_BASE_PROCESS_APPLICATION_MAIN_H_
#define RUNTIME_BASE_PROCESS_APPLICATION_MAIN_H_

#include <stdint.h>

namespace runtime_base {

// The base of the application's delegate: the hooks and client factories the main routine calls
// for each process type.
class ApplicationMainDelegate {
 public:
  virtual ~ApplicationMainDelegate() = default;
};

// Filled by InitializeStartupRecord before the hand-over; the program never reads it.
struct StartupRecord {
  uint8_t bytes[16];
};

struct ApplicationMainParams {
  ApplicationMainDelegate* delegate;
  void* instance;
  StartupRecord* startup_record;
  void* reserved;
  int32_t flags;
};

// The exit code of the hand-over while the application mode is not built.
inline constexpr int kApplicationModeNotBuiltExitCode = 3;

void InitializeStartupRecord(StartupRecord* record);

int ApplicationMain(const ApplicationMainParams& params);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_APPLICATION_MAIN_H_
