// FontResource: one font file as the loader fetches it for a document: its URL, how the fetch
// stands, the bytes once they arrived, and the clients told when it ends. And FontFileFetcher,
// the loader's side: it turns a request into a resource (the same resource for a URL it has
// fetched already) and hears when a style value uses a resource it holds again.
//
//   FontResource* font = GetFontFileFetcher()->FetchFont(*document, request);
//   font->AddClient(client);               // told once, when the fetch ends
//   font->Finish(true, bytes);             // (the loader)
//
// Clients are not owned: each removes itself before it dies. The frame layer installs the
// fetcher (SetFontFileFetcher); without one every fetch fails. Main thread.

#ifndef ENGINE_CSS_VALUES_FONT_RESOURCE_H_
#define ENGINE_CSS_VALUES_FONT_RESOURCE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class Document;
class FontResource;

class FontResourceClient {
 public:
  virtual ~FontResourceClient() = default;
  virtual void FontResourceFinished(FontResource* resource) {}
  // A fixed name for the loader's records.
  virtual const char* DebugName() const = 0;
};

class FontResource {
 public:
  static constexpr int32_t kNotStarted = 0;
  static constexpr int32_t kPending = 1;
  static constexpr int32_t kLoaded = 2;
  static constexpr int32_t kLoadError = 3;

  explicit FontResource(std::string url) : url_(std::move(url)) {}

  const std::string& url() const { return url_; }
  int32_t status() const { return status_; }
  bool IsFinished() const { return status_ >= kLoaded; }
  const std::string& bytes() const;
  // The bytes, shared rather than copied (null before they arrived), and their type by their
  // signature ("" when not known).
  const std::shared_ptr<const std::string>& shared_bytes() const { return bytes_; }
  std::string MimeType() const;

  void MarkPending() { status_ = kPending; }
  // Ends the fetch and tells the clients registered at that moment.
  void Finish(bool ok, std::string bytes);

  void AddClient(FontResourceClient* client);
  void RemoveClient(FontResourceClient* client);
  bool HasClient(const FontResourceClient* client) const;
  size_t client_count() const { return clients_.size(); }

  void Trace(GcTracer* tracer) const {}

 private:
  std::string url_;
  int32_t status_ = kNotStarted;
  std::shared_ptr<const std::string> bytes_;
  std::vector<FontResourceClient*> clients_;
};

// Cross-origin modes of a font fetch (as for images).
inline constexpr int32_t kFontNoCrossOrigin = 0;
inline constexpr int32_t kFontCrossOriginAnonymous = 1;

// The resource kind fonts are counted under in the fetcher's records.
inline constexpr int32_t kFontResourceKind = 9;

struct FontFileRequest {
  std::string url;
  // The referrer the value was parsed with and its policy code, which the fetcher applies.
  std::string referrer;
  int32_t referrer_policy = 0;
  // Who asked, for the fetcher's records.
  std::string initiator;
  // Passed through unchanged from the value.
  int32_t options = 0;
  // With kFontCrossOriginAnonymous the fetch checks access for the document's origin.
  int32_t cross_origin = kFontNoCrossOrigin;
};

class FontFileFetcher {
 public:
  virtual ~FontFileFetcher() = default;
  // A resource for the request, or null when the fetch is refused at once.
  virtual FontResource* FetchFont(Document& document, const FontFileRequest& request) = 0;
  // A value used a resource it fetched before (the fetcher's use records).
  virtual void DidReuseResource(Document& document, const std::string& url, FontResource& resource,
                                int32_t kind, const std::string& initiator) {}
};

// Installs the fetcher (null removes it). The caller keeps it alive while installed.
void SetFontFileFetcher(FontFileFetcher* fetcher);
FontFileFetcher* GetFontFileFetcher();

// Whether a source's format hint names a format the font decoder reads (an absent hint does).
bool IsSupportedFontFormat(const RefString& format);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_FONT_RESOURCE_H_
