/*
 * Checks the cookie store from two sides: by direct calls on a store made in the test, and by
 * requests that go through a network thread to loopback HTTP servers. Stores given the test clock
 * see time move only when a test advances g_now, which makes expiry, creation order and least
 * recent use repeatable, and the changes they report gather in a list through the change callback.
 * Persistence tests put the database in a temporary folder and open a second store on the same
 * file to see what was written. In the request tests the store sits in the network thread's
 * context, and an echo route returns the Cookie header it received, so a response body tells what
 * was sent.
 */
#include "runtime_base/loader/cookie_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/callback/bind.h"
#include "base/files/file_operations.h"
#include "base/process/logging.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/set_cookie_reader.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace runtime_base {
namespace {

constexpr int64_t kSecond = 1000000;
// Microseconds since 1601, the unit of CookieRecord times: the Unix epoch's offset plus 1893456000
// seconds. It is shared by the whole process, so CookieStoreTest::SetUp puts it back before each
// of its tests.
int64_t g_now = base::WallTime::kUnixEpochOffset + int64_t{1893456000} * kSecond;
// CookieStore::Clock is a plain function pointer, which cannot carry state; that is why the time
// lives in a global and not in the fixture.
int64_t TestClock() { return g_now; }

// Fills the four text fields only. The others keep their defaults, so the result is a session
// cookie created now, neither Secure nor HttpOnly, until a test changes a field.
CookieDetails Details(std::string name, std::string value, std::string domain = "",
                      std::string path = "") {
  CookieDetails details;
  details.name = std::move(name);
  details.value = std::move(value);
  details.domain = std::move(domain);
  details.path = std::move(path);
  return details;
}

// One report of the change callback, copied out of the record so that it stays valid after the
// cookie is gone. The defaulted comparison lets a whole history be checked with one EXPECT_EQ;
// domain and path are not part of it.
struct Change {
  std::string name;
  std::string value;
  bool removed;
  int32_t cause;
  friend bool operator==(const Change&, const Change&) = default;
};

class CookieStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests move the clock forward and leave it there, so each one starts from the same instant
    // again.
    g_now = base::WallTime::kUnixEpochOffset + int64_t{1893456000} * kSecond;
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/kiln-cookies-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  // The result is ignored: a test may already have deleted the folder itself, as the failed flush
  // test does.
  void TearDown() override { base::DeletePath(base::FilePath::FromUtf8Text(folder_), true); }

  base::FilePath DatabasePath() const { return base::FilePath::FromUtf8Text(folder_ + "/Cookies"); }

  // Call this before the first cookie is set, or that cookie gets a creation time from the real
  // clock and its insertion goes unrecorded. The callback keeps a bare pointer to changes_, which
  // holds because the fixture outlives the stores that are local to a test body. A persistent
  // store has loaded its file by then, since it does so in its constructor.
  void Watch(CookieStore& store) {
    store.set_clock_for_testing(&TestClock);
    store.set_change_callback(base::BindRepeating(
        [](std::vector<Change>* changes, const CookieRecord& cookie, bool removed, int32_t cause) {
          changes->push_back({cookie.name, cookie.value, removed, cause});
        },
        &changes_));
  }

  std::string folder_;
  std::vector<Change> changes_;
};

