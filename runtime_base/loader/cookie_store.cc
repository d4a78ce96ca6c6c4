#include "runtime_base/loader/cookie_store.h"

#include <algorithm>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/process/logging.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/ascii_case.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/loader/set_cookie_reader.h"
#include "runtime_base/url/url_host.h"

namespace runtime_base {
namespace {

int64_t WallClock() { return base::WallTime::Now().ToMicrosecondsSince1601(); }

std::string_view DomainKey(std::string_view domain) {
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  return domain;
}

bool PathMatches(std::string_view request_path, std::string_view cookie_path) {
  if (request_path.empty()) request_path = "/";
  if (request_path == cookie_path) return true;
  if (request_path.size() <= cookie_path.size() ||
      request_path.substr(0, cookie_path.size()) != cookie_path) {
    return false;
  }
  return cookie_path.back() == '/' || request_path[cookie_path.size()] == '/';
}

// Longer paths first, then older cookies.
bool SendsBefore(const CookieRecord* a, const CookieRecord* b) {
  if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
  return a->creation < b->creation;
}

}  // namespace

bool IsCookieScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss";
}

CookieStore::CookieStore() : clock_(&WallClock) {}

CookieStore::CookieStore(const base::FilePath& database_path) : CookieStore() {
  auto database = std::make_unique<CookieDatabase>();
  std::vector<CookieRecord> loaded;
  if (!database->Open(database_path.ToUtf8Text()) || !database->LoadAll(&loaded)) {
    database_error_ = database->error();
    KILN_LOG_ALWAYS(base::kLogError) << "cookies kept in memory only: " << database_error_;
    return;
  }
  database_ = std::move(database);
  int64_t now = Now();
  for (CookieRecord& cookie : loaded) {
    if (cookie.IsExpiredAt(now)) {
      pending_[KeyOfCookie(cookie)] = std::nullopt;
      continue;
    }
    CookieList& list = cookies_[std::string(DomainKey(cookie.domain))];
    list.push_back(std::move(cookie));
    ++count_;
  }
}

CookieStore::~CookieStore() { Flush(); }

void CookieStore::Notify(const CookieRecord& cookie, bool removed, int32_t cause) {
  if (on_change_) on_change_.Run(cookie, removed, cause);
}

void CookieStore::Record(const CookieRecord& cookie, bool removed) {
  if (database_ == nullptr) return;
  // A session cookie has no row; writing one down as a deletion clears a persistent cookie it
  // replaced.
  if (removed || cookie.IsSession()) {
    pending_[KeyOfCookie(cookie)] = std::nullopt;
  } else {
    pending_[KeyOfCookie(cookie)] = cookie;
  }
  if (pending_.size() >= kFlushAfterChanges) {
    Flush();
    return;
  }
  ScheduleFlush();
}

void CookieStore::ScheduleFlush() {
  // Note: a process that is killed loses at most the changes of the last kFlushDelay.
  if (flush_posted_ || !base::HasCurrentTaskRunner()) return;
  flush_posted_ = true;
  base::GetCurrentTaskRunner()->PostTaskAfter(
      KILN_FROM_HERE, base::BindOnce(&CookieStore::RunTimedFlush, weak_links_.GetWeakLink()),
      flush_delay_);
}

void CookieStore::RunTimedFlush() {
  flush_posted_ = false;
  Flush();
  if (on_timed_flush_) on_timed_flush_.Run();
}

void CookieStore::Remove(CookieList& list, size_t index, int32_t cause) {
  CookieRecord cookie = std::move(list[index]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  --count_;
  Record(cookie, /*removed=*/true);
  Notify(cookie, /*removed=*/true, cause);
}

bool CookieStore::SetCookieFromLine(const ParsedUrl& url, std::string_view line, bool from_http) {
  if (!IsCookieScheme(url.scheme())) return false;
  SetCookieLine read;
  CookieRecord cookie;
  if (!ReadSetCookieLine(line, &read) || !MakeCookieFromLine(read, url, Now(), &cookie)) {
    return false;
  }
  return Store(std::move(cookie), from_http);
}

int CookieStore::SetCookiesFromResponse(const ParsedUrl& url, const ResponseHeaders& headers) {
  int stored = 0;
  for (const auto& [name, value] : headers.headers()) {
    if (base::EqualIgnoringAsciiCase(name, "set-cookie") && SetCookieFromLine(url, value)) ++stored;
  }
  return stored;
}

bool CookieStore::SetCookieWithDetails(const ParsedUrl& url, const CookieDetails& details,
                                       bool from_http) {
  // The details go through the same checks as a line: a name, no control characters, a domain
  // the URL may set, Secure only from a secure scheme.
  SetCookieLine line;
  line.name = details.name;
  line.value = details.value;
  if (line.name.empty() || line.name.size() + line.value.size() > kMaxNameValueLength) {
    return false;
  }
  for (const std::string* text : {&details.name, &details.value, &details.domain, &details.path}) {
    for (char c : *text) {
      unsigned char byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && byte != '\t') || byte == 0x7F || c == ';') return false;
    }
  }
  if (!details.domain.empty()) {
    std::string_view domain = DomainKey(details.domain);
    if (domain.empty()) return false;
    line.domain = base::LowerAsciiLetters(domain);
  }
  if (!details.path.empty()) {
    if (details.path.front() != '/') return false;
    line.path = details.path;
  }
  line.secure = details.secure;
  line.http_only = details.http_only;
  line.same_site = details.same_site;
  int64_t now = Now();
  CookieRecord cookie;
  if (!MakeCookieFromLine(line, url, now, &cookie)) return false;
  // A given expiry is kept as given (an expiry in the past deletes), up to the longest lifetime.
  if (details.expiry != 0) {
    cookie.expiry = std::min(details.expiry, now + kMaxCookieLifetime);
    if (cookie.expiry <= 0) cookie.expiry = 1;
  }
  if (details.creation > 0) cookie.creation = details.creation;
  if (details.last_access > 0) cookie.last_access = details.last_access;
  cookie.priority = std::clamp(details.priority, 0, 2);
  return Store(std::move(cookie), from_http);
}

