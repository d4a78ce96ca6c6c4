#include "runtime_base/loader/request_thread_services.h"

#include <ctype.h>

#include <limits>

#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/proxy_script_evaluator.h"

namespace runtime_base {

namespace {

bool IsSeparator(char c, const char* separators) {
  for (const char* s = separators; *s; ++s) {
    if (c == *s) return true;
  }
  return false;
}

std::vector<std::string> SplitText(const std::string& text, const char* separators) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (IsSeparator(c, separators) || isspace(static_cast<unsigned char>(c))) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

int DefaultProxyPort(const std::string& scheme) {
  if (scheme == "https") return 443;
  if (scheme == "socks4" || scheme == "socks5") return 1080;
  return 80;
}

// "[scheme://]host[:port]" or "direct://"; false when unreadable.
bool ParseServer(const std::string& text, ProxyServer* server) {
  std::string rest = Lower(text);
  std::string scheme = "http";
  size_t marker = rest.find("://");
  if (marker != std::string::npos) {
    scheme = rest.substr(0, marker);
    rest = rest.substr(marker + 3);
  }
  if (scheme == "direct") {
    *server = ProxyServer{};
    return rest.empty();
  }
  if (scheme == "socks") scheme = "socks4";
  if (scheme != "http" && scheme != "https" && scheme != "socks4" && scheme != "socks5") {
    return false;
  }
  int port = DefaultProxyPort(scheme);
  size_t colon = rest.rfind(':');
  size_t bracket = rest.rfind(']');
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
    std::string digits = rest.substr(colon + 1);
    rest = rest.substr(0, colon);
    if (digits.empty() || digits.size() > 5) return false;
    port = 0;
    for (char c : digits) {
      if (!isdigit(static_cast<unsigned char>(c))) return false;
      port = port * 10 + (c - '0');
    }
    if (port == 0 || port > 65535) return false;
  }
  if (rest.empty()) return false;
  *server = ProxyServer{scheme, rest, port};
  return true;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

const char* ServerKind(const std::string& scheme) {
  if (scheme == "https") return "HTTPS";
  if (scheme == "socks4") return "SOCKS";
  if (scheme == "socks5") return "SOCKS5";
  return "PROXY";
}

}  // namespace

ProxyRules ProxyRules::Parse(const std::string& rules, const std::string& exceptions) {
  ProxyRules parsed;
  for (const std::string& entry : SplitText(rules, ";")) {
    std::string url_scheme;
    std::string servers = entry;
    size_t equals = entry.find('=');
    if (equals != std::string::npos) {
      url_scheme = Lower(entry.substr(0, equals));
      servers = entry.substr(equals + 1);
    }
    std::vector<ProxyServer> list;
    for (const std::string& text : SplitText(servers, ",")) {
      ProxyServer server;
      if (ParseServer(text, &server)) list.push_back(server);
    }
    if (list.empty()) continue;
    std::vector<ProxyServer>& target = parsed.by_scheme_[url_scheme];
    target.insert(target.end(), list.begin(), list.end());
  }
  for (const std::string& text : SplitText(exceptions, ","))
    parsed.exceptions_.push_back(Lower(text));
  return parsed;
}

const std::vector<ProxyServer>* ProxyRules::ServersForScheme(const std::string& url_scheme) const {
  auto found = by_scheme_.find(url_scheme);
  return found == by_scheme_.end() ? nullptr : &found->second;
}

bool ProxyRules::IsException(const ParsedUrl& url) const {
  const std::string host = Lower(url.host());
  const std::string host_port = host + ":" + std::to_string(url.EffectivePort());
  for (const std::string& pattern : exceptions_) {
    if (pattern == "<local>") {
      if (host.find('.') == std::string::npos || host == "127.0.0.1" || host == "[::1]") {
        return true;
      }
      continue;
    }
    const std::string& subject = pattern.find(':') != std::string::npos ? host_port : host;
    if (pattern.compare(0, 2, "*.") == 0) {
      if (EndsWith(subject, pattern.substr(1))) return true;
    } else if (pattern[0] == '.') {
      if (EndsWith(subject, pattern)) return true;
    } else if (subject == pattern) {
      return true;
    }
  }
  return false;
}

std::vector<ProxyServer> ProxyRules::ServersFor(const ParsedUrl& url) const {
  if (IsException(url)) return {};
  const std::vector<ProxyServer>* servers = ServersForScheme(url.scheme());
  if (servers == nullptr) servers = ServersForScheme("");
  return servers == nullptr ? std::vector<ProxyServer>() : *servers;
}

ConfigSource::ConfigSource(const LookupConfig& config) {
  if (!config.url().is_empty() && config.url().is_valid()) {
    script_url_ = config.url();
  } else {
    rules_ = ProxyRules::Parse(config.rules(), config.exceptions());
  }
}

std::unique_ptr<ConfigSource> NewConfigSource(const LookupConfig& config) {
  return std::make_unique<ConfigSource>(config);
}

std::string LookupResult::ToText() const {
  if (servers_.empty()) return "DIRECT";
  std::string text;
  for (const ProxyServer& server : servers_) {
    if (!text.empty()) text += ';';
    if (server.is_direct()) {
      text += "DIRECT";
    } else {
      text += ServerKind(server.scheme);
      text += ' ' + server.host + ':' + std::to_string(server.port);
    }
  }
  return text;
}

LookupService::LookupService() = default;

LookupService::~LookupService() {
  // Answers still on their way find the service gone.
  weak_links_.Invalidate();
  StopScriptWork();
}

void LookupService::StopScriptWork() {
  load_.reset();
  evaluator_.reset();
  script_state_ = ScriptState::kBroken;
  // Whoever still waits hears that the lookup ended (a transfer cancels its own before).
  std::map<uintptr_t, Waiting> waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& [id, entry] : waiting) {
    if (!entry.completion.is_empty()) entry.completion.Run(kNetAborted);
  }
}

