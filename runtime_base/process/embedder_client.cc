/*
 * Keeps the process's client in one atomic pointer; the release store pairs with the acquire load,
 * so a thread that reads the pointer also sees the client fully constructed.
 */
#include "runtime_base/process/embedder_client.h"

#include <atomic>

namespace runtime_base {

namespace {
std::atomic<EmbedderClient*> g_client{nullptr};
}  // namespace

EmbedderClient::EmbedderClient() = default;

EmbedderClient::~EmbedderClient() {
  EmbedderClient* self = this;
  // Fails without effect when another client has since been registered, so that registration
  // stays.
  g_client.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

std::string EmbedderClient::ProductName() const { return "runtime"; }

void RegisterEmbedderClient(EmbedderClient* client) {
  g_client.store(client, std::memory_order_release);
}

EmbedderClient* GetEmbedderClient() { return g_client.load(std::memory_order_acquire); }

}  // namespace runtime_base
