// MainProcessClient: the main process's client, which the base layer asks for the application
// host and for the switches of each child process it starts.
//
//   app::MainProcessClient client;
//   std::unique_ptr<runtime_base::MainProcessHost> host = client.CreateApplicationHost(params);
//
// Its host factory makes the application host (app/api/application/application_host.h) with the
// main script environment the start-up installed. A page process gets the logging, page-client
// and locale switches of this process. Main thread.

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
