// ApplicationMainDelegate: the application's start-up delegate. The base layer's main routine
// calls its hooks in every process of the application: it sets up logging, paths and the crash
// stack printer, loads the resources and completes the main process's switches, runs the process
// types the application adds, and makes the client of each process type.
//
//   app::ApplicationMainDelegate delegate;
//   runtime_base::ApplicationMainParams params{&delegate, instance, &record, nullptr, 0};
//   return runtime_base::ApplicationMain(params);
//
// Logging goes to standard error (and the debugger output) only with the logging switch or the
// logging variable; otherwise it has no destination and only fatal messages pass. The page
// processes get the plain page client when the plain-page switch is on their command line, else
// the script-runtime client when the runtime-page switch is (the main process adds that one unless
// told to keep its switches). Each factory keeps only the newest client of its kind. The
// delegate lives on the program entry's stack for the whole routine; main thread.

#ifndef APP_STARTUP_APPLICATION_MAIN_DELEGATE_H_
#define APP_STARTUP_APPLICATION_MAIN_DELEGATE_H_

#include <memory>
#include <string>

#include "app/startup/main_delegate_base.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/process/process_environment.h"
#include "runtime_base/process/embedder_client.h"

namespace app {

// The logging of a process, from its command line and environment.
struct StartupLogging {
  base::LogSettings settings;
  // Only fatal messages pass (the minimum level becomes kLogFatal).
  bool only_fatal = false;
};
StartupLogging ChooseStartupLogging(const base::CommandLine& line,
                                    base::ProcessEnvironment* environment);

// The file of the application's certificate store, below the user-data folder.
inline constexpr char16_t kApplicationTrustStoreFileName[] = u"Trusted Certificates";
// Opens the application's certificate store under the user-data folder (main process).
void OpenApplicationTrustStore();
// True when the process-type switch has no value, or one that is not pure ASCII.
bool IsMainProcess(const base::CommandLine& line);

// The main process's additions: the page-client switch unless the keep-defaults switch is there
// (the plain-page companion with the plain-page switch, else the runtime-page switch), then the
// always-added switch.
void AppendDefaultPageSwitches(base::CommandLine* line);

enum class PageClientKind { kPlain, kScriptRuntime };
// kScriptRuntime only with the runtime-page switch, without the plain-page switch, and when the
// page's own switches do not keep the runtime out (sandbox, or no runtime:
// PageSwitchesForbidRuntime of app/api/session/page_preferences.h).
PageClientKind ChoosePageClientKind(const base::CommandLine& line);

// The application's embedder client.
class ApplicationEmbedderClient final : public runtime_base::EmbedderClient {
 public:
  std::string ProductName() const override;
};

class ApplicationMainDelegate final : public MainDelegateBase {
 public:
  ApplicationMainDelegate();
  ApplicationMainDelegate(const ApplicationMainDelegate&) = delete;
  ApplicationMainDelegate& operator=(const ApplicationMainDelegate&) = delete;
  // Destroys the auxiliary, page and main-process clients, then the embedded client, then the
  // base part.
  ~ApplicationMainDelegate() override;

  bool OnStartup(int* exit_code) override;
  void PrepareProcess() override;
  int RunProcessType(const std::string& process_type,
                     const runtime_base::ApplicationMainParams& params) override;
  runtime_base::MainProcessClientInterface* CreateMainProcessClient() override;
  runtime_base::PageProcessClientInterface* CreatePageProcessClient() override;
  runtime_base::AuxiliaryProcessClientInterface* CreateAuxiliaryProcessClient() override;
  void CreateEmbedderClient(std::unique_ptr<runtime_base::EmbedderClient>* out) override;

  runtime_base::MainProcessClientInterface* main_process_client() const {
    return main_client_.get();
  }
  runtime_base::PageProcessClientInterface* page_process_client() const {
    return page_client_.get();
  }
  runtime_base::AuxiliaryProcessClientInterface* auxiliary_process_client() const {
    return auxiliary_client_.get();
  }

 private:
  // Declared in the reverse of their destruction order.
  runtime_base::EmbedderClient embedded_client_;
  std::unique_ptr<runtime_base::MainProcessClientInterface> main_client_;
  std::unique_ptr<runtime_base::PageProcessClientInterface> page_client_;
  std::unique_ptr<runtime_base::AuxiliaryProcessClientInterface> auxiliary_client_;
};

}  // namespace app

#endif  // APP_STARTUP_APPLICATION_MAIN_DELEGATE_H_