TEST_F(CookieStoreTest, RequestsGetTheCookiesOfTheirHostPathAndScheme) {
  CookieStore store;
  Watch(store);
  const ParsedUrl setter("https://www.example.test/app/page");
  // The setter's path is /app/page, whose default path is /app: the part before the last slash.
  // Lines without a Path attribute get that one.
  const char* kLines[] = {
      "host=1",                                 // host-only, path /app
      "domain=2; Domain=example.test; Path=/",  // the domain and its subdomains
      "deep=3; Path=/app/deep",                 // a longer path
      "secure=4; Secure; Path=/",               // https only
      "sibling=5; Domain=example.test; Path=/apples",
  };
  for (const char* line : kLines) {
    g_now += kSecond;  // each one older than the next
    ASSERT_TRUE(store.SetCookieFromLine(setter, line)) << line;
  }
  struct Case {
    const char* url;
    const char* header;
  };
  // For /app/deep/x the order comes from path length first: /app/deep, then /app, then the two
  // cookies at "/", where domain=2 is older than secure=4. A path matches only up to a slash, so
  // /application gets neither the cookie of /app nor that of /apples, and notexample.test is no
  // subdomain of example.test because the match has to start at a dot.
  const Case kCases[] = {
      {"https://www.example.test/app/deep/x", "deep=3; host=1; domain=2; secure=4"},
      {"https://www.example.test/app", "host=1; domain=2; secure=4"},
      {"http://www.example.test/app/", "host=1; domain=2"},
      {"https://www.example.test/application", "domain=2; secure=4"},
      {"https://example.test/app", "domain=2"},
      {"https://a.b.example.test/apples/1", "sibling=5; domain=2"},
      {"https://notexample.test/app", ""},
      {"https://WWW.EXAMPLE.TEST/app", "host=1; domain=2; secure=4"},
      {"ftp://www.example.test/app", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(store.GetCookieLineForUrl(ParsedUrl(c.url)), c.header);
  }
  // Reading headers removes nothing here: the five cookies have no expiry, so they are still there
  // after every case.
  EXPECT_EQ(store.GetAllCookies().size(), 5u);
}

TEST(SameSiteTest, SitesAndContextsOfRequests) {
  struct Case {
    const char* url;
    const char* site_for_cookies;
    bool top_level_get;
    const char* site;  // SiteOf(url)
    SameSiteContext context;
  };
  const Case kCases[] = {
      {"https://a.b.example.test/x", "", false, "https://example.test", SameSiteContext::kSameSite},
      {"https://a.example.test/x", "https://b.example.test/", false, "https://example.test",
       SameSiteContext::kSameSite},
      {"https://example.test/x", "https://other.test/", false, "https://example.test",
       SameSiteContext::kCrossSite},
      {"https://example.test/x", "https://other.test/", true, "https://example.test",
       SameSiteContext::kCrossSiteTopLevelGet},
      // The scheme is part of the site.
      {"http://example.test/x", "https://example.test/", false, "http://example.test",
       SameSiteContext::kCrossSite},
      // Addresses and single labels are sites of their own.
      {"http://127.0.0.1:8080/", "http://127.0.0.2:8080/", false, "http://127.0.0.1",
       SameSiteContext::kCrossSite},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:9090/", false, "http://127.0.0.1",
       SameSiteContext::kSameSite},
      {"http://localhost/", "http://localhost/", false, "http://localhost",
       SameSiteContext::kSameSite},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.url) + " for " + c.site_for_cookies);
    EXPECT_EQ(SiteOf(ParsedUrl(c.url)), c.site);
    EXPECT_EQ(SameSiteContextOf(ParsedUrl(c.url), ParsedUrl(c.site_for_cookies), c.top_level_get),
              c.context);
  }
}

TEST_F(CookieStoreTest, SameSiteCookiesStayBehindFromOtherSites) {
  CookieStore store;
  const ParsedUrl url("https://www.example.test/");
  for (const char* line : {"strict=1; SameSite=Strict", "lax=2; SameSite=Lax",
                           "none=3; SameSite=None; Secure", "unset=4"}) {
    g_now += kSecond;
    ASSERT_TRUE(store.SetCookieFromLine(url, line)) << line;
  }
  // The default context is the same site, where even the Strict cookie goes. Each step further
  // away drops one more: Strict first, then Lax, while SameSite=None and a cookie without the
  // attribute remain.
  EXPECT_EQ(store.GetCookieLineForUrl(url), "strict=1; lax=2; none=3; unset=4");
  EXPECT_EQ(store.GetCookieLineForUrl(url, SameSiteContext::kCrossSiteTopLevelGet),
            "lax=2; none=3; unset=4");
  EXPECT_EQ(store.GetCookieLineForUrl(url, SameSiteContext::kCrossSite), "none=3; unset=4");
}

