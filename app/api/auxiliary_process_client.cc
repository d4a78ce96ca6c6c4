/*
 * Offers a host message to the added handlers in turn and stops at the first that answers true, so
 * later ones never see it.
 */
#include "app/api/auxiliary_process_client.h"

namespace app {

AuxiliaryProcessClient::AuxiliaryProcessClient() = default;

AuxiliaryProcessClient::~AuxiliaryProcessClient() {
  // Resetting from the front fixes the destruction order, which the vector's own destructor leaves
  // unspecified.
  for (std::unique_ptr<AuxiliaryMessageHandler>& handler : handlers_) handler.reset();
}

void AuxiliaryProcessClient::AddHandler(std::unique_ptr<AuxiliaryMessageHandler> handler) {
  handlers_.push_back(std::move(handler));
}

bool AuxiliaryProcessClient::OnMessageReceived(const runtime_base::HostMessage& message) {
  for (const std::unique_ptr<AuxiliaryMessageHandler>& handler : handlers_) {
    if (handler->OnMessageReceived(message)) return true;
  }
  return false;
}

}  // namespace app
