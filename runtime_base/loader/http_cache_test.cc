#include "runtime_base/loader/http_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_thread_services.h"

#include "base/files/atomic_file_write.h"
#include "base/files/temporary_directory.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/url_request.h"

namespace runtime_base {
namespace {

void Answer(TestHttpConnection& c, const std::string& status, const std::string& headers,
            const std::string& body) {
  c.Write("HTTP/1.1 " + status + "\r\n" + headers +
          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

class HttpCacheTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.CreateUnique());
    server_.Route("/fresh", [this](const TestHttpRequest&, TestHttpConnection& c) {
      ++fresh_hits_;
      Answer(c, "200 OK", "Cache-Control: max-age=3600\r\n",
             "fresh " + std::to_string(fresh_hits_));
    });
    server_.Route("/stale", [this](const TestHttpRequest& request, TestHttpConnection& c) {
      ++stale_hits_;
      if (request.Header("if-none-match") == "\"v1\"") {
        ++revalidations_;
        Answer(c, "304 Not Modified", "ETag: \"v1\"\r\nCache-Control: max-age=0\r\n", "");
        return;
      }
      Answer(c, "200 OK", "ETag: \"v1\"\r\nCache-Control: max-age=0\r\n", "stale body");
    });
    server_.Route("/no-store", [this](const TestHttpRequest&, TestHttpConnection& c) {
      ++no_store_hits_;
      Answer(c, "200 OK", "Cache-Control: no-store, max-age=3600\r\n", "never kept");
    });
    server_.Route("/vary", [this](const TestHttpRequest& request, TestHttpConnection& c) {
      ++vary_hits_;
      Answer(c, "200 OK", "Cache-Control: max-age=3600\r\nVary: Accept-Language, X-Mode\r\n",
             "lang " + request.Header("accept-language") + " #" + std::to_string(vary_hits_));
    });
    server_.Route("/vary-any", [this](const TestHttpRequest&, TestHttpConnection& c) {
      ++vary_hits_;
      Answer(c, "200 OK", "Cache-Control: max-age=3600\r\nVary: *\r\n",
             "any #" + std::to_string(vary_hits_));
    });
    server_.Route("/ranged", [this](const TestHttpRequest& request, TestHttpConnection& c) {
      ++range_hits_;
      if (!request.Header("range").empty()) {
        Answer(c, "206 Partial Content",
               "Content-Range: bytes 0-1/10\r\nCache-Control: max-age=3600\r\n", "SV");
        return;
      }
      Answer(c, "200 OK", "Cache-Control: max-age=3600\r\n", "0123456789");
    });
    server_.Route("/big", [this](const TestHttpRequest&, TestHttpConnection& c) {
      ++big_hits_;
      Answer(c, "200 OK", "Cache-Control: max-age=3600\r\n", TestBodyPattern(kBigBody));
    });
    ASSERT_TRUE(server_.Start());
    bool in_memory = GetParam();
    base::FilePath file = folder_.path().AddAsciiComponent("Cache");
    net_.RunOn([this, in_memory, file] {
      std::unique_ptr<HttpCacheStore> store =
          in_memory ? HttpCacheStore::CreateInMemory(0) : HttpCacheStore::OpenSqlite(file, 0);
      store_ = store.get();
      net_.context()->set_http_exchange_factory(
          std::make_unique<HttpCacheLayer>(std::move(store), net_.context()->NewNetworkLayer()));
    });
  }