TEST_F(CookieStoreTest, OverwritesKeepTheCreationTimeAndReportTheirCauses) {
  CookieStore store;
  Watch(store);
  const ParsedUrl url("http://a.test/");
  ASSERT_TRUE(store.SetCookieFromLine(url, "n=1"));
  int64_t first = g_now;
  g_now += 5 * kSecond;
  ASSERT_TRUE(store.SetCookieFromLine(url, "n=2"));
  // Set at the same instant as n=2. Only the creation time that n kept from its first setting,
  // five seconds earlier, puts it ahead of this one.
  ASSERT_TRUE(store.SetCookieFromLine(url, "other=x"));
  // The older cookie goes first although it was replaced later.
  EXPECT_EQ(store.GetCookieLineForUrl(url), "n=2; other=x");
  ASSERT_EQ(store.GetAllCookies().size(), 2u);
  EXPECT_EQ(store.GetCookiesForUrl(url)[0].creation, first);
  // Max-Age=0 makes the line a deletion. It still answers true, and the report carries the removed
  // cookie's value "2", not "gone", with no insertion after it.
  ASSERT_TRUE(store.SetCookieFromLine(url, "n=gone; Max-Age=0"));
  EXPECT_EQ(store.DeleteCookie(url, "other"), 1);
  // The cookie is already gone, so the count is 0 and no second removal is reported; the expected
  // list below ends with the single explicit one.
  EXPECT_EQ(store.DeleteCookie(url, "other"), 0);
  // A replacement is two reports in a fixed order: the old value removed, then the new one
  // inserted. A listener that applied them the other way round would lose the cookie.
  const std::vector<Change> expected = {
      {"n", "1", false, kCookieChangeInserted},        {"n", "1", true, kCookieChangeOverwrite},
      {"n", "2", false, kCookieChangeInserted},        {"other", "x", false, kCookieChangeInserted},
      {"n", "2", true, kCookieChangeExpiredOverwrite}, {"other", "x", true, kCookieChangeExplicit},
  };
  EXPECT_EQ(changes_, expected);
  EXPECT_EQ(store.size(), 0u);
}

TEST_F(CookieStoreTest, ExpiredCookiesGoWhenMet) {
  CookieStore store;
  Watch(store);
  const ParsedUrl url("http://a.test/");
  ASSERT_TRUE(store.SetCookieFromLine(url, "short=1; Max-Age=10"));
  ASSERT_TRUE(store.SetCookieFromLine(url, "session=2"));
  EXPECT_EQ(store.GetCookieLineForUrl(url), "short=1; session=2");
  // Exactly the Max-Age, not a moment more: a cookie whose expiry equals the current time already
  // counts as expired. Moving the clock removes nothing by itself; the next read does it and
  // reports the removal.
  g_now += 10 * kSecond;
  EXPECT_EQ(store.GetCookieLineForUrl(url), "session=2");
  EXPECT_EQ(changes_.back(), (Change{"short", "1", true, kCookieChangeExpired}));
  EXPECT_EQ(store.size(), 1u);
}

TEST_F(CookieStoreTest, HttpOnlyCookiesStayOutOfReachOfOtherSetters) {
  CookieStore store;
  Watch(store);
  const ParsedUrl url("http://a.test/");
  EXPECT_FALSE(store.SetCookieFromLine(url, "h=1; HttpOnly", /*from_http=*/false));
  ASSERT_TRUE(store.SetCookieFromLine(url, "h=1; HttpOnly"));
  // The new line has no HttpOnly attribute. It is refused because of the cookie it would replace,
  // so a page's script cannot overwrite a value it may not read.
  EXPECT_FALSE(store.SetCookieFromLine(url, "h=2", /*from_http=*/false));
  EXPECT_EQ(store.GetCookieLineForUrl(url), "h=1");
  // Scripts read the other cookies only.
  ASSERT_TRUE(store.SetCookieFromLine(url, "s=2", /*from_http=*/false));
  EXPECT_EQ(store.GetCookieLineForScript(url), "s=2");
  // An empty URL has no host to look up and gives an empty line, not an error.
  EXPECT_EQ(store.GetCookieLineForScript(ParsedUrl()), "");
}

