/*
 * Starts the handler list with document conversion, so a handler added later sees only messages
 * that the earlier ones declined.
 */
#include "app/api/utility_process_client.h"

namespace app {

UtilityProcessClient::UtilityProcessClient(runtime_base::HostMessageSender* sender) {
  AddHandler(std::make_unique<DocumentConversionHandler>(sender));
}

UtilityProcessClient::~UtilityProcessClient() {
  // Reset one by one from the front, because the language does not fix the order in which a vector
  // destroys its elements.
  for (std::unique_ptr<UtilityMessageHandler>& handler : handlers_) handler.reset();
}

void UtilityProcessClient::AddHandler(std::unique_ptr<UtilityMessageHandler> handler) {
  handlers_.push_back(std::move(handler));
}

bool UtilityProcessClient::OnMessageReceived(const runtime_base::HostMessage& message) {
  for (const std::unique_ptr<UtilityMessageHandler>& handler : handlers_) {
    if (handler->OnMessageReceived(message)) return true;
  }
  return false;
}

}  // namespace app
