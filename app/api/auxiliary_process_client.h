// AuxiliaryProcessClient: the client of an auxiliary process: it hands the host messages that no
// page frame handles to its message handlers, in order, until one handles the message.
//
//   app::AuxiliaryProcessClient client;
//   client.AddHandler(std::make_unique<ConversionHandler>());
//   bool handled = client.OnMessageReceived(message);
//
// For now no handler is added, so every message goes unhandled. The client that adds the
// document-conversion handler and registers its font requests replaces it once page processes
// have page clients, the page channel and page script environments. Main thread of the auxiliary
// process.

#ifndef APP_API_AUXILIARY_PROCESS_CLIENT_H_
#define APP_API_AUXILIARY_PROCESS_CLIENT_H_

#include <memory>
#include <vector>

#include "runtime_base/ipc/host_message.h"
#include "runtime_base/process/process_clients.h"

namespace app {

class AuxiliaryMessageHandler {
 public:
  virtual ~AuxiliaryMessageHandler() = default;
  // True when the handler handled the message.
  virtual bool OnMessageReceived(const runtime_base::HostMessage& message) = 0;
};

class AuxiliaryProcessClient final : public runtime_base::AuxiliaryProcessClientInterface {
 public:
  AuxiliaryProcessClient();
  AuxiliaryProcessClient(const AuxiliaryProcessClient&) = delete;
  AuxiliaryProcessClient& operator=(const AuxiliaryProcessClient&) = delete;
  // Destroys the handlers in the order they were added.
  ~AuxiliaryProcessClient() override;

  void AddHandler(std::unique_ptr<AuxiliaryMessageHandler> handler);
  bool OnMessageReceived(const runtime_base::HostMessage& message) override;

  size_t handler_count() const { return handlers_.size(); }

 private:
  std::vector<std::unique_ptr<AuxiliaryMessageHandler>> handlers_;
};

}  // namespace app

#endif  // APP_API_AUXILIARY_PROCESS_CLIENT_H_