TEST_F(CookieStoreTest, FullDomainsEvictTheirLeastRecentlyUsedCookie) {
  CookieStore store;
  Watch(store);
  const ParsedUrl url("http://a.test/");
  // Fills the domain exactly to its limit of 180, from c0 to c179. The one-second steps give each
  // cookie its own last access time, so the least recent one is known.
  for (size_t i = 0; i < CookieStore::kMaxCookiesPerDomain; ++i) {
    g_now += kSecond;
    ASSERT_TRUE(store.SetCookieFromLine(url, "c" + std::to_string(i) + "=v"));
  }
  // Sending c0 makes it recent; c1 is then the least recently used.
  g_now += kSecond;
  // The 181st cookie of the domain pushes out c0, which has gone unused the longest, and the size
  // stays at 180. The limit counts cookies of every path, so one under /elsewhere makes room at
  // the expense of those at "/".
  ASSERT_TRUE(store.SetCookieFromLine(ParsedUrl("http://a.test/"), "unrelated=1; Path=/elsewhere"));
  EXPECT_EQ(store.size(), CookieStore::kMaxCookiesPerDomain);
  EXPECT_EQ(changes_.back(), (Change{"c0", "v", true, kCookieChangeEvicted}));
  // Sends c1 to c179 and so marks them as used. The clock has not moved since the cookie under
  // /elsewhere was stored, so none of these is less recent than it; among them c1, the oldest, is
  // expected to go next.
  store.GetCookieLineForUrl(url);
  g_now += kSecond;
  ASSERT_TRUE(store.SetCookieFromLine(url, "last=v"));
  EXPECT_EQ(changes_.back(), (Change{"c1", "v", true, kCookieChangeEvicted}));
}

TEST_F(CookieStoreTest, DetailsFollowTheRulesOfLines) {
  CookieStore store;
  Watch(store);
  const ParsedUrl url("http://www.a.test/dir/page");
  struct Case {
    CookieDetails details;
    bool ok;
    const char* domain;
    const char* path;
  };
  // Two are accepted and five refused: a domain the host does not end with, a path without a
  // leading slash, a value with a semicolon, which in a line would start an attribute, a Secure
  // cookie from an http URL, and an empty name.
  CookieDetails plain = Details("n", "v");
  CookieDetails domain = Details("d", "v", ".a.test", "/");
  CookieDetails foreign = Details("f", "v", "b.test");
  CookieDetails relative = Details("r", "v", "", "dir");
  CookieDetails injected = Details("i", "v; Domain=b.test");
  CookieDetails secure = Details("s", "v");
  secure.secure = true;
  CookieDetails unnamed = Details("", "v");
  // An empty domain is recorded as the bare host, the mark of a host-only cookie, and a domain
  // cookie keeps its leading dot. The default path of /dir/page is /dir.
  const Case kCases[] = {
      {plain, true, "www.a.test", "/dir"},
      {domain, true, ".a.test", "/"},
      {foreign, false, "", ""},
      {relative, false, "", ""},
      {injected, false, "", ""},
      {secure, false, "", ""},
      {unnamed, false, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.details.name);
    ASSERT_EQ(store.SetCookieWithDetails(url, c.details), c.ok);
    if (!c.ok) continue;
    std::vector<CookieRecord> found = store.GetCookiesForUrl(url);
    auto it = std::find_if(found.begin(), found.end(),
                           [&](const CookieRecord& k) { return k.name == c.details.name; });
    ASSERT_NE(it, found.end());
    EXPECT_EQ(it->domain, c.domain);
    EXPECT_EQ(it->path, c.path);
  }
  // An expiry of the Unix epoch lies in the past: it deletes, and stores nothing.
  CookieDetails epoch = Details("n", "v");
  epoch.expiry = base::WallTime::kUnixEpochOffset;
  ASSERT_TRUE(store.SetCookieWithDetails(url, epoch));
  EXPECT_EQ(changes_.back(), (Change{"n", "v", true, kCookieChangeExpiredOverwrite}));
  CookieDetails dated = Details("dated", "v");
  dated.expiry = g_now + 60 * kSecond;
  // A creation time given by the caller is kept as it is, even one in the past; only 0 is replaced
  // by the current time.
  dated.creation = g_now - kSecond;
  ASSERT_TRUE(store.SetCookieWithDetails(url, dated));
  std::vector<CookieRecord> all = store.GetAllCookies();
  auto it = std::find_if(all.begin(), all.end(), [](const auto& k) { return k.name == "dated"; });
  ASSERT_NE(it, all.end());
  EXPECT_EQ(it->expiry, g_now + 60 * kSecond);
  EXPECT_EQ(it->creation, g_now - kSecond);
}

