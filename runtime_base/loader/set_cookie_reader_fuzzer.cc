// Feeds arbitrary bytes to the Set-Cookie reader, as a response line and as a cookie date, and
// checks what it accepts: a cookie made from an accepted line holds no control character, names
// a domain the URL may set, and is sent back by a store that took it.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/set_cookie_reader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int64_t date = 0;
  runtime_base::ReadCookieDate(text, &date);

  runtime_base::SetCookieLine line;
  if (!runtime_base::ReadSetCookieLine(text, &line)) return 0;
  Check(!line.name.empty());
  Check(line.name.size() + line.value.size() <= runtime_base::kMaxNameValueLength);
  Check(!HasControlCharacter(line.name) && !HasControlCharacter(line.value));
  Check(!line.path || (!line.path->empty() && line.path->front() == '/'));

  static const runtime_base::ParsedUrl kUrl("https://www.example.test/dir/page");
  const int64_t now = 13000000000000000;
  runtime_base::CookieRecord cookie;
  if (!runtime_base::MakeCookieFromLine(line, kUrl, now, &cookie)) return 0;
  Check(cookie.domain == "www.example.test" || cookie.domain == ".www.example.test" ||
        cookie.domain == ".example.test");
  Check(!cookie.path.empty() && cookie.path.front() == '/');
  Check(cookie.expiry <= now + runtime_base::kMaxCookieLifetime);

  runtime_base::CookieStore store;
  Check(store.SetCookieFromLine(kUrl, text));
  std::vector<runtime_base::CookieRecord> all = store.GetAllCookies();
  Check(all.size() <= 1);
  if (!all.empty()) {
    runtime_base::ParsedUrl under(std::string("https://www.example.test") + all[0].path);
    if (under.is_valid() && under.path() == all[0].path) {
      Check(!store.GetCookiesForUrl(under).empty());
    }
  }
  return 0;
}
