/*
 * Reads and writes cookies for script through a store kept per thread. The store is made on first
 * use and made anew after ClearForTesting.
 */
#include "engine/dom/documents/document_cookie_jar.h"

#include <memory>
#include <vector>

#include "runtime_base/loader/cookie_record.h"
#include "runtime_base/loader/cookie_store.h"

namespace engine {

namespace {

std::unique_ptr<runtime_base::CookieStore>& Store() {
  static thread_local std::unique_ptr<runtime_base::CookieStore> store;
  if (store == nullptr) store = std::make_unique<runtime_base::CookieStore>();
  return store;
}

}  // namespace

std::string DocumentCookieJar::CookiesFor(const runtime_base::ParsedUrl& cookie_url) {
  // An invalid URL reads as no cookies, and a write for one is dropped.
  if (!cookie_url.is_valid()) return std::string();
  std::string line;
  for (const runtime_base::CookieRecord& cookie : Store()->GetCookiesForUrl(cookie_url)) {
    if (cookie.http_only) continue;
    if (!line.empty()) line += "; ";
    // A cookie without a name is listed as its bare value: a=1 followed by a nameless b gives
    // "a=1; b".
    if (!cookie.name.empty()) line += cookie.name + "=";
    line += cookie.value;
  }
  return line;
}

void DocumentCookieJar::SetCookieFor(const runtime_base::ParsedUrl& cookie_url,
                                     std::string_view line) {
  if (!cookie_url.is_valid()) return;
  (void)Store()->SetCookieFromLine(cookie_url, line, /*from_http=*/false);
}

void DocumentCookieJar::ClearForTesting() { Store().reset(); }

}  // namespace engine
