/*
 * Keeps the state, bytes and client list of one font file, holds the global fetcher pointer and
 * matches format hints. A resource moves from pending to loaded or failed through Finish, which
 * stores the bytes before it calls any client, so callbacks see the final state.
 */
#include "engine/css/values/font_resource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/loader/mime_types.h"

namespace engine {

namespace {
FontFileFetcher* g_fetcher = nullptr;
}  // namespace

const std::string& FontResource::bytes() const {
  // Allocated once and never freed, so the returned reference stays valid even during shutdown.
  static const std::string* const kNone = new std::string;
  return bytes_ != nullptr ? *bytes_ : *kNone;
}

std::string FontResource::MimeType() const {
  return bytes_ != nullptr ? runtime_base::SniffMimeType(*bytes_) : std::string();
}

void FontResource::Finish(bool ok, std::string bytes) {
  status_ = ok ? kLoaded : kLoadError;
  bytes_ = std::make_shared<const std::string>(std::move(bytes));
  // Callbacks may add or remove clients, so the loop walks a copy, and HasClient skips those
  // removed by an earlier callback.
  std::vector<FontResourceClient*> clients = clients_;
  for (FontResourceClient* client : clients) {
    if (HasClient(client)) client->FontResourceFinished(this);
  }
}

// Duplicates are kept: a client added twice needs two removals.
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

bool IsSupportedFontFormat(const RefString& format) {
  if (format.IsNull()) return true;
  static const char* const kFormats[] = {"truetype", "opentype", "woff", "woff2", "collection"};
  const std::string text = RefStringToUtf8(format);
  for (const char* known : kFormats) {
    if (text.size() == std::strlen(known) &&
        std::equal(text.begin(), text.end(), known, [](char a, char b) {
          // Only the hint is lowercased, so kFormats entries must be lowercase; "WOFF2" matches
          // "woff2".
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return true;
    }
  }
  return false;
}

}  // namespace engine