  base::TemporaryDirectory folder_;
  LoopbackHttpServer server_;
  NetworkTestThread net_;
  HttpCacheStore* store_ = nullptr;
  std::atomic<int> fresh_hits_{0}, stale_hits_{0}, revalidations_{0}, no_store_hits_{0};
  std::atomic<int> vary_hits_{0}, range_hits_{0}, big_hits_{0};
  // Larger than a piece of a body the SQLite store writes as it arrives.
  static constexpr size_t kBigBody = 2 * 1024 * 1024 + 12345;
};

FetchOptions WithHeaders(std::vector<std::pair<std::string, std::string>> headers) {
  FetchOptions options;
  options.setup = [headers](UrlRequest* request) {
    for (const auto& [name, value] : headers) request->SetExtraHeader(name, value);
  };
  return options;
}

// A varied response answers only requests whose varied headers are the same; another variant
// replaces it, and "Vary: *" is never kept.
TEST_P(HttpCacheTest, AVariedResponseAnswersOnlyTheSameRequestHeaders) {
  const std::string url = server_.Url("/vary");
  FetchOptions french = WithHeaders({{"Accept-Language", "fr"}});
  FetchOptions german = WithHeaders({{"Accept-Language", "de"}});
  FetchOptions french_mode = WithHeaders({{"Accept-Language", "fr"}, {"X-Mode", "a"}});
  EXPECT_EQ(net_.Fetch(url, french).body, "lang fr #1");
  EXPECT_EQ(net_.Fetch(url, french).body, "lang fr #1");
  EXPECT_EQ(net_.Fetch(url, german).body, "lang de #2");
  EXPECT_EQ(net_.Fetch(url, german).body, "lang de #2");
  EXPECT_EQ(net_.Fetch(url, french).body, "lang fr #3") << "one variant is kept per URL";
  EXPECT_EQ(net_.Fetch(url, french_mode).body, "lang fr #4") << "a header the first lacked";
  EXPECT_EQ(net_.Fetch(url, french_mode).body, "lang fr #4");
  EXPECT_EQ(vary_hits_, 4);

  vary_hits_ = 0;
  EXPECT_EQ(net_.Fetch(server_.Url("/vary-any")).body, "any #1");
  EXPECT_EQ(net_.Fetch(server_.Url("/vary-any")).body, "any #2");
}

// One byte range of a whole fresh response comes from the store as a 206; a partial answer of
// the server is never kept, and what the store cannot answer goes to the server.
TEST_P(HttpCacheTest, ARangeOfAKeptResponseIsAnsweredFromTheStore) {
  const std::string url = server_.Url("/ranged");
  FetchResult ranged_first = net_.Fetch(url, WithHeaders({{"Range", "bytes=0-1"}}));
  EXPECT_EQ(ranged_first.headers.status_code(), 206);
  EXPECT_EQ(ranged_first.body, "SV");
  EXPECT_EQ(net_.Fetch(url).body, "0123456789") << "the server's 206 was not kept";
  EXPECT_EQ(range_hits_, 2);
  struct Case {
    const char* range;
    const char* body;
    const char* content_range;
  } cases[] = {
      {"bytes=2-4", "234", "bytes 2-4/10"},
      {"bytes=7-", "789", "bytes 7-9/10"},
      {"bytes=-3", "789", "bytes 7-9/10"},
      {"bytes=8-100", "89", "bytes 8-9/10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    FetchResult part = net_.Fetch(url, WithHeaders({{"Range", c.range}}));
    EXPECT_EQ(part.headers.status_code(), 206);
    EXPECT_EQ(part.body, c.body);
    std::string value;
    EXPECT_TRUE(part.headers.GetValue("Content-Range", &value));
    EXPECT_EQ(value, c.content_range);
    EXPECT_EQ(part.headers.ContentLength(), static_cast<int64_t>(strlen(c.body)));
  }
  EXPECT_EQ(range_hits_, 2);
  // Past the end, several ranges, or on a condition: the server answers.
  for (const char* range : {"bytes=10-", "bytes=0-1,3-4"}) {
    EXPECT_EQ(net_.Fetch(url, WithHeaders({{"Range", range}})).body, "SV");
  }
  EXPECT_EQ(net_.Fetch(url, WithHeaders({{"Range", "bytes=2-4"}, {"If-Range", "\"x\""}})).body,
            "SV");
  EXPECT_EQ(range_hits_, 5);
  EXPECT_EQ(net_.Fetch(url).body, "0123456789") << "the whole entry is still there";
  EXPECT_EQ(range_hits_, 5);
}

// A body of several pieces is kept as it arrives and read back whole, or in a range that spans
// two pieces.
TEST_P(HttpCacheTest, ABodyOfManyPiecesIsKeptAndReadBack) {
  const std::string url = server_.Url("/big");
  const std::string body = TestBodyPattern(kBigBody);
  EXPECT_EQ(net_.Fetch(url).body, body);
  EXPECT_EQ(net_.Fetch(url).body, body);
  const int64_t edge = 1024 * 1024;
  FetchResult part = net_.Fetch(url, WithHeaders({{"Range", "bytes=" + std::to_string(edge - 5) +
                                                                "-" + std::to_string(edge + 4)}}));
  EXPECT_EQ(part.headers.status_code(), 206);
  EXPECT_EQ(part.body, body.substr(edge - 5, 10));
  EXPECT_EQ(big_hits_, 1);
}

// The partition's view of the store: its size in bytes, and clearing it.
TEST_P(HttpCacheTest, TheStoreOwnerReportsTheSizeAndClears) {
  net_.Fetch(server_.Url("/fresh"));
  HttpCacheStoreOwner* owner = nullptr;
  std::unique_ptr<HttpCacheStoreOwner> owned;
  std::vector<std::pair<std::string, std::string>> before, after;
  int cleared = 1;
  net_.RunOn([&] {
    auto* layer = static_cast<HttpCacheLayer*>(net_.context()->http_exchange_factory());
    owned = std::make_unique<HttpCacheStoreOwner>(layer->weak_store());
    owner = owned.get();
    EntryStore* store = nullptr;
    EXPECT_EQ(owner->OpenStore(&store, {}), kNetOk);
    ASSERT_NE(store, nullptr);
    before = store->GetStatistics();
    store->RemoveAllEntries(base::BindRepeating([](int* out, int rv) { *out = rv; }, &cleared));
    after = store->GetStatistics();
  });
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].first, kEntryStoreSizeStatistic);
  EXPECT_GT(std::stoll(before[0].second), 7);
  EXPECT_EQ(cleared, kNetOk);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].second, "0");
  EXPECT_EQ(net_.Fetch(server_.Url("/fresh")).body, "fresh 2");
  net_.RunOn([&] { owned.reset(); });
}

