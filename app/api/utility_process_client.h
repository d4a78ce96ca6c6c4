// UtilityProcessClient: the client of a utility process: it hands the host messages that no page
// frame handles to its message handlers, in order, until one handles the message. It is made with
// the document conversion handler (app/api/process/utility_message_handlers.h).
//
//   app::UtilityProcessClient client;                   // with the conversion handler
//   bool handled = client.OnMessageReceived(message);   // false: no handler took it
//
// The handlers are destroyed with the client, in the order they were added. Main thread of the
// utility process.

#ifndef APP_API_UTILITY_PROCESS_CLIENT_H_
#define APP_API_UTILITY_PROCESS_CLIENT_H_

#include <memory>
#include <vector>

#include "app/api/process/utility_message_handlers.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/process/process_clients.h"

namespace app {

class UtilityProcessClient final : public runtime_base::AuxiliaryProcessClientInterface {
 public:
  // `sender` carries the handlers' replies (the process's channel when null).
  explicit UtilityProcessClient(runtime_base::HostMessageSender* sender = nullptr);
  UtilityProcessClient(const UtilityProcessClient&) = delete;
  UtilityProcessClient& operator=(const UtilityProcessClient&) = delete;
  ~UtilityProcessClient() override;

  void AddHandler(std::unique_ptr<UtilityMessageHandler> handler);
  bool OnMessageReceived(const runtime_base::HostMessage& message) override;

  size_t handler_count() const { return handlers_.size(); }

 private:
  std::vector<std::unique_ptr<UtilityMessageHandler>> handlers_;
};

}  // namespace app

#endif  // APP_API_UTILITY_PROCESS_CLIENT_H_
