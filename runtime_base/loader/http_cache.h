// HttpCache: the response cache of a request context, behind the transaction factory.
//
//   auto store = runtime_base::HttpCacheStore::OpenSqlite(folder.AddAsciiComponent("Cache"),
//                                                         size);   // or CreateInMemory(size)
//   context->set_http_exchange_factory(std::make_unique<runtime_base::HttpCacheLayer>(
//       std::move(store), context->NewNetworkLayer()));
//
// GET responses are kept when the standard rules allow it: a storable status, no "no-store" on
// either side, no credentials on the request (nor an NTLM or Negotiate login), no "Vary: *". A
// kept response is answered from the store while it is fresh (max-age, else Expires against
// Date, else a tenth of the time since Last-Modified, less its age); once stale it is revalidated
// with If-None-Match and If-Modified-Since, and a 304 answer renews it. A response with Vary
// keeps the request's values of the headers it names, and answers only a request whose values
// are the same (one variant per URL: another one replaces it). A request for one byte range of a
// fresh whole response is answered from the store with a 206; other range requests pass through,
// and partial answers are never kept. Other methods pass through and drop the URL's entry. The
// store evicts the least recently used entries past its size (0: kDefaultSize). A body is handed
// to the store as it arrives and read back from it in pieces, so a store on disk keeps a body
// as large as itself without the body ever being whole in memory; one larger than the store is
// not kept.
// HttpCacheStoreOwner shows the store to the partition's scripts (its size and clearing).
// Network thread only.

#ifndef RUNTIME_BASE_LOADER_HTTP_CACHE_H_
#define RUNTIME_BASE_LOADER_HTTP_CACHE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/path/file_path.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/http_exchange.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/loader/response_headers.h"

namespace runtime_base {

struct HttpCacheEntry {
  // The response's status line and headers as ResponseHeaders::ToText writes them.
  std::string headers;
  std::string body;
  base::WallTime request_time;
  base::WallTime response_time;
  // The request's values of the headers the response varies on, as VaryTextOf writes them.
  std::string vary;
};

// A body written to the store as it arrives (HttpCacheStore::BeginStore). Destroyed without
// Commit, it keeps nothing.
class HttpCacheBodyWriter {
 public:
  virtual ~HttpCacheBodyWriter() = default;
  // False once the entry would be larger than the whole store, or the store cannot write it:
  // nothing is kept, and later calls are false too.
  virtual bool Append(const char* bytes, size_t size) = 0;
  // The entry, its body complete, replaces the key's entry; then the store evicts past its size.
  virtual void Commit() = 0;
};

// A kept body, read in pieces (HttpCacheStore::Open).
class HttpCacheBodyReader {
 public:
  virtual ~HttpCacheBodyReader() = default;
  virtual int64_t size() const = 0;
  // Up to `length` bytes from `offset`: their count, 0 at or past the end, -1 when the store can
  // no longer read them (the entry was replaced or removed meanwhile, or the file fails).
  virtual int Read(int64_t offset, char* buffer, int length) = 0;
};

class HttpCacheStore {
 public:
  static constexpr int64_t kDefaultSize = 80 * 1024 * 1024;

  virtual ~HttpCacheStore() = default;
  static std::unique_ptr<HttpCacheStore> CreateInMemory(int64_t max_size);
  // The store in the SQLite file `path` (made when missing). A file that cannot be opened as a
  // cache is set aside (".bad") and a fresh one made; null when that fails too.
  static std::unique_ptr<HttpCacheStore> OpenSqlite(const base::FilePath& path, int64_t max_size);

  // False when there is no entry for the key (or it cannot be read: it is dropped). A found entry
  // becomes the most recently used.
  virtual bool Find(const std::string& key, HttpCacheEntry* entry) = 0;
  // Adds or replaces the key's entry, then evicts past the size. An entry larger than the whole
  // store is not kept.
  virtual void Store(const std::string& key, const HttpCacheEntry& entry) = 0;
  virtual void Remove(const std::string& key) = 0;
  // Removes every entry.
  virtual void Clear() = 0;
  virtual int64_t size() const = 0;
  virtual int64_t entry_count() const = 0;
  // The size the store evicts past.
  virtual int64_t max_size() const = 0;

  // Like Find, but `head` gets the entry without its body, which `body` reads.
  virtual bool Open(const std::string& key, HttpCacheEntry* head,
                    std::unique_ptr<HttpCacheBodyReader>* body);
  // Starts an entry of `head` (its body empty) whose body is appended as it arrives. The key's
  // present entry stays until Commit.
  virtual std::unique_ptr<HttpCacheBodyWriter> BeginStore(const std::string& key,
                                                          HttpCacheEntry head);
  // The key's entry takes the headers and times of `head` and keeps its body; nothing happens
  // when there is no entry.
  virtual void Renew(const std::string& key, const HttpCacheEntry& head);
};

// The freshness rules, for a response received at `response_time` and read at `now`.
base::Duration FreshnessLifetime(const ResponseHeaders& headers, base::WallTime response_time);
base::Duration CurrentAge(const ResponseHeaders& headers, base::WallTime response_time,
                          base::WallTime now);
bool IsFresh(const ResponseHeaders& headers, base::WallTime response_time, base::WallTime now);
// Whether a GET response may be kept.
bool IsStorableResponse(const HttpRequestRecord& request, const ResponseHeaders& headers);

// The request's values of the headers the response's Vary names: "name: value\n" for each name
// (lower-cased, in the order given; "name\n" for a header the request lacks). False for "*",
// which no later request matches.
bool VaryTextOf(const ResponseHeaders& headers, const HttpRequestRecord& request,
                std::string* text);

// One byte range of a body of `size` bytes: "bytes=first-last", "bytes=first-" or
// "bytes=-suffix", the last position clipped to the body. False for several ranges, unreadable
// text, or a range that starts past the end (or an empty body).
bool ParseSingleByteRange(std::string_view text, int64_t size, int64_t* first, int64_t* last);

class HttpCacheLayer final : public HttpExchangeFactory {
 public:
  // A null store keeps nothing: every transaction goes to `network`.
  HttpCacheLayer(std::unique_ptr<HttpCacheStore> store,
                 std::unique_ptr<HttpExchangeFactory> network);
  ~HttpCacheLayer() override;

  int CreateTransaction(int32_t priority, std::unique_ptr<HttpExchange>* transaction) override;
  // The store.
  void* GetCache() override { return store_.get(); }
  RequestContext* GetSession() override { return network_->GetSession(); }
  HttpCacheStore* store() const { return store_.get(); }
  std::weak_ptr<HttpCacheStore> weak_store() const { return store_; }

 private:
  std::shared_ptr<HttpCacheStore> store_;
  std::unique_ptr<HttpExchangeFactory> network_;
};

// The store as the request context's services show it: its size ("stored bytes") and clearing.
// Holds the store weakly, so a layer replaced with its store leaves an owner that opens nothing.
class HttpCacheStoreOwner final : public StoreOwner, private EntryStore {
 public:
  explicit HttpCacheStoreOwner(std::weak_ptr<HttpCacheStore> store) : store_(std::move(store)) {}

  // Answers at once: `*store` is null when the cache's store has gone.
  int OpenStore(EntryStore** store, base::Callback<void(int)> done) override;

 private:
  void RemoveAllEntries(base::Callback<void(int)> done) override;
  std::vector<std::pair<std::string, std::string>> GetStatistics() const override;

  std::weak_ptr<HttpCacheStore> store_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_HTTP_CACHE_H_
