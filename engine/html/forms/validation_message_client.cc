/*
 * Keeps one client pointer per thread; the setter swaps it and hands back the old one, and the
 * pointer is borrowed, never deleted.
 */
#include "engine/html/forms/validation_message_client.h"

#include <utility>

namespace engine {
namespace {

thread_local ValidationMessageClient* g_validation_message_client = nullptr;

}  // namespace

ValidationMessageClient* SetValidationMessageClient(ValidationMessageClient* client) {
  return std::exchange(g_validation_message_client, client);
}

ValidationMessageClient* GetValidationMessageClient() { return g_validation_message_client; }

}  // namespace engine
