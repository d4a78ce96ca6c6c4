/*
 * Exercises the store through its public calls, with small limits so that the totals can be worked
 * out by hand. The fixture owns one store, and its helpers add entries and feed them filler bytes;
 * tests then inspect the entries through borrowed pointers. A test sets limits before adding
 * bodies, as a new store has limits of zero. Besides the accounting, the cases cover alias lookup,
 * decoding, downloaded bodies and the rescue of bytes from a dying resource.
 */
#include "engine/inspector/resource_traffic_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

// Needs a length of at least 1, because the first character is overwritten. That character lies
// above U+00FF and cannot be held in 8 bits, while the filler U+00E9 alone could be.
RefString Text16(uint32_t length) {
  std::u16string chars(length, u'\u00e9');
  chars[0] = u'\u4e2d';
  return RefString::Adopt(runtime_base::MakeStringRecord16(chars.data(), length));
}

RefString Chars(size_t n) { return Str(std::string(n, 'x').c_str()); }

class ResourceTrafficStoreTest : public ::testing::Test {
 protected:
  // The local shared pointer ends with this call, leaving the store as the owner. The returned
  // pointer therefore holds until the id is added again, removed or cleared, but survives
  // eviction.
  ResourceTrafficStoreEntry* Add(const char* id, const char* loader = "1.1") {
    auto entry = ResourceTrafficStoreEntry::Allocate();
    entry->request_id = Str(id);
    entry->loader_id = Str(loader);
    store_.AddEntry(entry);
    return entry.get();
  }
  void AddBytes(const char* id, size_t n) {
    std::vector<uint8_t> bytes(n, 'b');
    store_.AddData(Str(id), bytes.data(), bytes.size());
  }

  ResourceTrafficStore store_;
};

TEST_F(ResourceTrafficStoreTest, PerResourceLimitRefusesContentButPurgesOnData) {
  store_.SetLimits(1000, 50);
  ResourceTrafficStoreEntry* a = Add("a");
  // Content over the limit is refused; the entry stays open for a shorter text.
  store_.SetContent(Str("a"), Chars(51), false);
  EXPECT_TRUE(a->content.IsNull());
  EXPECT_FALSE(a->purged);
  // Exactly 50 is accepted, since the store refuses sizes strictly greater than the limit.
  store_.SetContent(Str("a"), Chars(50), false);
  EXPECT_EQ(a->content.Length(), 50u);
  EXPECT_EQ(store_.current_total(), 50u);

  // Data that takes the buffer over the limit purges the entry for good.
  ResourceTrafficStoreEntry* b = Add("b");
  AddBytes("b", 30);
  // 30 + 21 = 51 passes the limit of 50, so the 30 bytes already held go as well.
  AddBytes("b", 21);
  EXPECT_TRUE(b->purged);
  EXPECT_EQ(b->data, nullptr);
  // Both ways in are tried on the closed entry; the sizes would fit, so the purged flag is what
  // turns them away.
  AddBytes("b", 1);
  store_.SetContent(Str("b"), Chars(1), false);
  EXPECT_EQ(b->data, nullptr);
  EXPECT_TRUE(b->content.IsNull());
  // What remains is the text of "a"; the 30 bytes of "b" were taken off again.
  EXPECT_EQ(store_.current_total(), 50u);
}

TEST_F(ResourceTrafficStoreTest, SixteenBitTextCountsTwoBytesPerCharacter) {
  store_.SetLimits(1000, 1000);
  Add("a");
  RefString text = Text16(7);
  // Guards the test itself: with 8-bit text the total below would be 7 and say nothing about
  // doubling.
  ASSERT_FALSE(text.Is8Bit());
  store_.SetContent(Str("a"), text, false);
  EXPECT_EQ(store_.current_total(), 14u);
}

TEST_F(ResourceTrafficStoreTest, EvictsOldestBodiesAndRefusesWhatNeverFits) {
  store_.SetLimits(100, 100);
  ResourceTrafficStoreEntry* a = Add("a");
  ResourceTrafficStoreEntry* b = Add("b");
  AddBytes("a", 60);
  EXPECT_FALSE(store_.EnsureRoom(101));  // above the maximum: nothing goes
  EXPECT_FALSE(a->purged);
  EXPECT_EQ(a->data->size(), 60u);

  // 60 of 100 are taken, so the room of 40 is too small and "a", the oldest, is evicted. The
  // pointer `a` can still be read because the entry stays in the map.
  AddBytes("b", 60);
  EXPECT_TRUE(a->purged);
  EXPECT_EQ(a->data, nullptr);
  EXPECT_EQ(b->data->size(), 60u);
  EXPECT_EQ(store_.current_total(), 60u);
}

