// PlainPageProcessClient: the client of a page process whose pages do not run the script
// runtime.
//
//   runtime_base::PageProcessClientInterface* client = new app::PlainPageProcessClient;
//
// For now it is the bare page-process client: the base layer's defaults decide everything. The
// page-process client with the application's schemes, frame companions and background colour, and
// the pages' bootstrap script with its reduced set of native functions, replace it once page
// processes have page clients, the page channel and page script environments. Main thread of the
// page process.

#ifndef APP_API_PLAIN_PAGE_PROCESS_CLIENT_H_
#define APP_API_PLAIN_PAGE_PROCESS_CLIENT_H_

#include "runtime_base/process/process_clients.h"

namespace app {

class PlainPageProcessClient final : public runtime_base::PageProcessClientInterface {
 public:
  PlainPageProcessClient() = default;
  PlainPageProcessClient(const PlainPageProcessClient&) = delete;
  PlainPageProcessClient& operator=(const PlainPageProcessClient&) = delete;
};

}  // namespace app

#endif  // APP_API_PLAIN_PAGE_PROCESS_CLIENT_H_
