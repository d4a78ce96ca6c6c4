/*
 * Scans response headers for authentication challenges, zeroes credential texts, and keeps the
 * process-wide handler factory and the table of requests that wait for a login. The scanners share
 * one rule: a token directly followed by '=' is a parameter of the challenge before it, any other
 * token opens a new challenge. ReadParameters then collects names and values from where a scheme
 * token ends. The finders write their outputs only on a match. The factory slot is one atomic
 * pointer; the registry's map has a mutex, which is released before a removed handler is called or
 * its reference dropped.
 */
#include "runtime_base/loader/login_handler.h"

#include <atomic>
#include <map>

#include "runtime_base/loader/response_headers.h"

namespace runtime_base {
namespace {

// Borrowed, not owned: an installed factory has to outlive its stay in this slot.
std::atomic<LoginHandlerFactory*> g_factory{nullptr};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// ASCII letters only, so the result does not depend on the locale: 'A' (65) becomes 'a' (97),
// bytes above 127 stay as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Reads the realm parameter of the challenge parameters that start at `at` in `text` (up to the
// next challenge or the end). A realm may be a token or a quoted string with backslash escapes.
// The parameters of the challenge whose scheme token ends at `at`, names in lower case.
std::map<std::string, std::string> ReadParameters(std::string_view text, size_t at) {
  std::map<std::string, std::string> parameters;
  while (at < text.size()) {
    while (at < text.size() && (IsSpace(text[at]) || text[at] == ',')) ++at;
    size_t name_begin = at;
    while (at < text.size() && text[at] != '=' && text[at] != ',' && !IsSpace(text[at])) ++at;
    std::string_view name = text.substr(name_begin, at - name_begin);
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') return parameters;  // the next challenge's scheme
    ++at;
    while (at < text.size() && IsSpace(text[at])) ++at;
    std::string value;
    if (at < text.size() && text[at] == '"') {
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        // The backslash is dropped and the next character taken as it is, so an escaped quote does
        // not end the value. A backslash that is the text's last character is kept.
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        value.push_back(text[at]);
      }
      // Steps over the closing quote. A value whose quote never closes runs to the end of the text
      // and is still recorded.
      if (at < text.size()) ++at;
    } else {
      while (at < text.size() && text[at] != ',' && !IsSpace(text[at])) value.push_back(text[at++]);
    }
    std::string lower;
    for (char c : name)
      lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    // The first of two parameters with the same name wins, since emplace leaves an existing entry
    // alone: realm="a", realm="b" gives a.
    parameters.emplace(std::move(lower), std::move(value));
  }
  return parameters;
}

// A missing realm and an empty one look the same to the caller: both give an empty string.
std::string ReadRealm(std::string_view text, size_t at) {
  std::map<std::string, std::string> parameters = ReadParameters(text, at);
  auto found = parameters.find("realm");
  return found == parameters.end() ? std::string() : found->second;
}

// Calls `visit(scheme token, position after it, header text)` for each challenge of the
// response's headers named `header` (WWW-Authenticate unless said), in order, until it answers
// true.
template <typename Visit>
bool ForEachChallenge(const ResponseHeaders& headers, Visit visit,
                      std::string_view header = "www-authenticate") {
  for (const auto& [name, value] : headers.headers()) {
    if (!EqualsIgnoringCase(name, header)) continue;
    std::string_view text = value;
    size_t at = 0;
    while (at < text.size()) {
      while (at < text.size() && (IsSpace(text[at]) || text[at] == ',')) ++at;
      size_t begin = at;
      while (at < text.size() && !IsSpace(text[at]) && text[at] != ',' && text[at] != '=') ++at;
      std::string_view token = text.substr(begin, at - begin);
      if (at < text.size() && text[at] == '=') {
        ++at;
        if (at < text.size() && text[at] == '"') {
          // Quoted values are skipped as a whole, so a comma or a scheme name inside one, as in
          // title="Login, Basic", cannot pass for a new challenge.
          for (++at; at < text.size() && text[at] != '"'; ++at) {
            if (text[at] == '\\') ++at;
          }
          if (at < text.size()) ++at;
        }
        while (at < text.size() && text[at] != ',') ++at;
        // A padded token goes this way too: in "NTLM abc==" the text abc is followed by '=', so it
        // counts as a parameter and the scan moves on to the next comma.
        continue;
      }
      // The token is empty when only blanks and commas were left. A visitor that answers false
      // lets the scan go on behind the token, where the refused challenge's parameters are skipped
      // like any others.
      if (!token.empty() && visit(token, at, text)) return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// An empty name stands for "no scheme to look for"; both callers answer false on it before they
// read a header.
std::string_view SchemeName(ConnectionAuthScheme scheme) {
  switch (scheme) {
    case ConnectionAuthScheme::kNtlm:
      return "ntlm";
    case ConnectionAuthScheme::kNegotiate:
      return "negotiate";
    case ConnectionAuthScheme::kNone:
      break;
  }
  return std::string_view();
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool OffersConnectionScheme(const ResponseHeaders& headers, ConnectionAuthScheme scheme) {
  std::string_view name = SchemeName(scheme);
  if (name.empty()) return false;
  return ForEachChallenge(headers, [name](std::string_view token, size_t, std::string_view) {
    return EqualsIgnoringCase(token, name);
  });
}

bool HasConnectionSchemeToken(const ResponseHeaders& headers, ConnectionAuthScheme scheme) {
  std::string_view name = SchemeName(scheme);
  if (name.empty()) return false;
  for (const auto& [header, value] : headers.headers()) {
    if (!EqualsIgnoringCase(header, "www-authenticate")) continue;
    std::string_view text = TrimBlanks(value);
    // Only the start of each header value is looked at. The length test comes first because it
    // keeps text[name.size()] in range: for "ntlm" at least 6 characters are needed, so a bare
    // "NTLM" fails here, while "NTLMv2" passes it and fails at the blank.
    if (text.size() > name.size() + 1 && EqualsIgnoringCase(text.substr(0, name.size()), name) &&
        IsSpace(text[name.size()]) && !TrimBlanks(text.substr(name.size())).empty()) {
      return true;
    }
  }
  return false;
}

bool HostMatchesAllowList(std::string_view list, std::string_view host) {
  if (host.empty()) return false;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = TrimBlanks(list.substr(start, end - start));
    // Moved on before any `continue`, so a skipped entry cannot stall the loop. After the last
    // entry start is list.size() + 1, which ends it.
    start = end + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    // "*a.test" and ".a.test" match the hosts ending so; a bare host only itself.
    const bool wildcard = entry.front() == '*';
    if (wildcard) entry.remove_prefix(1);
    const bool ending = wildcard || entry.front() == '.';
    if (entry.empty() || host.size() < entry.size()) continue;
    if (!EqualsIgnoringCase(host.substr(host.size() - entry.size()), entry)) continue;
    if (ending || host.size() == entry.size()) return true;
  }
  return false;
}

bool FindBasicChallenge(const ResponseHeaders& headers, std::string* scheme, std::string* realm,
                        std::string_view header) {
  for (const auto& [name, value] : headers.headers()) {
    if (!EqualsIgnoringCase(name, header)) continue;
    std::string_view text = value;
    // Every challenge starts with a scheme token not followed by '='.
    size_t at = 0;
    while (at < text.size()) {
      while (at < text.size() && (IsSpace(text[at]) || text[at] == ',')) ++at;
      size_t begin = at;
      while (at < text.size() && !IsSpace(text[at]) && text[at] != ',' && text[at] != '=') ++at;
      std::string_view token = text.substr(begin, at - begin);
      if (at < text.size() && text[at] == '=') {
        // A parameter of an earlier challenge: skip its value.
        ++at;
        if (at < text.size() && text[at] == '"') {
          for (++at; at < text.size() && text[at] != '"'; ++at) {
            if (text[at] == '\\') ++at;
          }
          if (at < text.size()) ++at;
        }
        while (at < text.size() && text[at] != ',') ++at;
        continue;
      }
      // A Basic challenge without parameters still counts as found, with an empty realm.
      if (EqualsIgnoringCase(token, "basic")) {
        *scheme = std::string(token);
        *realm = ReadRealm(text, at);
        return true;
      }
    }
  }
  return false;
}

bool FindDigestChallenge(const ResponseHeaders& headers, DigestChallenge* out,
                         std::string_view header) {
  return ForEachChallenge(
      headers,
      [out](std::string_view token, size_t at, std::string_view text) {
        if (!EqualsIgnoringCase(token, "digest")) return false;
        std::map<std::string, std::string> parameters = ReadParameters(text, at);
        // operator[] adds an empty text for an absent name, so absent and empty parameters are
        // treated alike from here on.
        std::string algorithm = parameters["algorithm"];
        // Only MD5 (the default) is answered; a challenge without a nonce cannot be.
        if ((!algorithm.empty() && !EqualsIgnoringCase(algorithm, "md5")) ||
            parameters["nonce"].empty()) {
          return false;
        }
        out->scheme = std::string(token);
        out->realm = parameters["realm"];
        out->nonce = parameters["nonce"];
        out->opaque = parameters["opaque"];
        // A view into the map's own string; it holds because the map lives until the lambda
        // returns and its nodes do not move.
        std::string_view qop = parameters["qop"];
        // "auth" among the offered qualities of protection (a list such as "auth,auth-int").
        out->qop_auth = false;
        size_t from = 0;
        // Items are compared whole, since "auth-int" also begins with "auth". For "auth-int, auth"
        // the second item matches once its blank is trimmed.
        while (from <= qop.size()) {
          size_t comma = qop.find(',', from);
          std::string_view item = qop.substr(
              from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
          while (!item.empty() && IsSpace(item.front())) item.remove_prefix(1);
          while (!item.empty() && IsSpace(item.back())) item.remove_suffix(1);
          if (EqualsIgnoringCase(item, "auth")) out->qop_auth = true;
          if (comma == std::string_view::npos) break;
          from = comma + 1;
        }
        return true;
      },
      header);
}

void WipeText(std::u16string* text) {
  // A volatile write cannot be dropped as a dead store.
  volatile char16_t* units = text->data();
  // Has to run before clear(), which sets the size that bounds this loop to zero. Spare capacity
  // beyond size() is not written.
  for (size_t i = 0; i < text->size(); ++i) units[i] = 0;
  text->clear();
}

void WipeText(std::string* text) {
  volatile char* bytes = text->data();
  for (size_t i = 0; i < text->size(); ++i) bytes[i] = 0;
  text->clear();
}

// The destructor calls this as well; after an explicit Wipe it finds empty texts and writes
// nothing.
void AuthCredentials::Wipe() {
  WipeText(&username_);
  WipeText(&password_);
}

void SetLoginHandlerFactory(LoginHandlerFactory* factory) {
  // Pairs with the acquire load in GetLoginHandlerFactory: a thread that sees the pointer also
  // sees what was written to the factory before it was installed.
  g_factory.store(factory, std::memory_order_release);
}

LoginHandlerFactory* GetLoginHandlerFactory() { return g_factory.load(std::memory_order_acquire); }

LoginHandlerRegistry* LoginHandlerRegistry::Get() {
  // Never deleted, so no static destructor can take the registry away from a request that ends
  // late in the process.
  static LoginHandlerRegistry* registry = new LoginHandlerRegistry();
  return registry;
}

void LoginHandlerRegistry::Add(UrlRequest* request, base::RefPtr<LoginHandler> handler) {
  std::lock_guard<std::mutex> hold(mutex_);
  // A request has one handler at most: adding it again replaces the earlier one, which does not
  // hear OnRequestGone.
  waiting_[request] = std::move(handler);
}

void LoginHandlerRegistry::RequestDone(UrlRequest* request) {
  // Declared outside the locked block so that the reference is released after the mutex; a handler
  // destroyed here may then call the registry itself.
  base::RefPtr<LoginHandler> handler;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = waiting_.find(request);
    if (it == waiting_.end()) return;
    handler = std::move(it->second);
    waiting_.erase(it);
  }
}

void LoginHandlerRegistry::RequestGone(UrlRequest* request) {
  base::RefPtr<LoginHandler> handler;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = waiting_.find(request);
    if (it == waiting_.end()) return;
    handler = std::move(it->second);
    // The pairing goes before the handler is told, so a second RequestGone or RequestDone for the
    // same request finds nothing and returns.
    waiting_.erase(it);
  }
  // Outside the lock: the handler may post, or release its last reference.
  handler->OnRequestGone();
}

LoginHandler* LoginHandlerRegistry::HandlerFor(UrlRequest* request) const {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = waiting_.find(request);
  // The pointer carries no reference of its own: it is good only while the pairing, or another
  // reference, keeps the handler alive.
  return it == waiting_.end() ? nullptr : it->second.get();
}

size_t LoginHandlerRegistry::waiting_count() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return waiting_.size();
}

}  // namespace runtime_base