bool CookieStore::Store(CookieRecord cookie, bool from_http) {
  if (cookie.http_only && !from_http) return false;
  int64_t now = Now();
  CookieList& list = cookies_[std::string(DomainKey(cookie.domain))];
  auto same = std::find_if(list.begin(), list.end(), [&](const CookieRecord& existing) {
    return existing.name == cookie.name && existing.domain == cookie.domain &&
           existing.path == cookie.path;
  });
  bool expired = cookie.IsExpiredAt(now);
  if (same != list.end()) {
    if (same->http_only && !from_http) return false;
    cookie.creation = std::min(cookie.creation, same->creation);
    Remove(list, static_cast<size_t>(same - list.begin()),
           expired ? kCookieChangeExpiredOverwrite : kCookieChangeOverwrite);
  }
  // An expired cookie only deletes the one it replaces.
  if (expired) return true;
  list.push_back(cookie);
  ++count_;
  Record(cookie, /*removed=*/false);
  Notify(cookie, /*removed=*/false, kCookieChangeInserted);
  if (list.size() > kMaxCookiesPerDomain) EvictFrom(list, kMaxCookiesPerDomain);
  if (count_ > kMaxCookies) EvictOverall();
  return true;
}

void CookieStore::EvictFrom(CookieList& list, size_t keep) {
  while (list.size() > keep) {
    auto oldest = std::min_element(list.begin(), list.end(), [](const auto& a, const auto& b) {
      return a.last_access < b.last_access;
    });
    Remove(list, static_cast<size_t>(oldest - list.begin()), kCookieChangeEvicted);
  }
}

