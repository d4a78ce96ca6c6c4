// Feeds arbitrary entries to the response cache's readers. The input is split at its first three
// 0xFF bytes into the stored header text, the stored varied-request text, a Range header and the
// body (missing parts are empty). The entry is written into a SQLite store as it stands (the
// store takes what a damaged file could hold), read back, and what the store answers is checked:
// a found entry has headers that parse and a body that is the one stored; the freshness rules,
// the varied headers of a request and the byte range of the body give sane answers; removing the
// entry brings the store's size back to nothing.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/path/file_path.h"
#include "runtime_base/loader/http_cache.h"
#include "runtime_base/loader/response_headers.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// One store for the whole run, in a folder of the run's own.
runtime_base::HttpCacheStore* Store() {
  static runtime_base::HttpCacheStore* store = [] {
    char folder[] = "/tmp/kiln-cache-fuzz-XXXXXX";
    Check(mkdtemp(folder) != nullptr);
    std::string file = std::string(folder) + "/Cache";
    return runtime_base::HttpCacheStore::OpenSqlite(base::FilePath::FromUtf8Text(file), 0)
        .release();
  }();
  return store;
}

std::string_view TakePart(std::string_view* rest) {
  size_t end = rest->find('\xff');
  std::string_view part = rest->substr(0, end);
  rest->remove_prefix(end == std::string_view::npos ? rest->size() : end + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  runtime_base::HttpCacheEntry entry;
  entry.headers = std::string(TakePart(&rest));
  entry.vary = std::string(TakePart(&rest));
  std::string range(TakePart(&rest));
  entry.body = std::string(rest);
  entry.request_time = base::WallTime::Now();
  entry.response_time = entry.request_time;

  runtime_base::HttpCacheStore* store = Store();
  Check(store != nullptr);
  const std::string key = "http://fuzz.test/entry";
  store->Store(key, entry);
  runtime_base::HttpCacheEntry found;
  if (store->Find(key, &found)) {
    runtime_base::ResponseHeaders headers;
    Check(headers.Parse(found.headers));
    Check(found.body == entry.body && found.vary == entry.vary);
    base::WallTime now = base::WallTime::Now();
    Check(!(runtime_base::FreshnessLifetime(headers, found.response_time) < base::Duration()));
    Check(!(runtime_base::CurrentAge(headers, found.response_time, now) < base::Duration()));
    (void)runtime_base::IsFresh(headers, found.response_time, now);

    runtime_base::HttpRequestRecord request;
    request.extra_headers.emplace_back("Accept-Language", "fr");
    std::string text;
    if (runtime_base::VaryTextOf(headers, request, &text)) {
      Check(text.empty() || text.back() == '\n');
      Check(text.find('\r') == std::string::npos);
    }
  }
  int64_t first = 0;
  int64_t last = 0;
  const int64_t body_size = static_cast<int64_t>(entry.body.size());
  if (runtime_base::ParseSingleByteRange(range, body_size, &first, &last)) {
    Check(first >= 0 && first <= last && last < body_size);
  }
  store->Remove(key);
  Check(store->entry_count() == 0 && store->size() == 0);
  return 0;
}
