// The cookie lookup of a request: our cookie store against libcurl's own cookie engine holding the
// same 1,000 cookies over 100 domains. libcurl computes its Cookie header only while it sends a
// request, so its figure is a request to the loopback server with the cookies loaded, beside the
// same request without them; the difference is its lookup.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/test/loopback_http_server.h"

namespace {

constexpr int kDomains = 100;
constexpr int kPerDomain = 10;

runtime_base::LoopbackHttpServer* Server() {
  static runtime_base::LoopbackHttpServer* server = [] {
    auto* s = new runtime_base::LoopbackHttpServer();
    s->Route("/a/b",
             [](const runtime_base::TestHttpRequest& r, runtime_base::TestHttpConnection& c) {
               std::string body = std::to_string(r.Header("cookie").size());
               c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\n\r\n" + body);
             });
    s->Start();
    return s;
  }();
  return server;
}

std::string Domain(int i) { return "d" + std::to_string(i) + ".bench.test"; }

// Cookie i of a domain: the even ones for the domain and its subdomains, the odd ones for its
// www host alone, on paths "/", "/a" and "/a/b" in turn.
struct BenchCookie {
  std::string name;
  std::string path;
  bool domain_wide;
};
BenchCookie CookieAt(int j) {
  static const char* kPaths[] = {"/", "/a", "/a/b"};
  return {"c" + std::to_string(j), kPaths[j % 3], j % 2 == 0};
}

std::unique_ptr<runtime_base::CookieStore> FilledStore() {
  auto store = std::make_unique<runtime_base::CookieStore>();
  for (int i = 0; i < kDomains; ++i) {
    runtime_base::ParsedUrl url("http://www." + Domain(i) + "/a/b");
    for (int j = 0; j < kPerDomain; ++j) {
      BenchCookie cookie = CookieAt(j);
      std::string line = cookie.name + "=value" + std::to_string(j) + "; Path=" + cookie.path;
      if (cookie.domain_wide) line += "; Domain=" + Domain(i);
      store->SetCookieFromLine(url, line);
    }
  }
  return store;
}

size_t Collect(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

void BM_OurCookieLookup(benchmark::State& state) {
  std::unique_ptr<runtime_base::CookieStore> store = FilledStore();
  if (store->size() != kDomains * kPerDomain) state.SkipWithError("cookies refused");
  runtime_base::ParsedUrl url("http://www." + Domain(42) + ":8080/a/b");
  size_t length = 0;
  for (auto _ : state) {
    std::string line = store->GetCookieLineForUrl(url);
    length = line.size();
    benchmark::DoNotOptimize(line);
  }
  state.counters["header_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_OurCookieLookup);

// One request per iteration over a kept connection, with or without the cookies loaded.
void CurlRequests(benchmark::State& state, bool with_cookies) {
  int port = Server()->port();
  std::string host = "www." + Domain(42);
  std::string url = "http://" + host + ":" + std::to_string(port) + "/a/b";
  CURL* easy = curl_easy_init();
  curl_slist* resolve =
      curl_slist_append(nullptr, (host + ":" + std::to_string(port) + ":127.0.0.1").c_str());
  curl_easy_setopt(easy, CURLOPT_RESOLVE, resolve);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  std::string body;
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the cookie engine on, nothing read
  if (with_cookies) {
    for (int i = 0; i < kDomains; ++i) {
      for (int j = 0; j < kPerDomain; ++j) {
        BenchCookie cookie = CookieAt(j);
        // The file form: domain, subdomains too, path, secure, expiry, name, value.
        std::string line = (cookie.domain_wide ? "." + Domain(i) : "www." + Domain(i)) + "\t" +
                           (cookie.domain_wide ? "TRUE" : "FALSE") + "\t" + cookie.path +
                           "\tFALSE\t0\t" + cookie.name + "\tvalue" + std::to_string(j);
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
      }
    }
  }
  for (auto _ : state) {
    body.clear();
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("request failed");
  }
  // The server answers the length of the Cookie header it got: the same as ours with the cookies.
  state.counters["header_bytes"] = body.empty() ? -1 : std::stod(body);
  curl_slist_free_all(resolve);
  curl_easy_cleanup(easy);
}

void BM_CurlRequestWithCookies(benchmark::State& state) { CurlRequests(state, true); }
BENCHMARK(BM_CurlRequestWithCookies)->UseRealTime();

void BM_CurlRequestWithoutCookies(benchmark::State& state) { CurlRequests(state, false); }
BENCHMARK(BM_CurlRequestWithoutCookies)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
