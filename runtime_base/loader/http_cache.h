// HttpCache: the response cache of a request context, behind the transaction factory.
//
//   auto store = runtime_base::HttpCacheStore::OpenSqlite(folder.AddAsciiComponent("Cache"),
//                                                         size);   // or CreateInMemory(size)
//   context->set_http_transaction_factory(std::make_unique<runtime_base::HttpCacheLayer>(
//       std::move(store), context->NewNetworkLayer()));
//
// GET responses are kept when the standard rules allow it: a storable status, no "no-store" on
// either side, no credentials on the request, no Vary. A kept response is answered from the store
// while it is fresh (max-age, else Expires against Date, else a tenth of the time since
// Last-Modified, less its age); once stale it is revalidated with If-None-Match and
// If-Modified-Since, and a 304 answer renews it. Other methods pass through and drop the URL's
// entry. The store evicts the least recently used entries past its size (0: kDefaultSize).
// Network thread only.

#ifndef RUNTIME_BASE_LOADER_HTTP_CACHE_H_
#define RUNTIME_BASE_LOADER_HTTP_CACHE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/path/file_path.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/http_transaction.h"
#include "runtime_base/loader/response_headers.h"

namespace runtime_base {

struct HttpCacheEntry {
  // The response's status line and headers as ResponseHeaders::ToText writes them.
  std::string headers;
  std::string body;
  base::WallTime request_time;
  base::WallTime response_time;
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
  virtual int64_t size() const = 0;
  virtual int64_t entry_count() const = 0;
};

// The freshness rules, for a response received at `response_time` and read at `now`.
base::Duration FreshnessLifetime(const ResponseHeaders& headers, base::WallTime response_time);
base::Duration CurrentAge(const ResponseHeaders& headers, base::WallTime response_time,
                          base::WallTime now);
bool IsFresh(const ResponseHeaders& headers, base::WallTime response_time, base::WallTime now);
// Whether a GET response may be kept.
bool IsStorableResponse(const HttpRequestInfo& request, const ResponseHeaders& headers);

class HttpCacheLayer final : public HttpTransactionFactory {
 public:
  HttpCacheLayer(std::unique_ptr<HttpCacheStore> store,
                 std::unique_ptr<HttpTransactionFactory> network);
  ~HttpCacheLayer() override;

  int CreateTransaction(int32_t priority, std::unique_ptr<HttpTransaction>* transaction) override;
  // The store.
  void* GetCache() override { return store_.get(); }
  RequestContext* GetSession() override { return network_->GetSession(); }
  HttpCacheStore* store() const { return store_.get(); }

 private:
  std::unique_ptr<HttpCacheStore> store_;
  std::unique_ptr<HttpTransactionFactory> network_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_HTTP_CACHE_H_