std::unique_ptr<ConfigSource> LookupService::SetConfigSource(std::unique_ptr<ConfigSource> source) {
  std::swap(source, source_);
  return source;
}

void LookupService::ReapplyConfig() {
  ++reapplied_;
  applied_ = source_ ? source_->rules() : ProxyRules();
  applied_script_ = source_ && source_->uses_script();
  ParsedUrl script_url = applied_script_ ? source_->script_url() : ParsedUrl();
  if (script_url.SpecWithoutFragment() == script_url_.SpecWithoutFragment() &&
      script_state_ != ScriptState::kNone)
    return;  // the same script: keep it, and the lookups waiting for it
  script_url_ = std::move(script_url);
  script_state_ = ScriptState::kNone;
  load_.reset();
  evaluator_.reset();
  for (auto& [id, waiting] : waiting_) {
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(&LookupService::OnAnswer, GetWeakLink(), id, kNetFailed, std::string()));
  }
}

int LookupService::ResolveForUrl(const ParsedUrl& url, const std::string&, LookupResult* result,
                                 Completion completion, void** pending) {
  if (pending != nullptr) *pending = nullptr;
  if (!url.is_valid() || url.host().empty()) return kNetInvalidUrl;
  if (!applied_script_) {
    result->Set(applied_.ServersFor(url));
    return kNetOk;
  }
  // The script itself is fetched directly.
  if (url.SpecWithoutFragment() == script_url_.SpecWithoutFragment()) {
    result->Set({});
    return kNetOk;
  }
  if (script_state_ == ScriptState::kBroken) return kNetFailed;
  if (script_state_ == ScriptState::kNone) {
    if (loader_.is_empty()) return kNetNotImplemented;
    script_state_ = ScriptState::kLoading;
    load_ = loader_.Run(script_url_,
                        base::BindOnce(&LookupService::OnScriptLoaded, GetWeakLink()));
  }
  const uintptr_t id = next_id_++;
  waiting_[id] = Waiting{url, result, std::move(completion)};
  if (pending != nullptr) *pending = reinterpret_cast<void*>(id);
  if (script_state_ == ScriptState::kReady) Evaluate(id);
  return kNetIoPending;
}

void LookupService::CancelResolve(void* pending) {
  waiting_.erase(reinterpret_cast<uintptr_t>(pending));
}

