#include "runtime_base/url/parsed_url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_base/url/url_host.h"

namespace runtime_base {
namespace {

TEST(ParsedUrlTest, UsageExample) {
  ParsedUrl base("https://Example.test:443/a/b?q#f");
  ASSERT_TRUE(base.is_valid());
  EXPECT_EQ(base.text(), "https://example.test/a/b?q#f");
  EXPECT_EQ(base.Resolve("../c").text(), "https://example.test/c");
  ParsedUrl data("data:text/plain,hi");
  EXPECT_TRUE(data.has_opaque_path());
  EXPECT_EQ(data.path(), "text/plain,hi");
}

TEST(ParsedUrlTest, EmptyAndInvalid) {
  ParsedUrl empty;
  EXPECT_TRUE(empty.is_empty());
  EXPECT_FALSE(empty.is_valid());
  EXPECT_TRUE(ParsedUrl("").is_empty());
  ParsedUrl invalid("not a url");
  EXPECT_FALSE(invalid.is_valid());
  EXPECT_FALSE(invalid.is_empty());
  EXPECT_EQ(invalid.text(), "not a url");
  EXPECT_EQ(invalid.host(), "");
}

TEST(ParsedUrlTest, Parsing) {
  struct Case {
    const char* input;
    const char* text;  // null: invalid
  } cases[] = {
      {"http://example.test", "http://example.test/"},
      {"HTTP://EXAMPLE.test:80/", "http://example.test/"},
      {"http://example.test:8080/x", "http://example.test:8080/x"},
      {"https://example.test:443", "https://example.test/"},
      {"wss://h:443/s", "wss://h/s"},
      {"ws://h:81/s", "ws://h:81/s"},
      {"http:\\\\h\\a\\b", "http://h/a/b"},
      {"http:h/a", "http://h/a"},
      {"  http://h/a b\t\n ", "http://h/a%20b"},
      {"http://h/a/./b/../c", "http://h/a/c"},
      {"http://h/a/%2e%2E/c", "http://h/c"},
      {"http://h/a/..", "http://h/"},
      {"http://u:p@h/", "http://u:p@h/"},
      {"http://h/?a b'#c d", "http://h/?a%20b%27#c%20d"},
      {"http://h/\xc3\xa9", "http://h/%C3%A9"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://[::1]:80/", "http://[::1]/"},
      {"http://[1:2:3:4:5:6:7:8]/", "http://[1:2:3:4:5:6:7:8]/"},
      {"http://b\xc3\xbc"
       "cher.test/",
       "http://xn--bcher-kva.test/"},
      {"file:///c:/x/../y", "file:///c:/y"},
      {"file://localhost/etc/hosts", "file:///etc/hosts"},
      {"file:/tmp/a", "file:///tmp/a"},
      {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
      {"about:blank", "about:blank"},
      {"mailto:someone@example.test", "mailto:someone@example.test"},
      {"blob:https://h/uuid", "blob:https://h/uuid"},
      {"kiln://app/index.html", "kiln://app/index.html"},
      {"app:panel/main", "app:panel/main"},
      {"fx.:/%2E?y", "fx.:/?y"},
      {"fx:/", "fx:/"},
      // Not URLs.
      {"http://", nullptr},
      {"http://h:99999/", nullptr},
      {"http://h:8a/", nullptr},
      {"http://a b/", nullptr},
      {"http://[::1/", nullptr},
      {"http://[1:2]/", nullptr},
      {"http://256.1.1.1/", nullptr},
      {"relative/path", nullptr},
      {"1http://h/", nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.input);
    ParsedUrl url(test.input);
    EXPECT_EQ(url.is_valid(), test.text != nullptr);
    if (test.text != nullptr) {
      EXPECT_EQ(url.text(), test.text);
    }
  }
}

TEST(ParsedUrlTest, Parts) {
  ParsedUrl url("https://user:pw@Host.test:8443/p/q?x=1#frag");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.username(), "user");
  EXPECT_EQ(url.password(), "pw");
  EXPECT_EQ(url.host(), "host.test");
  EXPECT_EQ(url.port(), "8443");
  EXPECT_EQ(url.EffectivePort(), 8443);
  EXPECT_EQ(url.path(), "/p/q");
  EXPECT_EQ(url.query(), "x=1");
  EXPECT_EQ(url.fragment(), "frag");
  EXPECT_TRUE(url.IsSpecial());
  EXPECT_EQ(url.SpecWithoutFragment(), "https://user:pw@host.test:8443/p/q?x=1");
  EXPECT_EQ(url.TextWithoutCredentials(), "https://host.test:8443/p/q?x=1#frag");
  // A user name alone, a password alone (written after an empty name), and no credentials.
  EXPECT_EQ(ParsedUrl("ftp://me@h.test/a@b").TextWithoutCredentials(), "ftp://h.test/a@b");
  EXPECT_EQ(ParsedUrl("http://:secret@h.test/").TextWithoutCredentials(), "http://h.test/");
  EXPECT_EQ(ParsedUrl("http://h.test/x@y").TextWithoutCredentials(), "http://h.test/x@y");
  EXPECT_EQ(ParsedUrl("http://h/").EffectivePort(), 80);
  EXPECT_EQ(ParsedUrl("kiln://h/").EffectivePort(), -1);
  EXPECT_FALSE(ParsedUrl("kiln://h/").IsSpecial());
}

TEST(ParsedUrlTest, Resolution) {
  struct Case {
    const char* base;
    const char* reference;
    const char* result;  // null: invalid
  } cases[] = {
      {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "./g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "g/", "http://a/b/c/g/"},
      {"http://a/b/c/d;p?q", "/g", "http://a/g"},
      {"http://a/b/c/d;p?q", "//g", "http://g/"},
      {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
      {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
      {"http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q"},
      {"http://a/b/c/d;p?q", "..", "http://a/b/"},
      {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
      {"http://a/b/c/d;p?q", "https://x/y", "https://x/y"},
      {"http://a/b/c/d;p?q", "http:g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "\\\\x\\y", "http://x/y"},
      {"file:///c:/dir/file", "../../other", "file:///c:/other"},
      {"file:///tmp/a/b", "c", "file:///tmp/a/c"},
      {"kiln://app/dir/page.html", "img/icon.png", "kiln://app/dir/img/icon.png"},
      {"data:text/plain,x", "#frag", "data:text/plain,x#frag"},
      {"data:text/plain,x", "other", nullptr},
      {"mailto:a@b", "about:blank", "about:blank"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.base) + " + " + test.reference);
    ParsedUrl base(test.base);
    ASSERT_TRUE(base.is_valid());
    ParsedUrl url = base.Resolve(test.reference);
    EXPECT_EQ(url.is_valid(), test.result != nullptr);
    if (test.result != nullptr) {
      EXPECT_EQ(url.text(), test.result);
    }
  }
  EXPECT_FALSE(ParsedUrl("nope").Resolve("g").is_valid());
  EXPECT_TRUE(ParsedUrl("nope").Resolve("http://h/").is_valid());
}

TEST(ParsedUrlTest, CopyMoveAndCompare) {
  ParsedUrl a("http://h/x");
  ParsedUrl b = a;
  EXPECT_EQ(a, b);
  ParsedUrl c = std::move(b);
  EXPECT_EQ(c.text(), "http://h/x");
  c = ParsedUrl("http://h/y");
  EXPECT_NE(a, c);
}

// A reference read against a base (or alone, when the base is null) and the canonical text it
// gives (null: no URL).
struct Reference {
  const char* base;
  const char* input;
  const char* result;
};

void ExpectReferences(const std::vector<Reference>& cases) {
  for (const Reference& test : cases) {
    SCOPED_TRACE(std::string(test.base ? test.base : "(no base)") + " + " + test.input);
    ParsedUrl url;
    if (test.base != nullptr) {
      ParsedUrl base(test.base);
      ASSERT_TRUE(base.is_valid());
      url = base.Resolve(test.input);
    } else {
      url = ParsedUrl(test.input);
    }
    EXPECT_EQ(url.is_valid(), test.result != nullptr) << url.text();
    if (test.result != nullptr) {
      EXPECT_EQ(url.text(), test.result);
    }
  }
}

// After a special scheme of the base's own scheme, fewer than two slashes keep the base's host;
// two or more (of either kind) start a new authority, whatever their number.
TEST(ParsedUrlRulesTest, SlashesAfterASpecialScheme) {
  ExpectReferences({
      {"http://example.org/foo/bar", "http:/example.com/", "http://example.org/example.com/"},
      {"http://example.com/", "http:/", "http://example.com/"},
      {"http://example.org/foo/bar", "http:example.com/", "http://example.org/foo/example.com/"},
      {"http://example.org/foo/bar?q", "http:", "http://example.org/foo/bar?q"},
      {"ws://example.org/a", "ws:\\b", "ws://example.org/b"},
      {"http://example.org/foo/bar", "http://example.com/", "http://example.com/"},
      {"http://example.org/foo/bar", "http:\\\\example.com/", "http://example.com/"},
      {"http://example.org/foo/bar", "http:/\\example.com/", "http://example.com/"},
      {"http://example.org/foo/bar", "http:///example.com/", "http://example.com/"},
      // Another scheme (or no base) always reads an authority, slashes or not.
      {"http://example.org/foo/bar", "https:/example.com/", "https://example.com/"},
      {"https://example.org/", "http:example.com", "http://example.com/"},
      {nullptr, "http:/example.com/", "http://example.com/"},
      // Without a scheme: three or more slashes are still a host.
      {"http://example.org/", "///test", "http://test/"},
      {"http://example.org/", "////test/x", "http://test/x"},
      {"http://example.org/", "\\\\\\test", "http://test/"},
      {"http://example.org/", "/\\/test", "http://test/"},
      {"http://example.org/", "///", nullptr},
      {"http://example.org/a/b", "/c", "http://example.org/c"},
      // Other schemes: exactly two slashes start the authority, the rest is the path.
      {"sc://h/p", "///x", "sc:///x"},
      {"sc://h/p", "//x", "sc://x"},
      {"sc://h/p", "/\\x", "sc://h/\\x"},
  });
}

// IPv6 hosts: eight 16-bit pieces, at most one "::", an optional dotted tail of four decimal
// bytes; written in lower-case hex without leading zeros, the first longest run of two or more
// zero pieces compressed, the dotted tail as hex.
TEST(ParsedUrlRulesTest, Ipv6Hosts) {
  ExpectReferences({
      {nullptr, "http://[::127.0.0.1]/", "http://[::7f00:1]/"},
      {nullptr, "http://[0:0:0:0:0:0:13.1.68.3]/", "http://[::d01:4403]/"},
      {nullptr, "http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {nullptr, "http://[1:2:3:4:5:6:1.2.3.4]/", "http://[1:2:3:4:5:6:102:304]/"},
      {nullptr, "http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {nullptr, "http://[1:0:0:2:0:0:3:4]/", "http://[1::2:0:0:3:4]/"},
      {nullptr, "http://[1:2:3:4:5:6:0:8]/", "http://[1:2:3:4:5:6:0:8]/"},
      {nullptr, "http://[0001:0DB8::0]/", "http://[1:db8::]/"},
      {nullptr, "http://[0:0:0:0:0:0:0:0]/", "http://[::]/"},
      {nullptr, "http://[1::]:8080/", "http://[1::]:8080/"},
      {nullptr, "sc://[0:0::1]/", "sc://[::1]/"},
      // Malformed addresses.
      {nullptr, "http://[::1.2.3.]/", nullptr},
      {nullptr, "http://[::1.2.3]/", nullptr},
      {nullptr, "http://[::1.2.3.4.5]/", nullptr},
      {nullptr, "http://[::01.2.3.4]/", nullptr},
      {nullptr, "http://[::1.2.3.256]/", nullptr},
      {nullptr, "http://[::.1.2.3]/", nullptr},
      {nullptr, "http://[1:2:3:4:5:6:7:1.2.3.4]/", nullptr},
      {nullptr, "http://[1::2::3]/", nullptr},
      {nullptr, "http://[:1]/", nullptr},
      {nullptr, "http://[1:]/", nullptr},
      {nullptr, "http://[12345::]/", nullptr},
      {nullptr, "http://[1:2:3:4:5:6:7:8:9]/", nullptr},
      {nullptr, "http://[1:2:3:4:5:6:7]/", nullptr},
      {nullptr, "http://[::g]/", nullptr},
      {nullptr, "http://[]/", nullptr},
      {nullptr, "http://[::1]x/", nullptr},
      {nullptr, "sc://[::1.2.3.]/", nullptr},
  });
}

// The host test agrees with the parser: a bracketed host is an address exactly when the parser
// accepts it, and a dotted one only in the form the parser writes.
TEST(ParsedUrlRulesTest, IpAddressHostsAgreeWithTheParser) {
  for (const char* inside : {"::1", "::127.0.0.1", "1:2:3:4:5:6:7:8", "::", "1::2::3", "::1.2.3.",
                             "zz", "1:2", "", "::01.2.3.4", "1:2:3:4:5:6:7:8:9"}) {
    std::string host = std::string("[") + inside + "]";
    SCOPED_TRACE(host);
    ParsedUrl url("http://" + host + "/");
    EXPECT_EQ(IsIpAddressHost(host), url.is_valid());
    if (url.is_valid()) {
      EXPECT_TRUE(IsIpAddressHost(url.host()));
    }
  }
  for (const char* host : {"0x7f.1", "127.1", "01.2.3.4", "1.2.3.4.", "2130706433"}) {
    SCOPED_TRACE(host);
    EXPECT_FALSE(IsIpAddressHost(host));
    EXPECT_TRUE(IsIpAddressHost(ParsedUrl(std::string("http://") + host + "/").host()));
  }
}

// A drive letter ("C:" or "C|") at the start of a file path is its first segment, written "C:",
// whatever the base: it replaces the base's path and survives "..".
TEST(ParsedUrlRulesTest, WindowsDriveLettersInFileUrls) {
  ExpectReferences({
      {"file://host/dir/file", "C|", "file://host/C:"},
      {"file://host/dir/file", "C|#f", "file://host/C:#f"},
      {"file://host/dir/file", "C|/x", "file://host/C:/x"},
      {"file://host/dir/file", "/C|/x", "file://host/C:/x"},
      {"file://host/dir/file", "C|a", "file://host/dir/C|a"},
      {"file://host/dir/file", "file:C:", "file://host/C:"},
      {"file:///C:/dir/file", "/x", "file:///C:/x"},
      {"file:///C:/dir/file", "D|/y", "file:///D:/y"},
      {"file:///C:/dir/file", "/D:/y", "file:///D:/y"},
      {"file:///C:/dir/file", "../../..", "file:///C:/"},
      {"file:///C:", "x", "file:///C:/x"},
      {"file:///C:/dir/file", "?q", "file:///C:/dir/file?q"},
      {"file:///C:/dir/file", "file:?q", "file:///C:/dir/file?q"},
      {"file:///C:/dir/file", "//server/share", "file://server/share"},
      {"http://h/a", "file:C|/x", "file:///C:/x"},
      {nullptr, "file://C|/x", "file:///C:/x"},
      {nullptr, "file:///C|/x", "file:///C:/x"},
      {nullptr, "file:/C|\\x", "file:///C:/x"},
      {nullptr, "file:c:\\foo\\bar.html", "file:///c:/foo/bar.html"},
      {nullptr, "file://localhost/C|/x", "file:///C:/x"},
      {nullptr, "file:///C:/../x", "file:///C:/x"},
      // Only the first segment is a drive.
      {nullptr, "file:///x/C|/y", "file:///x/C|/y"},
      {nullptr, "file:///x/../C|/y", "file:///C:/y"},
  });
}

// Hosts with non-ASCII text go through the UTS #46 conversion with joiners checked and hyphen
// places and DNS lengths not: a name is refused only for what its ASCII twin would be.
TEST(ParsedUrlRulesTest, DomainToAscii) {
  const std::string long_label(70, 'a');
  const std::string long_name = "http://\xc3\xbc" + long_label + ".test/";
  const std::string long_result = "http://xn--" + long_label + "-tgh.test/";
  const std::string ascii_twin = "http://a" + long_label + ".test/";
  ExpectReferences({
      // An invisible joiner must not make a new host.
      {nullptr,
       "http://a\xe2\x80\x8c"
       "b.test/",
       nullptr},
      {nullptr,
       "http://a\xe2\x80\x8d"
       "b.test/",
       nullptr},
      {nullptr, "http://a%E2%80%8Db.test/", nullptr},
      // Hyphens in places 3 and 4 and at either end, as ASCII labels may have them.
      {nullptr, "http://ab--\xc3\xbc.test/", "http://xn--ab---3ra.test/"},
      {nullptr, "http://ab--c.test/", "http://ab--c.test/"},
      {nullptr, "http://-\xc3\xbc.test/", "http://xn----eha.test/"},
      {nullptr, "http://-x.test/", "http://-x.test/"},
      {nullptr, "http://\xc3\xbc-.test/", "http://xn----dha.test/"},
      // Labels longer than 63 and empty labels.
      {nullptr, long_name.c_str(), long_result.c_str()},
      {nullptr, ascii_twin.c_str(), ascii_twin.c_str()},
      {nullptr, "http://\xc3\xbc..test/", "http://xn--tda..test/"},
      {nullptr, "http://a..test/", "http://a..test/"},
      // The non-transitional mapping, and labels already in their ASCII form checked as such.
      {nullptr, "http://fa\xc3\x9f.test/", "http://xn--fa-hia.test/"},
      {nullptr, "http://XN--TDA.test/", "http://xn--tda.test/"},
      {nullptr, "http://xn--a.test/", nullptr},
  });
}

// An opaque path keeps its spaces, but one just before the query or fragment is escaped so that
// it survives being read back; '^' is escaped in paths (not in opaque paths, queries or
// fragments); a host may be empty only with no userinfo and no port.
TEST(ParsedUrlRulesTest, PathsAndEmptyHosts) {
  ExpectReferences({
      {nullptr, "sc:a ?q", "sc:a%20?q"},
      {nullptr, "sc:a #f", "sc:a%20#f"},
      {nullptr, "sc:a  ?q", "sc:a %20?q"},
      {nullptr, "sc:a b", "sc:a b"},
      {nullptr, "data:text/plain,x #f", "data:text/plain,x%20#f"},
      {"data:text/plain,x", "#f g", "data:text/plain,x#f%20g"},
      {nullptr, "http://h/a^b", "http://h/a%5Eb"},
      {nullptr, "sc://h/a^b", "sc://h/a%5Eb"},
      {nullptr, "sc:/a^b", "sc:/a%5Eb"},
      {nullptr, "sc:a^b", "sc:a^b"},
      {nullptr, "http://h/?a^b#c^d", "http://h/?a^b#c^d"},
      {nullptr, "http://u^v@h/", "http://u%5Ev@h/"},
      {nullptr, "sc://:/", nullptr},
      {nullptr, "sc://:12/", nullptr},
      {nullptr, "sc://@/", nullptr},
      {nullptr, "sc://u@/", nullptr},
      {nullptr, "sc:///", "sc:///"},
      {nullptr, "sc://", "sc://"},
      {nullptr, "sc://?x", "sc://?x"},
  });
}

}  // namespace
}  // namespace runtime_base