TEST_P(HttpCacheTest, FreshResponsesComeFromTheStoreAndStaleOnesAreRevalidated) {
  EXPECT_EQ(net_.Fetch(server_.Url("/fresh")).body, "fresh 1");
  FetchResult again = net_.Fetch(server_.Url("/fresh"));
  EXPECT_EQ(again.body, "fresh 1");
  EXPECT_EQ(again.headers.status_code(), 200);
  EXPECT_EQ(fresh_hits_, 1);

  EXPECT_EQ(net_.Fetch(server_.Url("/stale")).body, "stale body");
  FetchResult revalidated = net_.Fetch(server_.Url("/stale"));
  EXPECT_EQ(revalidated.body, "stale body");
  EXPECT_EQ(revalidated.headers.status_code(), 200);
  EXPECT_EQ(stale_hits_, 2);
  EXPECT_EQ(revalidations_, 1);

  EXPECT_EQ(net_.Fetch(server_.Url("/no-store")).body, "never kept");
  EXPECT_EQ(net_.Fetch(server_.Url("/no-store")).body, "never kept");
  EXPECT_EQ(no_store_hits_, 2);

  // A request with credentials neither reads nor fills the store; a POST drops the URL's entry.
  FetchOptions authorised;
  authorised.setup = [](UrlRequest* request) {
    request->SetExtraHeader("Authorization", "Basic dTpw");
  };
  EXPECT_EQ(net_.Fetch(server_.Url("/fresh"), authorised).body, "fresh 2");
  EXPECT_EQ(net_.Fetch(server_.Url("/fresh")).body, "fresh 1");
  FetchOptions post;
  post.setup = [](UrlRequest* request) { request->set_method("POST"); };
  net_.Fetch(server_.Url("/fresh"), post);
  EXPECT_EQ(net_.Fetch(server_.Url("/fresh")).body, "fresh 4");
  int64_t entries = -1;
  net_.RunOn([&] { entries = store_->entry_count(); });
  EXPECT_EQ(entries, 2);  // /fresh and /stale
}

INSTANTIATE_TEST_SUITE_P(InMemoryAndSqlite, HttpCacheTest, ::testing::Bool());

