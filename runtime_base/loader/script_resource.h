// ScriptResource: a script the loader fetched, as script compilation sees it: its response URL
// and headers, the cache-storage cache its response came from (empty: none), and its
// CachedMetadataHandler, which keeps the entry that compilation stores beside the resource (a
// compiled-code cache or a time stamp); CachedMetadata, one such entry.
//
//   base::RefPtr<runtime_base::ScriptResource> script =
//       runtime_base::ScriptResource::Create("https://a.example/app.js", headers);
//   script->cached_metadata_handler()->SetCachedMetadata(tag, bytes, size, kCacheLocally);
//   base::RefPtr<runtime_base::CachedMetadata> entry =
//       script->cached_metadata_handler()->GetCachedMetadata(tag);   // null for another tag
//
// The handler keeps one entry in memory: storing replaces the one before, and a lookup answers
// only for the tag the entry was stored under. An entry's bytes are its 4-byte tag (in the
// machine's order) followed by its payload. Entries are never written to disk yet (the cache
// type is kept for when they are). A resource and its handler belong to the loading thread.
//
// The resource also keeps the body as it arrives (its data buffer, shared by counted reference),
// its load status, whether the request revalidates a cached copy, and whether its URL is of the
// HTTP family: what background script parsing reads before it takes a script on.

#ifndef RUNTIME_BASE_LOADER_SCRIPT_RESOURCE_H_
#define RUNTIME_BASE_LOADER_SCRIPT_RESOURCE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/resource_data_buffer.h"
#include "runtime_base/loader/response_headers.h"

namespace runtime_base {

// Cache types of stored entries: also sent on to the disk cache, or kept with the resource only.
inline constexpr int32_t kSendToPlatform = 0;
inline constexpr int32_t kCacheLocally = 1;

// Load statuses of a resource: not asked for, on its way, then ended (above kResourcePending).
inline constexpr int32_t kResourceNotStarted = 0;
inline constexpr int32_t kResourcePending = 1;
inline constexpr int32_t kResourceCached = 2;
inline constexpr int32_t kResourceLoadError = 3;

class CachedMetadata final : public base::RefCountedObject {
 public:
  static base::RefPtr<CachedMetadata> Create(uint32_t tag, const uint8_t* payload, size_t size);

  uint32_t tag() const;
  // The payload after the tag.
  const uint8_t* payload() const { return bytes_.data() + sizeof(uint32_t); }
  size_t payload_size() const { return bytes_.size() - sizeof(uint32_t); }
  // The tag and the payload, as stored.
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  explicit CachedMetadata(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::vector<uint8_t> bytes_;
};

class CachedMetadataHandler {
 public:
  virtual ~CachedMetadataHandler() = default;
  // Stores `size` bytes under `tag`, replacing the entry kept before.
  virtual void SetCachedMetadata(uint32_t tag, const uint8_t* data, size_t size,
                                 int32_t cache_type) = 0;
  // Drops the entry.
  virtual void ClearCachedMetadata(int32_t cache_type) = 0;
  // The entry when it was stored under `tag`, else null.
  virtual base::RefPtr<CachedMetadata> GetCachedMetadata(uint32_t tag) const = 0;
  // The name of the text encoding the resource was decoded with.
  virtual std::string Encoding() const = 0;
};

class ScriptResource final : public base::RefCountedObject {
 public:
  static base::RefPtr<ScriptResource> Create(std::string url, ResponseHeaders headers = {},
                                             std::string cache_storage_cache_name = {},
                                             std::string encoding = "UTF-8");

  const std::string& url() const { return url_; }
  const ResponseHeaders& response_headers() const { return headers_; }
  // The cache-storage cache the response was served from, empty for a network response.
  const std::string& cache_storage_cache_name() const { return cache_storage_cache_name_; }
  CachedMetadataHandler* cached_metadata_handler() { return &handler_; }

  // The body received so far (never null); DataBuffer adds a reference for the caller.
  ResourceDataBuffer* data() const { return data_.get(); }
  base::RefPtr<ResourceDataBuffer> DataBuffer() const { return data_; }
  // Adds `length` bytes that arrived to the body.
  void AppendData(const uint8_t* bytes, size_t length) { data_->Append(bytes, length); }

  int32_t load_status() const { return load_status_; }
  void set_load_status(int32_t status) { load_status_ = status; }
  // Whether the request revalidates a copy the cache holds (its body may not be the one parsed).
  bool is_revalidating() const { return revalidating_ != 0; }
  void set_revalidating(bool revalidating) { revalidating_ = revalidating ? 1 : 0; }
  // Whether the URL's scheme is http or https (in any case).
  bool UrlIsHttpFamily() const;

  // What was stored and cleared, for the code that watches the cache (tests, traces).
  int32_t store_count() const { return handler_.store_count; }
  int32_t last_cache_type() const { return handler_.last_cache_type; }

 private:
  class MemoryHandler final : public CachedMetadataHandler {
   public:
    explicit MemoryHandler(std::string encoding) : encoding_(std::move(encoding)) {}
    void SetCachedMetadata(uint32_t tag, const uint8_t* data, size_t size,
                           int32_t cache_type) override;
    void ClearCachedMetadata(int32_t cache_type) override;
    base::RefPtr<CachedMetadata> GetCachedMetadata(uint32_t tag) const override;
    std::string Encoding() const override { return encoding_; }

    int32_t store_count = 0;
    int32_t last_cache_type = -1;

   private:
    std::string encoding_;
    base::RefPtr<CachedMetadata> entry_;
  };

  ScriptResource(std::string url, ResponseHeaders headers, std::string cache_storage_cache_name,
                 std::string encoding);

  std::string url_;
  ResponseHeaders headers_;
  std::string cache_storage_cache_name_;
  MemoryHandler handler_;
  base::RefPtr<ResourceDataBuffer> data_;
  int32_t load_status_ = kResourceNotStarted;
  uint8_t revalidating_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_SCRIPT_RESOURCE_H_