TEST_F(CookieStoreTest, PersistentCookiesOutliveTheStoreAndSessionCookiesDoNot) {
  const ParsedUrl url("http://a.test/");
  {
    CookieStore store(DatabasePath());
    Watch(store);
    ASSERT_TRUE(store.persistent()) << store.database_error();
    ASSERT_TRUE(store.SetCookieFromLine(url, "kept=1; Max-Age=3600"));
    ASSERT_TRUE(store.SetCookieFromLine(url, "dropped=1; Max-Age=3600"));
    ASSERT_TRUE(store.SetCookieFromLine(url, "session=1"));
    // Quotes and SQL in names and values are stored as they stand.
    ASSERT_TRUE(store.SetCookieFromLine(url, "q') DROP TABLE cookies --=x' OR '1'='1; Max-Age=60"));
    ASSERT_TRUE(store.Flush());
    // The row for this cookie is already in the file after the first flush, so the deletion has to
    // be written as well, or the cookie would come back with the next store.
    EXPECT_EQ(store.DeleteCookie(url, "dropped"), 1);
    // A persistent cookie turned into a session one loses its row.
    ASSERT_TRUE(store.SetCookieFromLine(url, "turned=1; Max-Age=60"));
    ASSERT_TRUE(store.Flush());
    ASSERT_TRUE(store.SetCookieFromLine(url, "turned=2"));
  }  // the last changes are written as the store goes
  CookieStore again(DatabasePath());
  again.set_clock_for_testing(&TestClock);
  ASSERT_TRUE(again.persistent());
  EXPECT_EQ(again.GetCookieLineForUrl(url), "kept=1; q') DROP TABLE cookies --=x' OR '1'='1");
  // Passes the 60 seconds of the cookie with the quotes but not the 3600 of the other, which shows
  // that the expiry itself was read back from the file and not only name and value.
  g_now += 61 * kSecond;
  EXPECT_EQ(again.GetCookieLineForUrl(url), "kept=1");
}

TEST_F(CookieStoreTest, PersistentChangesAreWrittenSoonWithoutAFlush) {
  const ParsedUrl url("http://a.test/");
  NetworkTestThread net;
  TestGate flushed;
  // The store is made, used and handed over on the network thread, where its timed flush is posted
  // as a task.
  net.RunOn([&] {
    auto store = std::make_unique<CookieStore>(DatabasePath());
    store->set_clock_for_testing(&TestClock);
    // The delay has to be set before the first change, because that change is what posts the timed
    // flush; set later, the task would wait the normal 30 seconds.
    store->set_flush_delay_for_testing(
        base::Duration::FromMilliseconds(1),
        base::BindRepeating([](TestGate* gate) { gate->Open(); }, &flushed));
    ASSERT_TRUE(store->SetCookieFromLine(url, "kept=1; Max-Age=3600"));
    net.context()->set_cookie_store(std::move(store));
  });
  // The gate is opened by the callback that runs after the timed flush, so the write has been
  // tried by the time this returns.
  flushed.Wait();
  // The first store still holds the file: what a second one reads came from the timed write.
  CookieStore reader(DatabasePath());
  reader.set_clock_for_testing(&TestClock);
  EXPECT_EQ(reader.GetCookieLineForUrl(url), "kept=1");
  // The store goes on its own thread, and before the gate its callback points to.
  net.RunOn([&] { net.context()->set_cookie_store(nullptr); });
}

// The database file is the user's only: made 0600 whatever the umask, and an older, wider one is
// narrowed when opened.
TEST_F(CookieStoreTest, TheDatabaseFileIsPrivateToTheUser) {
  // With this mask a file created in the usual way with mode 0666 would come out as 0644, so 0600
  // below has to be set on purpose. The mask belongs to the whole process and is put back at the
  // end.
  const mode_t old_mask = umask(022);
  const auto mode = [this] {
    struct stat status;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not compile
    // in a lambda that returns one. The mask in the return drops the file type bits and keeps the
    // permissions.
    EXPECT_EQ(stat(DatabasePath().ToUtf8Text().c_str(), &status), 0);
    return status.st_mode & 07777;
  };
  {
    CookieStore store(DatabasePath());
    ASSERT_TRUE(store.persistent()) << store.database_error();
    ASSERT_TRUE(store.SetCookieFromLine(ParsedUrl("http://a.test/"), "n=v; Max-Age=60"));
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(mode(), 0600u);
  }
  ASSERT_EQ(chmod(DatabasePath().ToUtf8Text().c_str(), 0644), 0);
  CookieStore again(DatabasePath());
  EXPECT_TRUE(again.persistent());
  EXPECT_EQ(mode(), 0600u);
  umask(old_mask);
}

