// CookieStore: the cookies of one session: set by responses' Set-Cookie lines and by the
// application, sent as the Cookie header of requests, listed, deleted and, for a persistent
// session, kept in a database file (runtime_base/loader/cookie_database.h).
//
//   runtime_base::CookieStore store(base::FilePath("/data/Partitions/main/Cookies"));
//   store.set_change_callback(base::BindRepeating(&Relay::CookieChanged, relay));
//   store.SetCookieFromLine(url, "id=42; Max-Age=3600");
//   std::string header = store.GetCookieLineForUrl(url);        // "id=42"
//   store.Flush();                                              // written to the file now
//
// Matching follows the cookie rules: a host-only cookie goes to its host alone, a domain cookie
// (domain starting with a dot) to that domain and its subdomains; the request path must lie
// within the cookie's path; Secure cookies go to https and wss only; expired cookies are dropped
// when met; SameSite=Strict and Lax cookies stay behind from cross-site requests as
// SameSiteContext says. The header lists longer paths first, then older cookies. A cookie replaces
// the one with the same (name, domain, path), keeping its creation time. A setter that is not HTTP
// (from_http false: a page's script) may neither set an HttpOnly cookie nor replace one. At most
// kMaxCookiesPerDomain cookies per domain and kMaxCookies in all: past that, the least recently
// used go (cause "evicted").
//
// Changes are reported through the change callback as they happen (on the store's thread). A
// persistent store loads its file when made, writes its changes on Flush, when
// kFlushAfterChanges changes are waiting, kFlushDelay after the first change that waits (a task
// posted to the store's thread, when it has a task runner), and when it goes; session cookies are
// never written.
// A file that cannot be opened leaves the store in memory, and the file untouched; its flushes
// then fail. That and a failed write are error lines on standard error even with logging off.
//
// One thread: the network thread (host thread 6).

#ifndef RUNTIME_BASE_LOADER_COOKIE_STORE_H_
#define RUNTIME_BASE_LOADER_COOKIE_STORE_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/cookie_database.h"
#include "runtime_base/loader/cookie_record.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class ResponseHeaders;

// What a caller gives to set one cookie directly. Times are base::WallTime microseconds; 0 for
// creation and last access means now, 0 for expiry a session cookie.
struct CookieDetails {
  std::string name;
  std::string value;
  // Empty: a host-only cookie of the URL's host; otherwise a domain the host ends with.
  std::string domain;
  // Empty: the URL's default path.
  std::string path;
  int64_t creation = 0;
  int64_t expiry = 0;
  int64_t last_access = 0;
  bool secure = false;
  bool http_only = false;
  int32_t same_site = 0;
  int32_t priority = 1;
};

// How a request relates to the site it is made for: the same site (or none given), a cross-site
// top-level GET navigation (Lax cookies go, Strict ones stay behind), or another cross-site
// request (neither goes). Cookies without a SameSite attribute, and SameSite=None, go always.
enum class SameSiteContext { kSameSite, kCrossSiteTopLevelGet, kCrossSite };

// The site of a URL: its scheme and its registrable part ("https://b.c" for
// "https://a.b.c/"), an address host whole; empty for a URL without a host.
// FIXME: without a public-suffix list the registrable part is the last two labels, so
// "a.co.uk" and "b.co.uk" count as one site.
std::string SiteOf(const ParsedUrl& url);

// The context of a request to `url` made for `site_for_cookies` (empty: none, the same site).
SameSiteContext SameSiteContextOf(const ParsedUrl& url, const ParsedUrl& site_for_cookies,
                                  bool top_level_get);

class CookieStore {
 public:
  static constexpr size_t kMaxCookiesPerDomain = 180;
  static constexpr size_t kMaxCookies = 3300;
  static constexpr size_t kFlushAfterChanges = 512;
  static constexpr base::Duration kFlushDelay = base::Duration::FromSeconds(30);
  // The file name of the database in a session's folder.
  static constexpr char kDatabaseFileName[] = "Cookies";

  using ChangeCallback = base::Callback<void(const CookieRecord&, bool, int32_t)>;
  using Clock = int64_t (*)();

