/*
 * Builds script resources and keeps the single metadata entry stored beside each. An entry is one
 * byte block with the tag in front of the payload, so it can be passed on whole; the handler
 * replaces or drops its reference to an entry and does not alter the entry's bytes, so a caller
 * still holding one keeps reading the old content.
 */
#include "runtime_base/loader/script_resource.h"

#include <string.h>

#include <utility>

#include "base/text/ascii_case.h"

namespace runtime_base {

// Copies the payload, so the caller's buffer may go away afterwards. A payload of 3 bytes gives a
// block of 7. `payload` may be null when `size` is 0, because the second copy is then skipped.
base::RefPtr<CachedMetadata> CachedMetadata::Create(uint32_t tag, const uint8_t* payload,
                                                    size_t size) {
  std::vector<uint8_t> bytes(sizeof(uint32_t) + size);
  memcpy(bytes.data(), &tag, sizeof(tag));
  if (size != 0) memcpy(bytes.data() + sizeof(tag), payload, size);
  return base::RefPtr<CachedMetadata>(new CachedMetadata(std::move(bytes)));
}

uint32_t CachedMetadata::tag() const {
  uint32_t tag;
  // Copied out bytewise, which needs no alignment of the vector's storage for uint32_t.
  memcpy(&tag, bytes_.data(), sizeof(tag));
  return tag;
}

void ScriptResource::MemoryHandler::SetCachedMetadata(uint32_t tag, const uint8_t* data,
                                                      size_t size, int32_t cache_type) {
  entry_ = CachedMetadata::Create(tag, data, size);
  ++store_count;
  last_cache_type = cache_type;
}

// Drops the entry whatever the cache type, and leaves the store count and last cache type as they
// were.
void ScriptResource::MemoryHandler::ClearCachedMetadata(int32_t) { entry_ = nullptr; }

base::RefPtr<CachedMetadata> ScriptResource::MemoryHandler::GetCachedMetadata(uint32_t tag) const {
  // A different tag is answered like an empty handler, so a caller never receives an entry stored
  // under another tag.
  if (entry_ == nullptr || entry_->tag() != tag) return nullptr;
  return entry_;
}

ScriptResource::ScriptResource(std::string url, ResponseHeaders headers,
                               std::string cache_storage_cache_name, std::string encoding)
    : url_(std::move(url)),
      headers_(std::move(headers)),
      cache_storage_cache_name_(std::move(cache_storage_cache_name)),
      handler_(std::move(encoding)),
      data_(base::MakeRefCounted<ResourceDataBuffer>()) {}

bool ScriptResource::UrlIsHttpFamily() const {
  return base::HasTextPrefix(url_, "http:", base::CaseMatching::kIgnoreAsciiCase) ||
         base::HasTextPrefix(url_, "https:", base::CaseMatching::kIgnoreAsciiCase);
}

base::RefPtr<ScriptResource> ScriptResource::Create(std::string url, ResponseHeaders headers,
                                                    std::string cache_storage_cache_name,
                                                    std::string encoding) {
  return base::RefPtr<ScriptResource>(new ScriptResource(std::move(url), std::move(headers),
                                                         std::move(cache_storage_cache_name),
                                                         std::move(encoding)));
}

}  // namespace runtime_base