void LookupService::OnScriptLoaded(int error, std::string script) {
  load_.reset();
  if (error == kNetOk) evaluator_ = ProxyScriptEvaluator::Create(std::move(script));
  if (evaluator_ == nullptr) {
    KILN_LOG(base::kLogWarning) << "the proxy auto-config script cannot be used (" << error
                                << "); its lookups fail and requests go direct";
    script_state_ = ScriptState::kBroken;
    for (auto& [id, waiting] : waiting_) {
      base::GetCurrentTaskRunner()->PostTask(
          KILN_FROM_HERE,
          base::BindOnce(&LookupService::OnAnswer, GetWeakLink(), id, kNetFailed, std::string()));
    }
    return;
  }
  script_state_ = ScriptState::kReady;
  for (auto& [id, waiting] : waiting_) Evaluate(id);
}

void LookupService::Evaluate(uintptr_t id) {
  auto found = waiting_.find(id);
  if (found == waiting_.end() || evaluator_ == nullptr) return;
  evaluator_->Evaluate(found->second.url,
                       base::BindOnce(&LookupService::OnAnswer, GetWeakLink(), id));
}

void LookupService::OnAnswer(uintptr_t id, int error, std::string answer) {
  auto found = waiting_.find(id);
  if (found == waiting_.end()) return;
  Waiting waiting = std::move(found->second);
  waiting_.erase(found);
  if (error == kNetOk) waiting.result->Set(ParseProxyScriptAnswer(answer));
  if (!waiting.completion.is_empty()) waiting.completion.Run(error);
}

void HostCache::Put(const std::string& host, std::vector<std::string> addresses,
                    base::MonotonicTime at) {
  entries_[Lower(host)] = Entry{std::move(addresses), at};
}

const std::vector<std::string>* HostCache::Find(const std::string& host,
                                                base::MonotonicTime at) const {
  auto found = entries_.find(Lower(host));
  if (found == entries_.end() || found->second.addresses.empty()) return nullptr;
  // An entry is good from when it was put until its lifetime is over.
  if (at < found->second.put_at || at - found->second.put_at >= kEntryLifetime) return nullptr;
  return &found->second.addresses;
}

Credential::~Credential() {
  for (char16_t& c : user) c = 0;
  for (char16_t& c : secret) c = 0;
}

Credential NewCredential(std::u16string user, std::u16string secret) {
  return Credential(std::move(user), std::move(secret));
}

std::string OriginTextOf(const ParsedUrl& url) {
  if (url.is_empty() || !url.is_valid() || url.host().empty()) return std::string();
  return Lower(url.scheme()) + "://" + Lower(url.host()) + ":" +
         std::to_string(url.EffectivePort());
}

void CredentialCache::Add(const ParsedUrl& origin, const std::string& realm, int scheme,
                          Credential credential, int64_t added_at) {
  entries_[Key(OriginTextOf(origin), realm, scheme)] = Entry{std::move(credential), added_at};
}

bool CredentialCache::RemoveEntry(const ParsedUrl& origin, const std::string& realm, int scheme,
                                  const Credential& credential) {
  auto found = entries_.find(Key(OriginTextOf(origin), realm, scheme));
  if (found == entries_.end() || !(found->second.credential == credential)) return false;
  entries_.erase(found);
  return true;
}

void CredentialCache::RemoveEntriesBefore(int64_t time) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = it->second.added_at < time ? entries_.erase(it) : std::next(it);
  }
}

const Credential* CredentialCache::Find(const ParsedUrl& origin, const std::string& realm,
                                        int scheme) const {
  auto found = entries_.find(Key(OriginTextOf(origin), realm, scheme));
  return found == entries_.end() ? nullptr : &found->second.credential;
}

std::unique_ptr<ClientSettings> NewClientSettings(std::string accept_language,
                                                  std::string user_agent) {
  auto settings = std::make_unique<ClientSettings>();
  settings->accept_language = std::move(accept_language);
  settings->user_agent = std::move(user_agent);
  return settings;
}

std::string TransformLanguageText(const std::string& languages) {
  std::vector<std::string> list;
  auto add = [&list](const std::string& language) {
    for (const std::string& known : list) {
      if (known == language) return;
    }
    list.push_back(language);
  };
  for (const std::string& language : SplitText(languages, ",")) {
    add(language);
    size_t dash = language.find('-');
    if (dash != std::string::npos && dash > 0) add(language.substr(0, dash));
  }
  std::string text;
  int weight = 10;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) {
      text += ',';
      if (weight > 1) --weight;
    }
    text += list[i];
    if (i > 0) text += ";q=0." + std::to_string(weight);
  }
  return text;
}

int32_t ParseDecimalPrefix(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) {
      value = limit;
      break;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace runtime_base