TEST_F(ResourceTrafficStoreTest, ChunksOfOneRequestTakeOneQueuePlace) {
  store_.SetLimits(1000, 1000);
  ResourceTrafficStoreEntry* a = Add("a");
  // Forty chunks of 5 make a buffer of 200 bytes. The first text of 10 joins it for a total of
  // 210; the second finds a text in place, purges all 210 and leaves its own 12.
  for (int i = 0; i < 40; ++i) AddBytes("a", 5);
  store_.SetContent(Str("a"), Chars(10), false);
  store_.SetContent(Str("a"), Chars(12), false);
  EXPECT_EQ(store_.queue().size(), 1u);
  // Content set beside the buffer counts too; replacing it drops both.
  EXPECT_EQ(a->data, nullptr);
  EXPECT_EQ(store_.current_total(), 12u);
}

TEST_F(ResourceTrafficStoreTest, DataThenContentIsFreedWhole) {
  // The buffer and a content text set later are both freed (and uncounted) by eviction, so the
  // total stays true and later bodies keep finding room.
  store_.SetLimits(100, 100);
  for (int round = 0; round < 20; ++round) {
    std::string id = "r" + std::to_string(round);
    ResourceTrafficStoreEntry* entry = Add(id.c_str());
    AddBytes(id.c_str(), 30);
    store_.SetContent(Str(id.c_str()), Chars(20), false);
    EXPECT_EQ(entry->content.Length(), 20u) << round;
    // A round adds 30 + 20 = 50, so two rounds fill the store. From the third on, the new data
    // evicts the oldest entry whole, 100 - 50 + 30 = 80, and the text brings the total back to
    // 100. Freeing one body alone would make this figure drift.
    EXPECT_EQ(store_.current_total(), round == 0 ? 50u : 100u) << round;
  }
  ResourceTrafficStoreEntry* both = Add("both");
  AddBytes("both", 30);
  // Set directly on the entry, past the store's accounting, because the check concerns what Purge
  // itself answers: 30 + 20.
  both->content = Chars(20);
  EXPECT_EQ(both->Purge(), 50u);
}

TEST_F(ResourceTrafficStoreTest, ReplacedEntryStandsTwiceAndIsFreedOnce) {
  store_.SetLimits(100, 100);
  Add("a");
  AddBytes("a", 30);
  ResourceTrafficStoreEntry* again = Add("a");  // the request started anew under the same id
  // The 30 bytes of the replaced entry are uncounted at once, not when its old queue place comes
  // up.
  EXPECT_EQ(store_.current_total(), 0u);
  AddBytes("a", 40);
  Add("b");
  ResourceTrafficStoreEntry* c = Add("c");
  AddBytes("b", 30);
  // The places are "a" from the replaced entry, "a" from the new one, and "b".
  EXPECT_EQ(store_.queue().size(), 3u);
  // Room for 60 takes the queue's first place ("a", the new entry) and no more.
  AddBytes("c", 60);
  EXPECT_TRUE(again->purged);
  EXPECT_EQ(c->data->size(), 60u);
  // Before the call 40 + 30 = 70 were counted. Evicting "a" leaves 30, which makes room for 60, so
  // "b" stays and the total is 30 + 60.
  EXPECT_EQ(store_.current_total(), 90u);
}

TEST_F(ResourceTrafficStoreTest, EvictionEndsWhenTheQueueRunsEmpty) {
  store_.SetLimits(100, 100);
  ResourceTrafficStoreEntry* a = Add("a");
  store_.AdjustTotal(80);  // bytes counted with nothing queued
  AddBytes("a", 50);
  // 20 bytes are free and there is nothing to evict, so the chunk is refused before a buffer is
  // made.
  EXPECT_EQ(a->data, nullptr);
  EXPECT_FALSE(store_.EnsureRoom(50));
  // 100 - 80 leaves exactly 20, and an exact fit is enough.
  EXPECT_TRUE(store_.EnsureRoom(20));
}