// A flush that cannot write says so on standard error also with logging off (errors below the
// threshold); the changes stay waiting.
TEST_F(CookieStoreTest, AFailedFlushIsReportedWithLoggingOff) {
  CookieStore store(DatabasePath());
  ASSERT_TRUE(store.persistent()) << store.database_error();
  ASSERT_TRUE(store.SetCookieFromLine(ParsedUrl("http://a.test/"), "n=v; Max-Age=60"));
  // The folder goes: the write's journal cannot be made.
  ASSERT_TRUE(base::DeletePath(base::FilePath::FromUtf8Text(folder_), true));
  // The threshold is global, so it is saved, raised above the error level for this one flush, and
  // put back before the checks, whose failures then leave later tests unaffected.
  const int32_t threshold = base::LogSeverityThreshold;
  base::LogSeverityThreshold = base::kLogFatal;
  testing::internal::CaptureStderr();
  std::string error;
  const bool flushed = store.Flush(&error);
  const std::string written = testing::internal::GetCapturedStderr();
  base::LogSeverityThreshold = threshold;
  EXPECT_FALSE(flushed);
  EXPECT_NE(written.find("cookies not written: "), std::string::npos) << written;
  // rfind with position 0 can match only at the very start, so this is a test for the prefix. The
  // next check wants more text after it: the cause.
  EXPECT_EQ(error.rfind("cookies not written: ", 0), 0u) << error;
  EXPECT_GT(error.size(), std::string("cookies not written: ").size());
}

TEST_F(CookieStoreTest, AnUnreadableFileKeepsTheStoreInMemoryAndIsLeftAlone) {
  const std::string garbage(4096, 'x');
  {
    std::ofstream file(DatabasePath().ToUtf8Text(), std::ios::binary);
    file << garbage;
  }
  {
    CookieStore store(DatabasePath());
    EXPECT_FALSE(store.persistent());
    EXPECT_FALSE(store.database_error().empty());
    ASSERT_TRUE(store.SetCookieFromLine(ParsedUrl("http://a.test/"), "n=v; Max-Age=60"));
    // Nothing the store holds is kept, and its flush says so.
    std::string error;
    // There is no database to write to, yet this is a failure and not the quiet success of a store
    // made in memory, because the caller asked for a file.
    EXPECT_FALSE(store.Flush(&error));
    EXPECT_EQ(error, "cookies kept in memory only: " + store.database_error());
  }
  // Read after the store is gone, so the comparison also covers what its destructor does with the
  // waiting cookie.
  std::ifstream file(DatabasePath().ToUtf8Text(), std::ios::binary);
  std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(contents, garbage);
}

class CookieRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default path of /set is "/", so a=1 goes to the whole server and b=2 only below /other.
    // The last line has no equals sign and a lower-case field name; no cookie comes of it.
    server_.Route("/set", [](const TestHttpRequest& r, TestHttpConnection& c) {
      c.Write(
          "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2; Path=/other\r\n"
          "set-cookie: broken\r\nContent-Length: 0\r\n\r\n");
    });
    server_.Route("/move", [](const TestHttpRequest& r, TestHttpConnection& c) {
      c.Write(
          "HTTP/1.1 302 Found\r\nSet-Cookie: moved=yes\r\nLocation: /echo\r\n"
          "Content-Length: 0\r\n\r\n");
    });
    server_.Route("/same-site", [](const TestHttpRequest& r, TestHttpConnection& c) {
      c.Write(
          "HTTP/1.1 200 OK\r\nSet-Cookie: strict=1; SameSite=Strict\r\n"
          "Set-Cookie: lax=2; SameSite=Lax\r\nSet-Cookie: plain=3\r\nContent-Length: 0\r\n\r\n");
    });
    // Answers with the Cookie header as the body, empty when there was none, which lets a test see
    // what was sent through the fetch result alone.
    server_.Route("/echo", [](const TestHttpRequest& r, TestHttpConnection& c) {
      std::string body = r.Header("cookie");
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
              body);
    });
    ASSERT_TRUE(server_.Start());
    net_.RunOn([this] { net_.context()->set_cookie_store(std::make_unique<CookieStore>()); });
  }
  // The store is used by the network thread only, so it is also destroyed there, while that thread
  // still runs.
  void TearDown() override {
    net_.RunOn([this] { net_.context()->set_cookie_store(nullptr); });
  }

  LoopbackHttpServer server_;
  NetworkTestThread net_;
};

