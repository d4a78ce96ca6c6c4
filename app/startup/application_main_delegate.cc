#include "app/startup/application_main_delegate.h"

#include <stdio.h>

#include "app/api/application/app_path_provider.h"
#include "app/api/main_process_client.h"
#include "app/api/page_runtime_client.h"
#include "app/api/plugins/document_viewer_support.h"
#include "app/api/sandboxed_page_client.h"
#include "app/api/session/page_preferences.h"
#include "app/api/utility_process_client.h"
#include "app/api/window/front_end_tools_view.h"
#include "app/graphics/graphics_host_hooks.h"
#include "app/host/application_switches.h"
#include "app/startup/main_script_environment.h"
#include "app/startup/relaunch_agent.h"
#include "app/startup/resource_packs.h"
#include "base/files/path_keys.h"
#include "base/process/crash_stack_filter.h"
#include "base/process/handle_tracker.h"
#include "base/text/string_span.h"
#include "runtime_base/loader/application_trust_store.h"
#include "runtime_base/page/internal_page_support.h"
#include "runtime_base/process/process_types.h"

namespace app {

StartupLogging ChooseStartupLogging(const base::CommandLine& line,
                                    base::ProcessEnvironment* environment) {
  StartupLogging logging;
  logging.settings.destinations = base::kLogToSystemDebugLog;
  logging.settings.log_file = nullptr;
  const bool on = line.HasNamedSwitch(kLoggingSwitch) || environment->Has(kLoggingVariable);
  if (!on) {
    logging.settings.destinations = 0;
    logging.only_fatal = true;
  }
  return logging;
}

bool IsMainProcess(const base::CommandLine& line) {
  return line.SwitchValueNarrow(runtime_base::kProcessTypeSwitch).empty();
}

void OpenApplicationTrustStore() {
  // Certificates the user trusted in earlier runs apply from the first request on. The user-data
  // folder is resolved then, not now: it depends on the application's name, and path answers are
  // cached.
  runtime_base::ApplicationTrustStore::Get().OpenOnFirstUse([] {
    base::FilePath user_data;
    if (!base::GetPathForKey(kApplicationDirectoryKey, &user_data) || user_data.empty()) {
      return base::FilePath();
    }
    return user_data.AddComponent(kApplicationTrustStoreFileName);
  });
}

void AppendDefaultPageSwitches(base::CommandLine* line) {
  if (!line->HasNamedSwitch(kKeepDefaultsSwitch)) {
    line->AddBareSwitch(line->HasNamedSwitch(kPlainPageSwitch) ? kPlainPageCompanionSwitch
                                                               : kRuntimePageSwitch);
  }
  line->AddBareSwitch(kAlwaysAddedSwitch);
}

PageClientKind ChoosePageClientKind(const base::CommandLine& line) {
  // A page whose preferences say sandbox, or say no runtime, never gets the runtime, whatever
  // the process-wide switches allow.
  return !line.HasNamedSwitch(kPlainPageSwitch) && line.HasNamedSwitch(kRuntimePageSwitch) &&
                 !PageSwitchesForbidRuntime(line)
             ? PageClientKind::kScriptRuntime
             : PageClientKind::kPlain;
}

std::string ApplicationEmbedderClient::ProductName() const { return "kiln"; }

ApplicationMainDelegate::ApplicationMainDelegate() = default;

ApplicationMainDelegate::~ApplicationMainDelegate() {
  // The support outlives the delegate, but what the delegate installed goes with it.
  if (runtime_base::GetInternalPageSupport() == GetDocumentViewerSupport()) {
    runtime_base::SetInternalPageSupport(nullptr);
  }
}

bool ApplicationMainDelegate::OnStartup(int* exit_code) {
  const base::CommandLine& line = *base::CommandLine::OfThisProcess();
  std::unique_ptr<base::ProcessEnvironment> environment = base::ProcessEnvironment::Create();
  const StartupLogging logging = ChooseStartupLogging(line, environment.get());
  if (logging.only_fatal) base::LogSeverityThreshold = base::kLogFatal;
  base::InitLogging(logging.settings);
  base::HeaderShowsProcessId = true;
  base::HeaderShowsThreadId = false;
  base::HeaderShowsTime = true;
  base::HeaderShowsTicks = false;
  // The stack printer hands a crash on to the filter it replaces; it also prepares the unwinder
  // and its symbols, so a crash does not load them.
  if (environment->Has(kStackDumpVariable)) base::InstallCrashStackFilter();
  RegisterAppPathProvider();
  if (IsMainProcess(line)) {
    OpenApplicationTrustStore();
    // Inspectable pages show their tools docked in their view or in a window of their own.
    InstallInspectionToolsViews();
  }
  // The 2D library logs, allocates, traces and reports memory through the host from now on.
  InstallGraphicsHostHooks();
  // Note: this system's C library has no invalid-parameter reports to silence.
  base::GetHandleTracker()->Disable();
  const bool done = MainDelegateBase::OnStartup(exit_code);
  environment.reset();
  return done;
}

void ApplicationMainDelegate::PrepareProcess() {
  CheckProcessKindAtStart();
  std::unique_ptr<base::ProcessEnvironment> environment = base::ProcessEnvironment::Create();
  if (!environment->Has(kPresetVariable)) environment->Write(kPresetVariable, kPresetValue);
  base::CommandLine* line = base::CommandLine::MutableProcessInstance();
  if (IsMainProcess(*line)) AppendDefaultPageSwitches(line);
  environment.reset();
}

int ApplicationMainDelegate::RunProcessType(const std::string& process_type,
                                            const runtime_base::ApplicationMainParams& /*params*/) {
  if (process_type == kRelaunchProcessType) {
    return RunRelaunchAgent();
  }
  return runtime_base::kNotThisProcessType;
}

runtime_base::MainProcessClientInterface* ApplicationMainDelegate::CreateMainProcessClient() {
  main_client_.reset();
  SetMainScriptEnvironmentFactory(&MakeNodeMainScriptEnvironment);
  main_client_ = std::make_unique<MainProcessClient>();
  // Page views show the application's internal pages (PDF documents in the viewer page).
  runtime_base::SetInternalPageSupport(GetDocumentViewerSupport());
  return main_client_.get();
}

runtime_base::PageProcessClientInterface* ApplicationMainDelegate::CreatePageProcessClient() {
  page_client_.reset();
  if (ChoosePageClientKind(*base::CommandLine::OfThisProcess()) == PageClientKind::kScriptRuntime) {
    page_client_ = std::make_unique<PageRuntimeClient>();
  } else {
    page_client_ = std::make_unique<SandboxedPageClient>();
  }
  return page_client_.get();
}

runtime_base::AuxiliaryProcessClientInterface*
ApplicationMainDelegate::CreateAuxiliaryProcessClient() {
  auxiliary_client_.reset();
  auxiliary_client_ = std::make_unique<UtilityProcessClient>();
  return auxiliary_client_.get();
}

void ApplicationMainDelegate::CreateEmbedderClient(
    std::unique_ptr<runtime_base::EmbedderClient>* out) {
  *out = std::make_unique<ApplicationEmbedderClient>();
}

}  // namespace app
