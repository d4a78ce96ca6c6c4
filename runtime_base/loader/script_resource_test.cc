/*
 * Follows one handler through empty, stored, replaced and cleared states, checking that lookups
 * answer only for the current tag and that an entry already handed out outlives its replacement.
 */
#include "runtime_base/loader/script_resource.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(ScriptResourceTest, TheHandlerKeepsOneEntryFoundOnlyByItsTag) {
  base::RefPtr<ScriptResource> resource = ScriptResource::Create(
      "https://a.example/app.js", ResponseHeaders::FromStatus(200), "offline-cache", "UTF-8");
  EXPECT_EQ(resource->url(), "https://a.example/app.js");
  EXPECT_EQ(resource->cache_storage_cache_name(), "offline-cache");
  CachedMetadataHandler* handler = resource->cached_metadata_handler();
  EXPECT_EQ(handler->Encoding(), "UTF-8");
  EXPECT_EQ(handler->GetCachedMetadata(7), nullptr);

  const uint8_t first[] = {1, 2, 3};
  handler->SetCachedMetadata(7, first, sizeof(first), kCacheLocally);
  // This reference is held on purpose: it is read again after the handler has moved on to another
  // entry.
  base::RefPtr<CachedMetadata> entry = handler->GetCachedMetadata(7);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->tag(), 7u);
  EXPECT_EQ(entry->payload_size(), 3u);
  EXPECT_EQ(entry->payload()[2], 3);
  EXPECT_EQ(entry->bytes().size(), 7u);  // the tag first
  EXPECT_EQ(handler->GetCachedMetadata(8), nullptr);
  EXPECT_EQ(resource->last_cache_type(), kCacheLocally);

  // A new entry replaces the old one; an entry held elsewhere stays as it was.
  handler->SetCachedMetadata(8, nullptr, 0, kSendToPlatform);
  EXPECT_EQ(handler->GetCachedMetadata(7), nullptr);
  ASSERT_NE(handler->GetCachedMetadata(8), nullptr);
  // A null payload of size 0 still makes an entry, made of the tag alone, which differs from
  // having none.
  EXPECT_EQ(handler->GetCachedMetadata(8)->payload_size(), 0u);
  // The replacement made a new object, so the first entry still has its 3 bytes.
  EXPECT_EQ(entry->payload_size(), 3u);
  // Both stores count, including the one that replaced an entry.
  EXPECT_EQ(resource->store_count(), 2);
  handler->ClearCachedMetadata(kCacheLocally);
  EXPECT_EQ(handler->GetCachedMetadata(8), nullptr);
}

}  // namespace
}  // namespace runtime_base