TEST_F(ResourceTrafficStoreTest, ClearKeepsOneLoadersEntriesUncounted) {
  store_.SetLimits(100, 100);
  store_.Clear(RefString());  // no entries: nothing changes
  // With no entries Clear returns before it resets the total, so the 7 shows whether it did
  // anything. It is taken off again to start the next part from zero.
  store_.AdjustTotal(7);
  store_.Clear(Str("1.1"));
  EXPECT_EQ(store_.current_total(), 7u);
  store_.AdjustTotal(-7);

  ResourceTrafficStoreEntry* kept = Add("a", "1.1");
  Add("b", "1.2");
  AddBytes("a", 10);
  AddBytes("b", 10);
  store_.AddAlias(Str("x"), Str("a"));
  store_.Clear(Str("1.1"));
  EXPECT_EQ(store_.AllEntries().size(), 1u);
  EXPECT_EQ(store_.Find(Str("a")), kept);
  EXPECT_EQ(kept->data->size(), 10u);
  EXPECT_EQ(store_.current_total(), 0u);
  // Zero capacity shows that the slots were released, not merely emptied.
  EXPECT_EQ(store_.queue().capacity(), 0u);
  // Its uncounted bytes do not come off the total of others.
  ResourceTrafficStoreEntry* c = Add("c", "1.1");
  AddBytes("c", 10);
  store_.SetContent(Str("a"), Chars(5), false);
  // 10 bytes of "c" plus the new text of 5. The 10 bytes that "a" kept through Clear stay outside
  // the total.
  EXPECT_EQ(store_.current_total(), 15u);
  EXPECT_EQ(c->data->size(), 10u);
}

TEST_F(ResourceTrafficStoreTest, RecordedRequestsFollowAliasesEvenInACycle) {
  store_.SetLimits(100, 100);
  ResourceTrafficStoreEntry* a = Add("a");
  auto request = RecordedRequest::Allocate();
  request->method = Str("POST");
  store_.SetRecordedRequest(Str("a"), request);
  EXPECT_EQ(a->recorded_request, request);

  store_.AddAlias(Str("b"), Str("a"));
  store_.AddAlias(Str("c"), Str("b"));
  // The lookup takes two steps, from "c" to "b" to "a", and reads the request from the entry of
  // "a".
  EXPECT_EQ(store_.RecordedRequestFor(Str("c")), request);
  EXPECT_EQ(store_.RecordedRequestFor(Str("zz")), nullptr);
  EXPECT_EQ(store_.RecordedRequestFor(RefString()), nullptr);

  // An id without an entry hands the request to every alias source naming it, and only those.
  ResourceTrafficStoreEntry* p = Add("p");
  ResourceTrafficStoreEntry* q = Add("q");
  ResourceTrafficStoreEntry* other = Add("other");
  store_.AddAlias(Str("p"), Str("gone"));
  store_.AddAlias(Str("q"), Str("gone"));
  store_.AddAlias(Str("other"), Str("elsewhere"));
  auto second = RecordedRequest::Allocate();
  // No entry is named "gone", so the request travels backwards along the aliases to "p" and "q".
  store_.SetRecordedRequest(Str("gone"), second);
  EXPECT_EQ(p->recorded_request, second);
  EXPECT_EQ(q->recorded_request, second);
  EXPECT_EQ(other->recorded_request, nullptr);

  // A cycle of aliases ends.
  store_.AddAlias(Str("m"), Str("n"));
  store_.AddAlias(Str("n"), Str("m"));
  EXPECT_EQ(store_.RecordedRequestFor(Str("m")), nullptr);
  // There is nothing to compare here: the walk goes from "m" to "n" and back to "m", and returning
  // at all is the result.
  store_.SetRecordedRequest(Str("m"), second);
}

