// DocumentCookieJar: where document.cookie reads and writes go: one in-memory cookie store for
// the documents of this thread, with the loader's cookie rules (domain and path matching, Secure,
// expiry), read and written as script does: HttpOnly cookies are neither listed nor set.
//
//   engine::DocumentCookieJar::SetCookieFor(url, "id=42; Path=/");
//   engine::DocumentCookieJar::CookiesFor(url);   // "id=42"
//
// Stand-in: replaced by the page process's cookie channel to the application's network service,
// whose store is the session's (the one responses and requests use). Until then cookies set by
// script live only as long as the thread and are not sent with requests. Main thread only.

#ifndef ENGINE_DOM_DOCUMENTS_DOCUMENT_COOKIE_JAR_H_
#define ENGINE_DOM_DOCUMENTS_DOCUMENT_COOKIE_JAR_H_

#include <string>
#include <string_view>

#include "runtime_base/url/parsed_url.h"

namespace engine {

class DocumentCookieJar {
 public:
  // "name=value; name2=value2" for a document at `cookie_url` (empty: none).
  static std::string CookiesFor(const runtime_base::ParsedUrl& cookie_url);
  // Stores one cookie line from script; a line that sets no cookie changes nothing.
  static void SetCookieFor(const runtime_base::ParsedUrl& cookie_url, std::string_view line);
  // Forgets every cookie (between tests).
  static void ClearForTesting();
};

}  // namespace engine

#endif  // ENGINE_DOM_DOCUMENTS_DOCUMENT_COOKIE_JAR_H_
