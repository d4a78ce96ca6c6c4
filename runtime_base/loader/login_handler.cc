#include "runtime_base/loader/login_handler.h"

#include <atomic>

#include "runtime_base/loader/response_headers.h"

namespace runtime_base {
namespace {

std::atomic<LoginHandlerFactory*> g_factory{nullptr};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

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
std::string ReadRealm(std::string_view text, size_t at) {
  while (at < text.size()) {
    while (at < text.size() && (IsSpace(text[at]) || text[at] == ',')) ++at;
    size_t name_begin = at;
    while (at < text.size() && text[at] != '=' && text[at] != ',' && !IsSpace(text[at])) ++at;
    std::string_view name = text.substr(name_begin, at - name_begin);
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') return {};  // the next challenge's scheme
    ++at;
    while (at < text.size() && IsSpace(text[at])) ++at;
    std::string value;
    if (at < text.size() && text[at] == '"') {
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        value.push_back(text[at]);
      }
      if (at < text.size()) ++at;
    } else {
      while (at < text.size() && text[at] != ',' && !IsSpace(text[at])) value.push_back(text[at++]);
    }
    if (EqualsIgnoringCase(name, "realm")) return value;
  }
  return {};
}

}  // namespace

bool FindBasicChallenge(const ResponseHeaders& headers, std::string* scheme, std::string* realm) {
  for (const auto& [name, value] : headers.headers()) {
    if (!EqualsIgnoringCase(name, "www-authenticate")) continue;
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
      if (EqualsIgnoringCase(token, "basic")) {
        *scheme = std::string(token);
        *realm = ReadRealm(text, at);
        return true;
      }
    }
  }
  return false;
}

void WipeText(std::u16string* text) {
  // A volatile write cannot be dropped as a dead store.
  volatile char16_t* units = text->data();
  for (size_t i = 0; i < text->size(); ++i) units[i] = 0;
  text->clear();
}

void WipeText(std::string* text) {
  volatile char* bytes = text->data();
  for (size_t i = 0; i < text->size(); ++i) bytes[i] = 0;
  text->clear();
}

void AuthCredentials::Wipe() {
  WipeText(&username_);
  WipeText(&password_);
}

void SetLoginHandlerFactory(LoginHandlerFactory* factory) {
  g_factory.store(factory, std::memory_order_release);
}

LoginHandlerFactory* GetLoginHandlerFactory() { return g_factory.load(std::memory_order_acquire); }

LoginHandlerRegistry* LoginHandlerRegistry::Get() {
  static LoginHandlerRegistry* registry = new LoginHandlerRegistry();
  return registry;
}

void LoginHandlerRegistry::Add(UrlRequest* request, base::RefPtr<LoginHandler> handler) {
  std::lock_guard<std::mutex> hold(mutex_);
  waiting_[request] = std::move(handler);
}

void LoginHandlerRegistry::RequestDone(UrlRequest* request) {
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
    waiting_.erase(it);
  }
  // Outside the lock: the handler may post, or release its last reference.
  handler->OnRequestGone();
}

LoginHandler* LoginHandlerRegistry::HandlerFor(UrlRequest* request) const {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = waiting_.find(request);
  return it == waiting_.end() ? nullptr : it->second.get();
}

size_t LoginHandlerRegistry::waiting_count() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return waiting_.size();
}

}  // namespace runtime_base
