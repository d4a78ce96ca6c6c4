#include "engine/frame/page.h"

#include "engine/frame/empty_page_client.h"

namespace engine {

Page::Page(PageClient* client) : client_(client) {}

Page::~Page() = default;

PageClient& Page::client() const {
  return client_ != nullptr ? *client_ : EmptyPageClient::Instance();
}

}  // namespace engine
