#include "runtime_base/url/parsed_url.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace runtime_base