TEST(HttpCacheFreshnessTest, LifetimeFollowsTheStandardRules) {
  base::WallTime received;
  ASSERT_TRUE(base::WallTime::FromText("Tue, 01 Dec 2026 10:00:00 GMT", false, &received));
  struct Case {
    const char* headers;
    int64_t lifetime_seconds;
  };
  const Case cases[] = {
      {"Cache-Control: max-age=60\r\nExpires: Tue, 01 Dec 2026 11:00:00 GMT", 60},
      {"Cache-Control: public, MAX-AGE=\"30\"", 30},
      {"Date: Tue, 01 Dec 2026 10:00:00 GMT\r\nExpires: Tue, 01 Dec 2026 11:00:00 GMT", 3600},
      {"Date: Tue, 01 Dec 2026 10:00:00 GMT\r\nExpires: 0", 0},
      {"Date: Tue, 01 Dec 2026 10:00:00 GMT\r\nExpires: Tue, 01 Dec 2026 09:00:00 GMT", 0},
      {"Date: Tue, 01 Dec 2026 10:00:00 GMT\r\nLast-Modified: Tue, 01 Dec 2026 09:00:00 GMT", 360},
      {"Cache-Control: max-age=-5", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    ResponseHeaders headers;
    ASSERT_TRUE(headers.Parse(std::string("HTTP/1.1 200 OK\r\n") + c.headers + "\r\n\r\n"));
    EXPECT_EQ(FreshnessLifetime(headers, received).ToMicroseconds(), c.lifetime_seconds * 1000000);
  }
  ResponseHeaders aged;
  ASSERT_TRUE(aged.Parse("HTTP/1.1 200 OK\r\nCache-Control: max-age=100\r\nAge: 90\r\n\r\n"));
  EXPECT_TRUE(IsFresh(aged, received, received + base::Duration::FromSeconds(5)));
  EXPECT_FALSE(IsFresh(aged, received, received + base::Duration::FromSeconds(10)));
}

// What answers a login is the user's alone: neither a header of the caller's nor a login the
// transfer runs itself leaves a response in the store.
TEST(HttpCacheFreshnessTest, ResponsesToLoginsAreNotKept) {
  ResponseHeaders headers;
  ASSERT_TRUE(headers.Parse("HTTP/1.1 200 OK\r\nCache-Control: max-age=60\r\n\r\n"));
  HttpRequestRecord plain;
  EXPECT_TRUE(IsStorableResponse(plain, headers));
  HttpRequestRecord with_header;
  with_header.extra_headers.emplace_back("authorization", "Basic dTpw");
  EXPECT_FALSE(IsStorableResponse(with_header, headers));
  for (ConnectionAuthScheme scheme :
       {ConnectionAuthScheme::kNtlm, ConnectionAuthScheme::kNegotiate}) {
    HttpRequestRecord login;
    login.connection_auth.scheme = scheme;
    EXPECT_FALSE(IsStorableResponse(login, headers));
  }
}

HttpCacheEntry EntryOf(const std::string& body) {
  HttpCacheEntry entry;
  entry.headers = "HTTP/1.1 200 OK\r\n\r\n";
  entry.body = body;
  entry.response_time = base::WallTime::Now();
  return entry;
}

// The least recently used entry goes first, whichever store; the SQLite one keeps its entries
// and their order across a reopening, and a file that is no database is set aside.
TEST(HttpCacheStoreTest, TheLeastRecentlyUsedEntryIsEvicted) {
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  base::FilePath file = folder.path().AddAsciiComponent("Cache");
  const int64_t kEntry = 1 + 19 + 40;  // key, headers, body
  for (bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory);
    std::unique_ptr<HttpCacheStore> store = in_memory
                                                ? HttpCacheStore::CreateInMemory(kEntry * 2)
                                                : HttpCacheStore::OpenSqlite(file, kEntry * 2);
    ASSERT_NE(store, nullptr);
    const std::string body(40, 'x');
    store->Store("a", EntryOf(body));
    store->Store("b", EntryOf(body));
    HttpCacheEntry found;
    EXPECT_TRUE(store->Find("a", &found));
    store->Store("c", EntryOf(body));
    EXPECT_FALSE(store->Find("b", &found));
    EXPECT_TRUE(store->Find("a", &found));
    EXPECT_EQ(found.body, body);
    EXPECT_EQ(store->size(), kEntry * 2);
    store->Store("huge", EntryOf(std::string(1000, 'y')));  // larger than the whole store
    EXPECT_FALSE(store->Find("huge", &found));
    EXPECT_EQ(store->entry_count(), 2);
    if (in_memory) continue;
    struct stat status;
    ASSERT_EQ(stat(file.ToUtf8Text().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 077, 0u) << "the cache file is the user's alone";
    store.reset();
    store = HttpCacheStore::OpenSqlite(file, kEntry * 2);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->entry_count(), 2);
    store->Store("d", EntryOf(body));  // "c" was used before "a" last
    EXPECT_FALSE(store->Find("c", &found));
    EXPECT_TRUE(store->Find("a", &found));
  }
  // A key holding SQL stays a key.
  std::unique_ptr<HttpCacheStore> store = HttpCacheStore::OpenSqlite(file, 0);
  ASSERT_NE(store, nullptr);
  store->Store("x'); DROP TABLE entries; --", EntryOf("y"));
  HttpCacheEntry found;
  EXPECT_TRUE(store->Find("x'); DROP TABLE entries; --", &found));
  EXPECT_TRUE(store->Find("a", &found));
  store.reset();

  base::FilePath broken = folder.path().AddAsciiComponent("Broken");
  ASSERT_TRUE(base::WriteFileAtomically(broken, std::string(4096, '\x7f')));
  store = HttpCacheStore::OpenSqlite(broken, 0);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->entry_count(), 0);
  store->Store("k", EntryOf("v"));
  EXPECT_TRUE(store->Find("k", &found));
}

