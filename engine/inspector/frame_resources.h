// What the frame-tree agent reads about the resources a frame's documents fetched: one record per
// resource (InspectedResource), the source that lists and finds them (FrameResourceSource), and
// the content loader that makes sure a resource's content is present before it is read
// (ResourceContentLoader).
//
//   engine::InspectedResource sheet;
//   sheet.kind = engine::kResourceKindStyleSheet;
//   sheet.url = "https://a.example/a.css";
//   sheet.bytes = std::make_shared<const std::string>("p { color: red }");
//
// The engine keeps no fetcher map or memory cache of its own yet: the page's inspection session
// answers from the commits of its frames (the document of each, kind 0, with the bytes it came
// with), and tests give sources of their own. The content loader's stand-in runs each task at once,
// since everything such a source holds is already loaded; the traffic domain's loader, which
// fetches what is missing, replaces it. Main thread only.

#ifndef ENGINE_INSPECTOR_FRAME_RESOURCES_H_
#define ENGINE_INSPECTOR_FRAME_RESOURCES_H_

#include <stdint.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class Document;

// The engine's resource kinds (the protocol's kinds are ResourceKindIndex's).
inline constexpr int32_t kResourceKindMainDocument = 0;
inline constexpr int32_t kResourceKindImage = 1;
inline constexpr int32_t kResourceKindStyleSheet = 2;
inline constexpr int32_t kResourceKindScript = 3;
inline constexpr int32_t kResourceKindFont = 4;
inline constexpr int32_t kResourceKindRaw = 5;
inline constexpr int32_t kResourceKindSvgDocument = 6;
inline constexpr int32_t kResourceKindTransformSheet = 7;
inline constexpr int32_t kResourceKindLinkPrefetch = 8;
inline constexpr int32_t kResourceKindTextTrack = 9;
inline constexpr int32_t kResourceKindImportDocument = 10;
inline constexpr int32_t kResourceKindMedia = 11;
inline constexpr int32_t kResourceKindManifest = 12;

// Load statuses: not started, loading, cached (loaded), failed.
inline constexpr int32_t kResourceNotStarted = 0;
inline constexpr int32_t kResourceLoading = 1;
inline constexpr int32_t kResourceCached = 2;
inline constexpr int32_t kResourceLoadError = 3;

// A data-buffering policy under which the resource's bytes are not kept.
inline constexpr int32_t kResourceDoNotBufferData = 1;

struct InspectedResource {
  int32_t kind = kResourceKindRaw;
  int32_t load_status = kResourceNotStarted;
  bool canceled = false;
  // The size of the bytes as they came (0: the resource is empty).
  int64_t encoded_size = 0;
  int32_t data_buffering_policy = 0;
  std::string url;
  // The response: its MIME type, its text encoding's name, its content length and its
  // last-modified time (seconds; NaN when the response gave none).
  RefString mime_type;
  RefString text_encoding_name;
  int64_t content_length = 0;
  double last_modified = std::nan("");
  // The bytes (null: no buffer is kept).
  std::shared_ptr<const std::string> bytes;
  // A style sheet's or a script's own decoded text (null when it has none), and a script's source
  // text kept when its bytes are not.
  RefString decoded_text;
  RefString script_source;
};

class FrameResourceSource {
 public:
  virtual ~FrameResourceSource() = default;
  // The resources `document`'s fetcher holds, in its own order.
  virtual std::vector<const InspectedResource*> DocumentResources(Document* document) = 0;
  // The fetcher's resource for `url` (null when none).
  virtual const InspectedResource* FetcherResource(Document* document, const std::string& url) = 0;
  // The documents `document` imported, in loader order.
  virtual std::vector<Document*> ImportedDocuments(Document* document) = 0;
  // The shared memory cache's entry for `url` under the cache of `document`'s fetcher.
  virtual const InspectedResource* MemoryCacheEntry(Document* document, const std::string& url) = 0;
  // The MIME type of the response that loaded `document` (its content type when unknown).
  virtual RefString LoaderMimeType(Document* document) = 0;
};

// Stand-in: runs each task at once, under the client id it is given; nothing waits, so Cancel has
// nothing to drop.
class ResourceContentLoader {
 public:
  // A new client's id: 1, 2, ...
  int32_t AddClient() { return ++client_counter_; }
  void EnsureLoaded(int32_t client_id, std::function<void()> task) {
    (void)client_id;
    task();
  }
  void Cancel(int32_t client_id) { (void)client_id; }

 private:
  int32_t client_counter_ = 0;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_FRAME_RESOURCES_H_