TEST_F(CookieRequestTest, ResponsesSetCookiesThatLaterRequestsSend) {
  EXPECT_EQ(net_.Fetch(server_.Url("/echo")).body, "");
  ASSERT_EQ(net_.Fetch(server_.Url("/set")).error, 0);
  EXPECT_EQ(net_.Fetch(server_.Url("/echo")).body, "a=1");
  EXPECT_EQ(net_.Fetch(server_.Url("/other/x")).error, 0);
  // No route is set for this path, so the header is taken from the server's record of requests.
  // The longer path puts b ahead of a.
  EXPECT_EQ(server_.requests().back().Header("cookie"), "b=2; a=1");
}

TEST_F(CookieRequestTest, ARedirectsCookieGoesWithTheNextHop) {
  FetchResult result = net_.Fetch(server_.Url("/move"));
  ASSERT_EQ(result.error, 0);
  // The cookie came with the 302 itself, so it has to be stored before the request for /echo is
  // put together.
  EXPECT_EQ(result.body, "moved=yes");
  ASSERT_EQ(server_.requests().size(), 2u);
  EXPECT_EQ(server_.requests()[0].Header("cookie"), "");
}

TEST_F(CookieRequestTest, RequestsThatKeepCookiesOutNeitherSendNorStoreThem) {
  ASSERT_EQ(net_.Fetch(server_.Url("/set")).error, 0);
  FetchOptions options;
  options.setup = [](UrlRequest* r) { r->AddLoadFlags(kLoadDoNotSendCookies); };
  EXPECT_EQ(net_.Fetch(server_.Url("/echo"), options).body, "");
  FetchResult moved = net_.Fetch(server_.Url("/move"), options);
  EXPECT_EQ(moved.body, "");
  // The redirect's cookie was not stored either.
  EXPECT_EQ(net_.Fetch(server_.Url("/echo")).body, "a=1");
}

// Cookies kept to an origin go along while the request stays there and stop, for the rest of
// the request, once a redirect takes it to another origin (another port of the same host, whose
// cookies would otherwise be sent); without such an origin they follow the redirect.
TEST_F(CookieRequestTest, CookiesKeptToAnOriginStopWhenARedirectLeavesIt) {
  // Both on 127.0.0.1, so that each would be sent the other's cookies.
  LoopbackHttpServer home;
  LoopbackHttpServer other;
  // The prefix tells which server answered, even when no cookie came. Both helpers capture plain
  // character pointers, which is fine for string literals as passed here but not for temporary
  // strings.
  auto echo = [](const char* who) {
    return [who](const TestHttpRequest& r, TestHttpConnection& c) {
      std::string body = who + r.Header("cookie");
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
              body);
    };
  };
  // The cookie argument is a whole header line with its line break, or empty. The target's URL is
  // asked for when a request arrives, after both servers have started, so routes can be set before
  // that.
  auto hop = [](LoopbackHttpServer* to, const char* path, const char* cookie) {
    return [to, path, cookie](const TestHttpRequest&, TestHttpConnection& c) {
      c.Write("HTTP/1.1 302 Found\r\nLocation: " + to->Url(path) + "\r\n" + cookie +
              "Content-Length: 0\r\n\r\n");
    };
  };
  home.Route("/set", [](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 0\r\n\r\n");
  });
  home.Route("/echo", echo(""));
  home.Route("/here", hop(&home, "/echo", ""));
  home.Route("/away", hop(&other, "/echo", ""));
  home.Route("/away-and-back", hop(&other, "/back", ""));
  other.Route("/echo", echo("other:"));
  other.Route("/back", hop(&home, "/echo", "Set-Cookie: kept=no\r\n"));
  ASSERT_TRUE(home.Start());
  ASSERT_TRUE(other.Start());
  ASSERT_EQ(net_.Fetch(home.Url("/set")).error, 0);

  // The third case returns to the origin and still gets an empty body: cookies stay off for the
  // rest of the request once it has left. The last case sets no origin, and the other port
  // receives a=1 because cookies are matched by host, not by port.
  struct Case {
    const char* path;
    bool kept_to_origin;
    const char* body;
  } cases[] = {
      {"/here", true, "a=1"},
      {"/away", true, "other:"},
      {"/away-and-back", true, ""},
      {"/away", false, "other:a=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string first = home.Url(c.path);
    FetchOptions options;
    if (c.kept_to_origin) {
      options.setup = [first](UrlRequest* r) { r->set_cookie_origin(ParsedUrl(first)); };
    }
    // The servers keep their requests across the cases, so this count is the index of the first
    // request the next fetch makes to the home server.
    const size_t before = home.requests().size();
    FetchResult result = net_.Fetch(first, options);
    ASSERT_EQ(result.error, 0);
    EXPECT_EQ(result.body, c.body);
    // The first hop, at the origin, had its cookie.
    ASSERT_GT(home.requests().size(), before);
    EXPECT_EQ(home.requests()[before].Header("cookie"), "a=1");
  }
  // The cookie sent back while cookies were off was not kept.
  EXPECT_EQ(net_.Fetch(home.Url("/echo")).body, "a=1");
}

