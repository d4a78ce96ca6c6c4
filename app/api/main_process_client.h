// MainProcessClient: the main process's client, which the base layer asks for the application
// host and for the switches of each child process it starts.
//
//   app::MainProcessClient client;
//   std::unique_ptr<runtime_base::MainProcessHost> host = client.CreateApplicationHost(params);
//
// For now its host factory makes the stand-in host of app/api/startup_host.h, which checks the
// application and the page process model and then ends; the factory that makes the application
// host running the application's main script replaces it once the application host and the
// application module are built. The child switches are real: a page process gets the logging,
// page-client and locale switches of this process. Main thread.

#ifndef APP_API_MAIN_PROCESS_CLIENT_H_
#define APP_API_MAIN_PROCESS_CLIENT_H_

#include <memory>

#include "runtime_base/process/process_clients.h"

namespace app {

class MainProcessClient final : public runtime_base::MainProcessClientInterface {
 public:
  MainProcessClient() = default;
  MainProcessClient(const MainProcessClient&) = delete;
  MainProcessClient& operator=(const MainProcessClient&) = delete;

  std::unique_ptr<runtime_base::MainProcessHost> CreateApplicationHost(
      const runtime_base::ApplicationMainParams& params) override;
  void AppendChildSwitches(base::CommandLine* command_line, int32_t child_id) override;
};

}  // namespace app

#endif  // APP_API_MAIN_PROCESS_CLIENT_H_