void CookieStore::EvictOverall() {
  // Down to a little under the limit, so the next few cookies do not evict one each.
  size_t target = kMaxCookies - kMaxCookies / 10;
  std::vector<std::pair<int64_t, const CookieRecord*>> by_use;
  by_use.reserve(count_);
  for (const auto& [key, list] : cookies_) {
    for (const CookieRecord& cookie : list) by_use.emplace_back(cookie.last_access, &cookie);
  }
  std::sort(by_use.begin(), by_use.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CookieKey> victims;
  for (size_t i = 0; i < by_use.size() && by_use.size() - i > target; ++i) {
    victims.push_back(KeyOfCookie(*by_use[i].second));
  }
  for (const CookieKey& key : victims) {
    CookieList& list = cookies_[std::string(DomainKey(std::get<1>(key)))];
    for (size_t i = 0; i < list.size(); ++i) {
      if (KeyOfCookie(list[i]) == key) {
        Remove(list, i, kCookieChangeEvicted);
        break;
      }
    }
  }
}

std::vector<CookieRecord*> CookieStore::MatchingCookies(const ParsedUrl& url) {
  std::vector<CookieRecord*> matches;
  if (!url.is_valid() || !IsCookieScheme(url.scheme()) || url.host().empty()) return matches;
  std::string host = base::LowerAsciiLetters(url.host());
  bool secure = IsSecureCookieScheme(url.scheme());
  bool address = IsIpAddressHost(host);
  int64_t now = Now();
  std::string_view candidate = host;
  while (true) {
    auto found = cookies_.find(candidate);
    if (found != cookies_.end()) {
      CookieList& list = found->second;
      for (size_t i = 0; i < list.size();) {
        if (list[i].IsExpiredAt(now)) {
          Remove(list, i, kCookieChangeExpired);
          continue;
        }
        CookieRecord& cookie = list[i++];
        bool host_only = DomainIsHostOnly(cookie.domain);
        // Host-only cookies sit under the host's own name; a parent's entry gives domain ones.
        if (host_only && candidate.size() != host.size()) continue;
        if (cookie.secure && !secure) continue;
        if (!PathMatches(url.path(), cookie.path)) continue;
        matches.push_back(&cookie);
      }
    }
    if (address) break;
    size_t dot = candidate.find('.');
    if (dot == std::string_view::npos) break;
    candidate.remove_prefix(dot + 1);
  }
  std::stable_sort(matches.begin(), matches.end(), &SendsBefore);
  return matches;
}

std::string SiteOf(const ParsedUrl& url) {
  const std::string& host = url.host();
  if (host.empty()) return std::string();
  if (IsIpAddressHost(host)) return url.scheme() + "://" + host;
  size_t last = host.rfind('.', host.size() >= 2 ? host.size() - 2 : 0);
  size_t before =
      last == std::string::npos || last == 0 ? std::string::npos : host.rfind('.', last - 1);
  return url.scheme() + "://" + (before == std::string::npos ? host : host.substr(before + 1));
}

SameSiteContext SameSiteContextOf(const ParsedUrl& url, const ParsedUrl& site_for_cookies,
                                  bool top_level_get) {
  if (site_for_cookies.is_empty() || SiteOf(url) == SiteOf(site_for_cookies)) {
    return SameSiteContext::kSameSite;
  }
  return top_level_get ? SameSiteContext::kCrossSiteTopLevelGet : SameSiteContext::kCrossSite;
}

std::string CookieStore::GetCookieLineForUrl(const ParsedUrl& url, SameSiteContext context) {
  std::string line;
  int64_t now = Now();
  for (CookieRecord* cookie : MatchingCookies(url)) {
    bool strict = cookie->same_site == 3;
    bool lax = cookie->same_site == 2;
    if (context == SameSiteContext::kCrossSite && (strict || lax)) continue;
    if (context == SameSiteContext::kCrossSiteTopLevelGet && strict) continue;
    if (!line.empty()) line += "; ";
    line += cookie->name;
    line += '=';
    line += cookie->value;
    cookie->last_access = now;
  }
  return line;
}

std::vector<CookieRecord> CookieStore::GetCookiesForUrl(const ParsedUrl& url) {
  std::vector<CookieRecord> cookies;
  for (CookieRecord* cookie : MatchingCookies(url)) cookies.push_back(*cookie);
  return cookies;
}

std::vector<CookieRecord> CookieStore::GetAllCookies() {
  std::vector<CookieRecord> cookies;
  int64_t now = Now();
  for (auto& [key, list] : cookies_) {
    for (size_t i = 0; i < list.size();) {
      if (list[i].IsExpiredAt(now)) {
        Remove(list, i, kCookieChangeExpired);
        continue;
      }
      ++i;
    }
    std::vector<const CookieRecord*> sorted;
    for (const CookieRecord& cookie : list) sorted.push_back(&cookie);
    std::stable_sort(sorted.begin(), sorted.end(), &SendsBefore);
    for (const CookieRecord* cookie : sorted) cookies.push_back(*cookie);
  }
  return cookies;
}

int CookieStore::DeleteCookie(const ParsedUrl& url, const std::string& name) {
  std::vector<CookieKey> victims;
  for (CookieRecord* cookie : MatchingCookies(url)) {
    if (cookie->name == name) victims.push_back(KeyOfCookie(*cookie));
  }
  for (const CookieKey& key : victims) {
    CookieList& list = cookies_[std::string(DomainKey(std::get<1>(key)))];
    for (size_t i = 0; i < list.size(); ++i) {
      if (KeyOfCookie(list[i]) == key) {
        Remove(list, i, kCookieChangeExplicit);
        break;
      }
    }
  }
  return static_cast<int>(victims.size());
}

int CookieStore::DeleteAll() {
  int deleted = 0;
  for (auto& [key, list] : cookies_) {
    while (!list.empty()) {
      Remove(list, list.size() - 1, kCookieChangeExplicit);
      ++deleted;
    }
  }
  return deleted;
}

int CookieStore::DeleteMatching(const std::function<bool(const CookieRecord&)>& matches) {
  int deleted = 0;
  for (auto& [key, list] : cookies_) {
    for (size_t index = list.size(); index-- > 0;) {
      if (!matches(list[index])) continue;
      Remove(list, index, kCookieChangeExplicit);
      ++deleted;
    }
  }
  return deleted;
}

bool CookieStore::Flush(std::string* error) {
  if (database_ == nullptr && !database_error_.empty()) {
    // The file was never opened: what the store holds lives in memory only.
    if (error != nullptr) *error = "cookies kept in memory only: " + database_error_;
    return false;
  }
  if (database_ == nullptr || pending_.empty()) return true;
  std::vector<CookieDatabase::Change> changes(pending_.begin(), pending_.end());
  if (!database_->Commit(changes)) {
    // Lost logins must be heard of, also with logging off.
    KILN_LOG_ALWAYS(base::kLogError) << "cookies not written: " << database_->error();
    if (error != nullptr) *error = "cookies not written: " + database_->error();
    return false;
  }
  pending_.clear();
  return true;
}

std::string CookieStore::GetCookieLineForScript(const ParsedUrl& url) {
  std::string line;
  if (!url.is_valid()) return line;
  for (const CookieRecord& cookie : GetCookiesForUrl(url)) {
    if (cookie.http_only) continue;
    if (!line.empty()) line += "; ";
    if (!cookie.name.empty()) line += cookie.name + "=";
    line += cookie.value;
  }
  return line;
}

}  // namespace runtime_base
