/*
 * Drives the Set-Cookie reader with literal lines, dates and URLs and compares the results with
 * fixed values, mostly through tables whose failing row SCOPED_TRACE names. Reading a line or a
 * date needs no URL; the domain, path and expiry tests read a line first and pass it on to
 * MakeCookieFromLine. They give kNow in place of the clock, so their results do not depend on the
 * day they run. The last test covers IsIpAddressHost, which tells address hosts from names.
 */
#include "runtime_base/loader/set_cookie_reader.h"
#include "runtime_base/url/url_host.h"

#include <gtest/gtest.h>

#include "base/time/time_values.h"

namespace runtime_base {
namespace {

// Cookie times are in microseconds, so a Max-Age of 60 moves an expiry by 60 * kSecond = 60000000.
constexpr int64_t kSecond = 1000000;
// 2030-01-01 00:00:00 UTC.
constexpr int64_t kNow = base::WallTime::kUnixEpochOffset + int64_t{1893456000} * kSecond;

// Lets the tables hold plain Unix seconds: the value is scaled to microseconds, then shifted from
// the 1970 epoch to the 1601 one. UnixSeconds(0) is therefore kUnixEpochOffset, not 0.
int64_t UnixSeconds(int64_t seconds) {
  return base::WallTime::kUnixEpochOffset + seconds * kSecond;
}

TEST(SetCookieReaderTest, LinesThatSetNoCookie) {
  // The control character case is split into two literals because a hex escape takes as many hex
  // digits as follow it: joined, the 'b' would become part of the escape.
  const char* kRefused[] = {
      "",
      "novalue",
      "=value",
      "  =value; Path=/",
      ("a\x01"
       "b=c"),
      "a=b\x7f",
      "a=b\nc",
  };
  SetCookieLine line;
  for (const char* text : kRefused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ReadSetCookieLine(text, &line));
  }
  // The limit counts name and value together, without the '='. One byte of name and 4096 of value
  // make 4097 and are refused; dropping one 'v' gives exactly 4096, which is still accepted.
  std::string long_value(kMaxNameValueLength, 'v');
  EXPECT_FALSE(ReadSetCookieLine("n=" + long_value, &line));
  EXPECT_TRUE(ReadSetCookieLine("n=" + long_value.substr(1), &line));
}

TEST(SetCookieReaderTest, NameValueAndAttributes) {
  SetCookieLine line;
  ASSERT_TRUE(ReadSetCookieLine(
      "  id = a b ; Domain=.Example.TEST; path=/docs; SECURE; HttpOnly; SameSite=Lax; "
      "Max-Age=60; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Unknown=1",
      &line));
  // Spaces around the name and the value are trimmed, while the one inside "a b" stays.
  EXPECT_EQ(line.name, "id");
  EXPECT_EQ(line.value, "a b");
  // Comparing the optional with a literal also fails when it is absent, so presence and value are
  // checked at once.
  EXPECT_EQ(line.domain, "example.test");
  EXPECT_EQ(line.path, "/docs");
  EXPECT_TRUE(line.secure);
  EXPECT_TRUE(line.http_only);
  EXPECT_EQ(line.same_site, 2);
  EXPECT_EQ(line.max_age_seconds, 60);
  EXPECT_EQ(line.expires, UnixSeconds(1623233894));

  // The last of each kind counts; attributes that do not read are ignored.
  ASSERT_TRUE(ReadSetCookieLine(
      "a=\"quoted\"; Path=/x; Path=relative; Domain=a.test; Domain=; Max-Age=5; Max-Age=1x; "
      "Expires=never",
      &line));
  // Quotes are kept as part of the value.
  EXPECT_EQ(line.value, "\"quoted\"");
  // An attribute that is readable but names nothing usable replaces the earlier one:
  // "Path=relative" drops "/x", and the empty Domain drops "a.test". An unreadable number does
  // not, which is why Max-Age stays at 5 after "1x".
  EXPECT_FALSE(line.path.has_value());
  EXPECT_FALSE(line.domain.has_value());
  EXPECT_EQ(line.max_age_seconds, 5);
  EXPECT_FALSE(line.expires.has_value());

  // The slash and 1024 letters make 1025 bytes, one over the attribute limit. Such a value is
  // passed over before it can replace anything, so the earlier "/kept" survives, unlike the
  // relative path above.
  std::string huge_path = "/" + std::string(kMaxAttributeValueLength, 'p');
  ASSERT_TRUE(ReadSetCookieLine("a=b; Path=/kept; Path=" + huge_path, &line));
  EXPECT_EQ(line.path, "/kept");
}

TEST(SetCookieReaderTest, CookieDates) {
  struct Case {
    const char* text;
    bool ok;
    int64_t unix_seconds;
  };
  const Case kCases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", true, 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", true, 784111777},
      {"Sun Nov  6 08:49:37 1994", true, 784111777},
      {"06 nov 1994 8:49:37", true, 784111777},
      {"Thu, 01 Jan 1970 00:00:00 GMT", true, 0},
      {"Sat, 01 Jan 2000 00:00:00 GMT", true, 946684800},
      {"1 Jan 69 00:00:00", true, 3124224000},  // two-digit 69 is 2069
      {"1 Jan 70 00:00:00", true, 0},           // and 70 is 1970
      {"Sun, 06 Nov 1994", false, 0},           // no time
      {"Sun, 32 Nov 1994 08:49:37 GMT", false, 0},
      {"Sun, 06 Nov 1994 24:00:00 GMT", false, 0},
      {"Sun, 06 Nov 1994 08:60:00 GMT", false, 0},
      {"Sun, 06 Nov 1600 08:49:37 GMT", false, 0},
      {"31 Feb 2020 00:00:00", false, 0},
      {"06 Xyz 1994 08:49:37", false, 0},
      {"", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // Compared just for the accepted rows, since a refused date promises nothing about the output.
    int64_t time = -1;
    EXPECT_EQ(ReadCookieDate(c.text, &time), c.ok);
    if (c.ok) {
      EXPECT_EQ(time, UnixSeconds(c.unix_seconds));
    }
  }
  // Reading a date does not cap it: year 9999 comes back in full. The 400-day limit is applied
  // later, in MakeCookieFromLine.
  int64_t far = 0;
  ASSERT_TRUE(ReadCookieDate("1 Jan 9999 00:00:00", &far));
  EXPECT_EQ(far, UnixSeconds(253370764800));
}