// A body written as it arrives replaces the key's entry only once complete; one that grows past
// the store's size, or is dropped unfinished, keeps nothing. A reader of a body in pieces that was
// replaced meanwhile fails instead of mixing two bodies.
TEST(HttpCacheStoreTest, ABodyIsWrittenAsItArrivesUpToTheStoresSize) {
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  base::FilePath file = folder.path().AddAsciiComponent("Cache");
  const int64_t kStore = 4 * 1024 * 1024;
  const std::string body = TestBodyPattern(2 * 1024 * 1024 + 100);
  // Appends `size` bytes in steps of 100000 (the pattern again and again); false once refused.
  auto write = [&](HttpCacheStore* store, const std::string& key, size_t size, bool commit) {
    std::unique_ptr<HttpCacheBodyWriter> writer = store->BeginStore(key, EntryOf(""));
    bool taken = true;
    for (size_t at = 0; at < size && taken; at += 100000) {
      const size_t step = std::min<size_t>(100000, size - at);
      taken = writer->Append(body.data() + at % (body.size() - step), step);
    }
    if (commit) writer->Commit();
    return taken;
  };
  for (bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory);
    std::unique_ptr<HttpCacheStore> store = in_memory ? HttpCacheStore::CreateInMemory(kStore)
                                                      : HttpCacheStore::OpenSqlite(file, kStore);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->max_size(), kStore);
    store->Store("k", EntryOf("old"));
    {
      std::unique_ptr<HttpCacheBodyWriter> writer = store->BeginStore("k", EntryOf(""));
      ASSERT_TRUE(writer->Append(body.data(), body.size()));
      HttpCacheEntry found;
      EXPECT_TRUE(store->Find("k", &found));
      EXPECT_EQ(found.body, "old") << "the old entry stays until the new one is complete";
      writer->Commit();
    }
    HttpCacheEntry head;
    std::unique_ptr<HttpCacheBodyReader> reader;
    ASSERT_TRUE(store->Open("k", &head, &reader));
    EXPECT_TRUE(head.body.empty());
    ASSERT_EQ(reader->size(), static_cast<int64_t>(body.size()));
    char piece[10];
    const int64_t edge = 1024 * 1024 - 5;
    const int first = reader->Read(edge, piece, 10);
    ASSERT_GE(first, 5);
    ASSERT_EQ(reader->Read(edge + first, piece + first, 10 - first), 10 - first);
    EXPECT_EQ(std::string(piece, 10), body.substr(edge, 10));
    EXPECT_EQ(reader->Read(reader->size(), piece, 10), 0);
    HttpCacheEntry whole;
    ASSERT_TRUE(store->Find("k", &whole));
    EXPECT_EQ(whole.body, body);
    const int64_t kept = store->size();

    EXPECT_FALSE(write(store.get(), "too big", kStore + 1, true));
    EXPECT_TRUE(write(store.get(), "dropped", 1500000, false));
    HttpCacheEntry found;
    EXPECT_FALSE(store->Find("too big", &found));
    EXPECT_FALSE(store->Find("dropped", &found));
    EXPECT_EQ(store->size(), kept);
    EXPECT_EQ(store->entry_count(), 1);

    // Replaced while a reader is at it: the reader's next piece fails (the memory store's reader
    // holds its own copy).
    store->Store("k", EntryOf("new"));
    EXPECT_EQ(reader->Read(2 * 1024 * 1024 + 1, piece, 4), in_memory ? 4 : -1);
    if (in_memory) continue;
    // Pieces the store no longer names are gone from the file.
    store.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.ToUtf8Text().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM body_pieces", -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(count, 0), 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
  }
}

// Under the address checker freed memory stays resident in its quarantine, so resident memory
// tells nothing there about what is held.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryTellsWhatIsHeld = false;
#else
constexpr bool kResidentMemoryTellsWhatIsHeld = true;
#endif

