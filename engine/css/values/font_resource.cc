#include "engine/css/values/font_resource.h"

#include <algorithm>

namespace engine {

namespace {
FontFileFetcher* g_fetcher = nullptr;
}  // namespace

void FontResource::Finish(bool ok, std::string bytes) {
  status_ = ok ? kLoaded : kLoadError;
  bytes_ = std::move(bytes);
  std::vector<FontResourceClient*> clients = clients_;
  for (FontResourceClient* client : clients) {
    if (HasClient(client)) client->FontResourceFinished(this);
  }
}

void FontResource::AddClient(FontResourceClient* client) { clients_.push_back(client); }

void FontResource::RemoveClient(FontResourceClient* client) {
  auto found = std::find(clients_.begin(), clients_.end(), client);
  if (found != clients_.end()) clients_.erase(found);
}

bool FontResource::HasClient(const FontResourceClient* client) const {
  return std::find(clients_.begin(), clients_.end(), client) != clients_.end();
}

void SetFontFileFetcher(FontFileFetcher* fetcher) { g_fetcher = fetcher; }

FontFileFetcher* GetFontFileFetcher() { return g_fetcher; }

}  // namespace engine