TEST_F(CookieRequestTest, TheCallersOwnCookieHeaderStands) {
  ASSERT_EQ(net_.Fetch(server_.Url("/set")).error, 0);
  FetchOptions options;
  options.setup = [](UrlRequest* r) { ASSERT_TRUE(r->SetExtraHeader("Cookie", "mine=1")); };
  // The header set on the request is sent alone: a=1 from the store neither replaces it nor is
  // added to it.
  EXPECT_EQ(net_.Fetch(server_.Url("/echo"), options).body, "mine=1");
}

TEST_F(CookieRequestTest, RequestsMadeForAnotherSiteLeaveOutSameSiteCookies) {
  ASSERT_EQ(net_.Fetch(server_.Url("/same-site")).error, 0);
  struct Case {
    const char* site_for_cookies;
    bool main_frame;
    bool post;
    std::vector<std::string> cookies;
  };
  // Port 1 on the same address is still the same site, so all three cookies go. For another site a
  // main frame load gets the Lax cookie back, but only as a GET; the POST in the last case loses
  // it again.
  const Case kCases[] = {
      {"", false, false, {"lax=2", "plain=3", "strict=1"}},
      {"http://127.0.0.1:1/", false, false, {"lax=2", "plain=3", "strict=1"}},
      {"http://other.test/", false, false, {"plain=3"}},
      {"http://other.test/", true, false, {"lax=2", "plain=3"}},
      {"http://other.test/", true, true, {"plain=3"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.site_for_cookies) + (c.main_frame ? " main frame" : "") +
                 (c.post ? " POST" : ""));
    FetchOptions options;
    options.setup = [&c](UrlRequest* r) {
      r->set_site_for_cookies(ParsedUrl(c.site_for_cookies));
      if (c.main_frame) {
        UrlRequest::ResourceRecord record;
        record.resource_type = UrlRequest::kMainFrameResourceType;
        r->set_resource_record(record);
      }
      if (c.post) r->set_method("POST");
    };
    FetchResult result = net_.Fetch(server_.Url("/echo"), options);
    ASSERT_EQ(result.error, 0);
    std::vector<std::string> sent;
    // Cuts the header at each "; ". After the last cookie find gives npos, and substr then stops
    // at the end of the text. The parts are sorted because this test is about which cookies go,
    // not their order, so the expected lists are in alphabetical order.
    for (size_t start = 0; start < result.body.size();) {
      size_t end = result.body.find("; ", start);
      sent.push_back(result.body.substr(start, end - start));
      start = end == std::string::npos ? result.body.size() : end + 2;
    }
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, c.cookies);
  }
}

}  // namespace
}  // namespace runtime_base
