#include "engine/frame/empty_page_client.h"

namespace engine {

EmptyPageClient& EmptyPageClient::Instance() {
  // Made once, under the language's thread-safe initialisation, and never destroyed.
  static EmptyPageClient* instance = new EmptyPageClient();
  return *instance;
}

}  // namespace engine