TEST_F(ResourceTrafficStoreTest, DecodesStoredBytesByType) {
  struct Case {
    const char* mime;
    const char* encoding;
    std::string bytes;
    const char* content;
    bool base64;
  } cases[] = {
      {"text/html", "", "<p>\xC3\xA9</p>", "<p>\xC3\xA9</p>", false},
      {"application/json; charset=utf-8", "utf-8", "{}", "{}", false},
      {"text/plain", "ISO-8859-1", "caf\xE9", "caf\xC3\xA9", false},
      {"image/png", "", std::string("\x89PNG", 4), "iVBORw==", true},
      {"", "", "ab", "YWI=", true},
      // Without an encoding, plain text is read as the frame tree reads a text resource's bytes.
      {"text/plain", "", "caf\xE9", "caf\xC3\xA9", false},
      {"text/css", "", "a{}", "a{}", false},
  };
  store_.SetLimits(1000, 1000);
  for (const Case& c : cases) {
    // Adding "a" anew replaces the entry of the case before, so the buffer, the type and the
    // encoding start empty.
    ResourceTrafficStoreEntry* e = Add("a");
    e->mime_type = Str(c.mime);
    e->text_encoding_name = Str(c.encoding);
    store_.AddData(Str("a"), reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    int64_t change = e->DecodeDataToContent();
    // Compared as UTF-8, whatever width the text is stored in: the single byte E9 of the Latin-1
    // cases must come out as C3 A9.
    EXPECT_EQ(RefStringToUtf8(e->content), c.content) << c.mime;
    EXPECT_EQ(e->base64, c.base64) << c.mime;
    EXPECT_EQ(e->data, nullptr);
    // The expected change is computed with StoredTextSize because the size depends on the text's
    // width. The change is not passed to the store, so its total is not checked here.
    EXPECT_EQ(change, static_cast<int64_t>(StoredTextSize(e->content)) -
                          static_cast<int64_t>(c.bytes.size()));
  }
}

TEST_F(ResourceTrafficStoreTest, ApplyResponseTypesADownloadedBody) {
  // The rows go down the order of sources: a header that loses its parameter and its capitals, an
  // empty header that gives way to the MIME type, and neither, which ends at the fixed type.
  struct Case {
    const char* header;
    const char* mime;
    const char* type;
  } cases[] = {
      {"Application/PDF; name=x", "text/html", "application/pdf"},
      {"", "text/html", "text/html"},
      {nullptr, "", "text/plain"},
  };
  store_.SetLimits(100, 100);
  for (const Case& c : cases) {
    ResourceTrafficStoreEntry* e = Add("a");
    ResourceTrafficResponseFacts facts;
    facts.mime_type = Str(c.mime);
    facts.http_status = 200;
    facts.downloaded_file_path = "/tmp/body";
    // A null header is left out of the map altogether, which differs from the row where it is
    // present but empty.
    if (c.header != nullptr) facts.headers["content-type"] = c.header;
    store_.ApplyResponse(Str("a"), Str("4.1"), facts);
    EXPECT_EQ(RefStringToUtf8(e->frame_id), "4.1");
    EXPECT_EQ(e->http_status, 200);
    ASSERT_NE(e->download_handle, nullptr);
    EXPECT_EQ(e->download_handle->content_type, c.type);
    EXPECT_EQ(e->download_handle->length, -1);
    EXPECT_EQ(e->download_handle->blob->data().items[0].path, "/tmp/body");
  }
  ResourceTrafficStoreEntry* plain = Add("b");
  // Default facts carry no file path, so no handle is made.
  store_.ApplyResponse(Str("b"), Str("4.1"), ResourceTrafficResponseFacts{});
  EXPECT_EQ(plain->download_handle, nullptr);
}

// By default an unreachable resource that finished with status 200 and holds neither bytes nor
// text; tests change the fields that matter to them. An empty vector is reported as null, as the
// interface asks.
class FakeCachedResource : public ResourceTrafficCachedResource {
 public:
  bool IsReachable() const override { return reachable; }
  int LoadStatus() const override { return status; }
  const std::vector<uint8_t>* Bytes() const override { return bytes.empty() ? nullptr : &bytes; }
  int32_t ResponseHttpStatus() const override { return http; }
  bool Content(RefString* text, bool* base64) const override {
    if (content == nullptr) return false;
    MakeRefString(text, content);
    *base64 = false;
    return true;
  }
  bool reachable = false;
  int status = 2;
  std::vector<uint8_t> bytes;
  int32_t http = 200;
  const char* content = nullptr;
};

TEST_F(ResourceTrafficStoreTest, SavesADyingResourcesBody) {
  store_.SetLimits(100, 100);
  // The fakes live on the stack and entries hold plain pointers to them, so following must have
  // stopped by the end of the test; the null checks on `a` and `c` cover this.
  FakeCachedResource loading;
  loading.status = 1;
  loading.bytes = {'a', 'b', 'c'};
  FakeCachedResource finished;
  finished.content = "done";
  FakeCachedResource failed;
  failed.http = 404;
  failed.content = "missing";

  ResourceTrafficStoreEntry* a = Add("a");
  a->cached_resource = &loading;
  loading.reachable = true;
  a->SaveDyingResource();
  EXPECT_EQ(a->cached_resource, &loading);  // still in use: followed on
  loading.reachable = false;
  a->SaveDyingResource();
  EXPECT_EQ(a->data->size(), 3u);
  EXPECT_EQ(a->cached_resource, nullptr);

  ResourceTrafficStoreEntry* b = Add("b");
  b->cached_resource = &finished;
  b->SaveDyingResource();
  EXPECT_EQ(RefStringToUtf8(b->content), "done");

  ResourceTrafficStoreEntry* c = Add("c");
  c->cached_resource = &failed;
  c->SaveDyingResource();
  EXPECT_TRUE(c->content.IsNull());
  EXPECT_EQ(c->cached_resource, nullptr);
  // 3 bytes from the interrupted load plus the 4 characters of "done"; the body of the 404 adds
  // nothing.
  EXPECT_EQ(store_.current_total(), 7u);
}

}  // namespace
}  // namespace engine