TEST(SetCookieReaderTest, DefaultPaths) {
  struct Case {
    const char* request_path;
    const char* path;
  };
  // "/a" has its last slash at the start, so nothing is left before it and the result falls back
  // to "/". "/a/b/c/" loses just the final slash.
  const Case kCases[] = {{"", "/"},     {"x", "/"},         {"/", "/"},           {"/a", "/"},
                         {"/a/", "/a"}, {"/a/b/c", "/a/b"}, {"/a/b/c/", "/a/b/c"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.request_path);
    EXPECT_EQ(DefaultCookiePath(c.request_path), c.path);
  }
}

TEST(SetCookieReaderTest, WhatAUrlMaySet) {
  struct Case {
    const char* url;
    const char* line;
    bool ok;
    const char* domain;
    const char* path;
  };
  // A Domain attribute gives a domain with a leading dot, and its absence the bare host.
  // "ample.test" is a suffix of the host but starts in the middle of a label, and "test" has no
  // inner dot; "localhost" has none either but passes because it equals the host. An address keeps
  // its form without a dot. "__Host-n" fails from /x/y without a Path because the default path
  // would be "/x".
  const Case kCases[] = {
      {"http://www.example.test/a/b", "n=v", true, "www.example.test", "/a"},
      {"http://WWW.Example.test/", "n=v; Domain=example.test", true, ".example.test", "/"},
      {"http://example.test/", "n=v; Domain=example.test", true, ".example.test", "/"},
      {"http://example.test/", "n=v; Domain=.EXAMPLE.test", true, ".example.test", "/"},
      {"http://www.example.test/", "n=v; Domain=other.test", false, "", ""},
      {"http://www.example.test/", "n=v; Domain=ample.test", false, "", ""},
      {"http://www.example.test/", "n=v; Domain=www.example.test.x", false, "", ""},
      {"http://www.example.test/", "n=v; Domain=test", false, "", ""},
      {"http://localhost/", "n=v; Domain=localhost", true, ".localhost", "/"},
      {"http://127.0.0.1/", "n=v; Domain=127.0.0.1", true, "127.0.0.1", "/"},
      {"http://127.0.0.1/", "n=v; Domain=0.0.1", false, "", ""},
      {"http://a.test/", "n=v; Secure", false, "", ""},
      {"https://a.test/", "n=v; Secure", true, "a.test", "/"},
      {"https://a.test/", "__Secure-n=v", false, "", ""},
      {"https://a.test/", "__Secure-n=v; Secure", true, "a.test", "/"},
      {"https://a.test/x/y", "__Host-n=v; Secure", false, "", ""},
      {"https://a.test/x/y", "__Host-n=v; Secure; Path=/", true, "a.test", "/"},
      {"https://a.test/", "__Host-n=v; Secure; Path=/; Domain=a.test", false, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.line);
    SetCookieLine line;
    // Each line has to read well on its own, so a refusal in the next check comes from the URL
    // rules and not from the reader.
    ASSERT_TRUE(ReadSetCookieLine(c.line, &line));
    CookieRecord cookie;
    ASSERT_EQ(MakeCookieFromLine(line, ParsedUrl(c.url), kNow, &cookie), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(cookie.domain, c.domain);
    EXPECT_EQ(cookie.path, c.path);
    EXPECT_EQ(cookie.creation, kNow);
    EXPECT_EQ(cookie.last_access, kNow);
  }
}

TEST(SetCookieReaderTest, Expiry) {
  struct Case {
    const char* line;
    int64_t expiry;
  };
  const int64_t latest = kNow + kMaxCookieLifetime;
  // Expiry 0 stands for a line that gave none, so an already expired cookie gets 1 instead. A
  // Max-Age too big for 64 bits is held to the limit and not ignored. The limit falls in February
  // 2031, so the 2037 date is cut to it, and Max-Age wins over Expires in either order.
  const Case kCases[] = {
      {"n=v", 0},
      {"n=v; Max-Age=60", kNow + 60 * kSecond},
      {"n=v; Max-Age=0", 1},
      {"n=v; Max-Age=-5", 1},
      {"n=v; Max-Age=99999999999999999999999", latest},
      {"n=v; Expires=Thu, 01 Jan 1970 00:00:00 GMT", UnixSeconds(0)},
      {"n=v; Expires=Thu, 01 Jan 2037 00:00:00 GMT", latest},
      {"n=v; Expires=Thu, 01 Jan 2037 00:00:00 GMT; Max-Age=60", kNow + 60 * kSecond},
      {"n=v; Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:00 GMT", kNow + 60 * kSecond},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    SetCookieLine line;
    ASSERT_TRUE(ReadSetCookieLine(c.line, &line));
    CookieRecord cookie;
    ASSERT_TRUE(MakeCookieFromLine(line, ParsedUrl("http://a.test/"), kNow, &cookie));
    EXPECT_EQ(cookie.expiry, c.expiry);
  }
}

TEST(SetCookieReaderTest, IpAddresses) {
  struct Case {
    const char* host;
    bool address;
  };
  // An IPv4 host needs exactly four numeric parts: "1..2.3" has four, but one is empty. The IPv6
  // form is given in its brackets.
  const Case kCases[] = {{"127.0.0.1", true},    {"[::1]", true},    {"1.2.3", false},
                         {"1.2.3.4.5", false},   {"a.1.2.3", false}, {"1..2.3", false},
                         {"example.test", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(IsIpAddressHost(c.host), c.address);
  }
}

}  // namespace
}  // namespace runtime_base
