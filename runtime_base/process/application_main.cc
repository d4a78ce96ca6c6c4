#include "runtime_base/process/application_main.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "base/check/check.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/process/memory_exhaustion.h"
#include "base/tasks/task_worker.h"
#include "base/tasks/thread_pool.h"
#include "base/trials/feature_switchboard.h"
#include "base/trials/trial_registry.h"
#include "runtime_base/process/embedder_client.h"
#include "runtime_base/process/internal/process_runners.h"
#include "runtime_base/process/process_types.h"

namespace runtime_base {

namespace {

// The prefix of the default thread pool's threads.
constexpr char kThreadPoolName[] = "KilnPool";

// The process type: the switch's value when it is ASCII, else empty (the main process).
std::string ProcessTypeOf(const base::CommandLine& line) {
  return line.SwitchValueNarrow(kProcessTypeSwitch);
}

// What every process that runs a type of the base layer has: trials and feature overrides, and
// the default thread pool with the worker pools redirected to it. Torn down in reverse.
class ProcessServices {
 public:
  ProcessServices() : trials_(nullptr) {
    base::CreateDefaultThreadPool(kThreadPoolName);
    base::RedirectTaskWorkersToScheduler();
  }
  ProcessServices(const ProcessServices&) = delete;
  ProcessServices& operator=(const ProcessServices&) = delete;
  ~ProcessServices() {
    if (base::ThreadPool* pool = base::GetThreadPoolInstance()) {
      pool->Shutdown();
      pool->JoinAll();
    }
  }

 private:
  base::TrialRegistry trials_;
};

}  // namespace

namespace internal {

void NoteHook(const char* what, const char* name, const std::string& detail) {
  KILN_LOG(base::kLogInfo) << what << " " << name << (detail.empty() ? "" : ": ") << detail;
}

}  // namespace internal

int MainDelegateInterface::RunProcessType(const std::string& /*process_type*/,
                                          const ApplicationMainParams& /*params*/) {
  return kNotThisProcessType;
}

void InitializeStartupRecord(StartupRecord* record) {
  memset(record, 0, sizeof(*record));
  // The record's first word carries the size of the record, its second the process id that
  // filled it.
  uint32_t size = sizeof(*record);
  uint32_t process_id = static_cast<uint32_t>(getpid());
  memcpy(record->bytes, &size, sizeof(size));
  memcpy(record->bytes + 4, &process_id, sizeof(process_id));
}

int ApplicationMain(const ApplicationMainParams& params) {
  MainDelegateInterface* delegate = params.delegate;
  KILN_CHECK(delegate != nullptr, "the application main routine needs a delegate");
  base::CommandLine::InitProcessInstance();
  base::InstallMemoryExhaustionAbort();

  int exit_code = 0;
  const bool done = delegate->OnStartup(&exit_code);
  internal::NoteHook("hook", "OnStartup", done ? "start-up ends here" : "");
  if (done) return exit_code;
  delegate->PrepareProcess();
  internal::NoteHook("hook", "PrepareProcess");

  const base::CommandLine& line = *base::CommandLine::OfThisProcess();
  const std::string type = ProcessTypeOf(line);
  const EmbedderClient* embedder = GetEmbedderClient();
  KILN_LOG(base::kLogInfo) << (embedder != nullptr ? embedder->ProductName() : "runtime") << " "
                           << (type.empty() ? "main" : type) << " process " << getpid()
                           << " starting";
  if (!type.empty()) {
    const int code = delegate->RunProcessType(type, params);
    internal::NoteHook("hook", "RunProcessType",
                       code == kNotThisProcessType ? "not the application's" : "ran");
    if (code != kNotThisProcessType) return code;
  }

  ProcessServices services;
  if (type.empty()) {
    base::FeatureSwitchboard::LoadFromSwitchLists(
        line.SwitchValueNarrow(base::kEnableFeaturesSwitch),
        line.SwitchValueNarrow(base::kDisableFeaturesSwitch));
    return internal::RunMainProcess(delegate, params);
  }
  if (type == kPageProcessType || type == kAuxiliaryProcessType) {
    return internal::RunChildProcess(delegate, type);
  }
  fprintf(stderr, "kiln: unknown process type \"%s\"\n", type.c_str());
  return kStartFailedExitCode;
}

}  // namespace runtime_base
