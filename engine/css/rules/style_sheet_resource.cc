#include "engine/css/rules/style_sheet_resource.h"

#include <algorithm>

namespace engine {

namespace {
StyleSheetFetcher* g_fetcher = nullptr;
}  // namespace

StyleSheetResource::StyleSheetResource(runtime_base::ParsedUrl url, RefString url_text)
    : url_(url), url_text_(std::move(url_text)), response_url_(std::move(url)) {}

void StyleSheetResource::Finish(int32_t status, RefString text) {
  status_ = status;
  text_ = std::move(text);
  // A client may remove itself or others while being told: each is told only while it is
  // still registered.
  std::vector<StyleSheetResourceClient*> clients = clients_;
  for (StyleSheetResourceClient* client : clients) {
    if (HasClient(client)) Tell(client);
  }
}

void StyleSheetResource::AddClient(StyleSheetResourceClient* client) {
  clients_.push_back(client);
  if (IsFinished()) Tell(client);
}

void StyleSheetResource::RemoveClient(StyleSheetResourceClient* client) {
  auto found = std::find(clients_.begin(), clients_.end(), client);
  if (found != clients_.end()) clients_.erase(found);
}

bool StyleSheetResource::HasClient(const StyleSheetResourceClient* client) const {
  return std::find(clients_.begin(), clients_.end(), client) != clients_.end();
}

void StyleSheetResource::Tell(StyleSheetResourceClient* client) {
  client->OnSheetFinished(url_text_, response_url_, referrer_policy_, charset_, this);
}

void SetStyleSheetFetcher(StyleSheetFetcher* fetcher) { g_fetcher = fetcher; }

StyleSheetFetcher* GetStyleSheetFetcher() { return g_fetcher; }

}  // namespace engine