  // An in-memory store.
  CookieStore();
  // A store kept in the database at `database_path`, loaded now.
  explicit CookieStore(const base::FilePath& database_path);
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;
  ~CookieStore();

  void set_change_callback(ChangeCallback callback) { on_change_ = std::move(callback); }
  // Replaces the clock (microseconds since 1601), for tests.
  void set_clock_for_testing(Clock clock) { clock_ = clock; }
  // Replaces kFlushDelay, and runs `flushed` after each timed flush, for tests.
  void set_flush_delay_for_testing(base::Duration delay, base::Callback<void()> flushed) {
    flush_delay_ = delay;
    on_timed_flush_ = std::move(flushed);
  }

  bool persistent() const { return database_ != nullptr; }
  // Why the database is not in use, when a path was given and it could not be opened or read.
  const std::string& database_error() const { return database_error_; }

  // Stores the cookie of one Set-Cookie value from `url`'s response. False when it sets none.
  bool SetCookieFromLine(const ParsedUrl& url, std::string_view line, bool from_http = true);
  // Stores every Set-Cookie line of a response; answers how many were stored.
  int SetCookiesFromResponse(const ParsedUrl& url, const ResponseHeaders& headers);
  // Sets a cookie for `url` from details, under the same rules as a line. False when refused.
  bool SetCookieWithDetails(const ParsedUrl& url, const CookieDetails& details,
                            bool from_http = true);

  // The Cookie header value for a request to `url` in `context`; empty when no cookie goes.
  // Marks the cookies sent as used.
  std::string GetCookieLineForUrl(const ParsedUrl& url,
                                  SameSiteContext context = SameSiteContext::kSameSite);
  // The cookie line a page's script at `url` reads: the header's cookies without the HttpOnly
  // ones ("name=value; ...", a nameless cookie as its value alone); empty when none.
  std::string GetCookieLineForScript(const ParsedUrl& url);
  // The cookies a request to `url` would carry, in header order.
  std::vector<CookieRecord> GetCookiesForUrl(const ParsedUrl& url);
  // Every live cookie, by domain and then in header order.
  std::vector<CookieRecord> GetAllCookies();

  // Deletes the cookies named `name` that a request to `url` would carry. Answers how many.
  int DeleteCookie(const ParsedUrl& url, const std::string& name);
  // Deletes every cookie; answers how many.
  int DeleteAll();
  // Deletes the cookies `matches` answers true for; answers how many.
  int DeleteMatching(const std::function<bool(const CookieRecord&)>& matches);

  // Writes the waiting changes of a persistent store; true for a store made in memory. False,
  // with the cause in `*error` when `error` is not null, when the write failed (the changes stay
  // waiting) or when the store was given a file it could not open, so that nothing it holds is
  // kept.
  bool Flush(std::string* error = nullptr);

  size_t size() const { return count_; }

 private:
  using CookieList = std::vector<CookieRecord>;

  int64_t Now() const { return clock_(); }
  bool Store(CookieRecord cookie, bool from_http);
  // The cookies of `url` as pointers into the map, expired ones removed first.
  std::vector<CookieRecord*> MatchingCookies(const ParsedUrl& url);
  void Remove(CookieList& list, size_t index, int32_t cause);
  void EvictFrom(CookieList& list, size_t keep);
  void EvictOverall();
  void Record(const CookieRecord& cookie, bool removed);
  void Notify(const CookieRecord& cookie, bool removed, int32_t cause);
  void ScheduleFlush();
  void RunTimedFlush();

  // By domain without its leading dot, so a host finds its cookies in the entries of its own
  // name and of each parent domain.
  std::map<std::string, CookieList, std::less<>> cookies_;
  size_t count_ = 0;
  std::unique_ptr<CookieDatabase> database_;
  std::string database_error_;
  std::map<CookieKey, std::optional<CookieRecord>> pending_;
  ChangeCallback on_change_;
  Clock clock_;
  base::Duration flush_delay_ = kFlushDelay;
  bool flush_posted_ = false;
  base::Callback<void()> on_timed_flush_;
  base::WeakLinkIssuerFor<CookieStore> weak_links_{this};
};

// The cookie-able schemes whose requests the store serves: http, https, ws and wss.
bool IsCookieScheme(std::string_view scheme);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_COOKIE_STORE_H_