// The anonymous part of this process's resident set, in bytes: the memory it holds itself.
// File-backed pages are left out, since a loaded machine may drop this program's code pages and
// fault them in again during the test without anything more being held.
int64_t AnonymousResidentBytes() {
  FILE* status = fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kilobytes = -1;
  while (fgets(line, sizeof(line), status) != nullptr) {
    if (sscanf(line, "RssAnon: %ld kB", &kilobytes) == 1) break;
  }
  fclose(status);
  return kilobytes < 0 ? -1 : static_cast<int64_t>(kilobytes) * 1024;
}

// The bytes free to this user on the file system holding `path`.
int64_t FreeBytesAt(const base::FilePath& path) {
  struct statvfs info;
  if (statvfs(path.ToUtf8Text().c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

// A long test (a few seconds): with a store of 256 MB on disk, a 200 MB response is kept and then
// answered from the store, while this process's memory never grows by 100 MB: the body goes to
// the file as it arrives, and comes back from it in pieces.
TEST(HttpCacheLargeBodyTest, A200MegabyteResponseIsKeptWithoutBeingHeldInMemory) {
  constexpr size_t kBlock = 1024 * 1024;
  constexpr size_t kBlocks = 200;
  // The body: block i is the pattern's text from i on, so a block out of place shows.
  const std::string pattern = TestBodyPattern(kBlock + kBlocks);
  auto block = [&](size_t i) { return std::string_view(pattern).substr(i, kBlock); };
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  LoopbackHttpServer server;
  std::atomic<int> hits{0};
  server.Route("/large", [&](const TestHttpRequest&, TestHttpConnection& c) {
    ++hits;
    if (!c.Write("HTTP/1.1 200 OK\r\nCache-Control: max-age=3600\r\nContent-Length: " +
                 std::to_string(kBlock * kBlocks) + "\r\n\r\n")) {
      return;
    }
    for (size_t i = 0; i < kBlocks; ++i) {
      if (!c.Write(std::string(block(i)))) return;
    }
  });
  ASSERT_TRUE(server.Start());
  NetworkTestThread net;
  const base::FilePath file = folder.path().AddAsciiComponent("Cache");
  HttpCacheStore* store = nullptr;
  net.RunOn([&] {
    std::unique_ptr<HttpCacheStore> owned = HttpCacheStore::OpenSqlite(file, 256 * 1024 * 1024);
    store = owned.get();
    net.context()->set_http_exchange_factory(
        std::make_unique<HttpCacheLayer>(std::move(owned), net.context()->NewNetworkLayer()));
  });
  ASSERT_NE(store, nullptr);

  const int64_t before = AnonymousResidentBytes();
  ASSERT_GT(before, 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "from the server" : "from the store");
    size_t received = 0;
    bool same = true;
    int64_t peak = before;
    FetchOptions options;
    options.read_size = 64 * 1024;
    options.on_body = [&](const char* bytes, size_t size) {
      for (size_t at = 0; at < size && same;) {
        const size_t i = (received + at) / kBlock;
        const size_t within = (received + at) % kBlock;
        const size_t count = std::min(size - at, kBlock - within);
        same = i < kBlocks && block(i).substr(within, count) == std::string_view(bytes + at, count);
        at += count;
      }
      if (received / kBlock != (received + size) / kBlock)
        peak = std::max(peak, AnonymousResidentBytes());
      received += size;
    };
    FetchResult result = net.Fetch(server.Url("/large"), options);
    EXPECT_EQ(result.error, kNetOk);
    EXPECT_EQ(received, kBlock * kBlocks);
    EXPECT_TRUE(same) << "the body came back as it was sent";
    if (kResidentMemoryTellsWhatIsHeld) {
      EXPECT_LT(peak - before, 100 * 1024 * 1024) << "resident memory grew by " << (peak - before);
    }
  }
  int64_t kept = 0;
  net.RunOn([&] { kept = store->size(); });
  // A store that could not keep the body (a full disk, say) answers the second fetch from the
  // server again; the free space says whether the machine or the store is at fault.
  EXPECT_EQ(hits, 1) << "the second answer came from the server; the store holds " << kept
                     << " bytes, with " << FreeBytesAt(folder.path()) << " bytes free on its disk";
  EXPECT_GT(kept, static_cast<int64_t>(kBlock * kBlocks));
}

}  // namespace
}  // namespace runtime_base
