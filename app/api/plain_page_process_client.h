// PlainPageProcessClient: the client of a page process whose pages do not run the script
// runtime.
//
//   runtime_base::PageProcessClientInterface* client = new app::PlainPageProcessClient;
//
// It attaches the page side's controllers (app/host/page_side/page_side_controllers.h): the
// preference list receiver when the process starts, and each frame's controllers as frames are
// made. The page-process client with the application's schemes and background colour, and the
// pages' bootstrap script with its reduced set of native functions, replace the rest of it once
// page processes have page clients, the page channel and page script environments. Main thread of
// the page process.

#ifndef APP_API_PLAIN_PAGE_PROCESS_CLIENT_H_
#define APP_API_PLAIN_PAGE_PROCESS_CLIENT_H_

#include "app/host/page_side/page_side_controllers.h"
#include "runtime_base/process/process_clients.h"

namespace app {

class PlainPageProcessClient final : public runtime_base::PageProcessClientInterface {
 public:
  PlainPageProcessClient() = default;
  PlainPageProcessClient(const PlainPageProcessClient&) = delete;
  PlainPageProcessClient& operator=(const PlainPageProcessClient&) = delete;

  void OnProcessStarted(runtime_base::PageProcessThread* thread) override {
    controllers_.OnProcessStarted(thread);
  }

  PageSideControllers* controllers() { return &controllers_; }

 private:
  PageSideControllers controllers_;
};

}  // namespace app

#endif  // APP_API_PLAIN_PAGE_PROCESS_CLIENT_H_
