/*
 * Checks the component positions against whole URLs, the bounds handling of UrlComponentText
 * against hand-made pairs, and percent-decoding against texts paired with rule masks. The URL and
 * decoding tests run through tables, so a new case is a new row; the trace and the streamed
 * message name the row that failed.
 */
#include "runtime_base/url/url_components.h"

#include <gtest/gtest.h>

#include "runtime_base/url/url_unescape.h"

namespace runtime_base {
namespace {

TEST(UrlComponentsTest, HostQueryAndFragmentPositions) {
  struct Case {
    const char* url;
    const char* host;  // null: absent
    const char* query;
    const char* fragment;
  } cases[] = {
      {"http://kiln-local/?src=a#top", "kiln-local", "src=a", "top"},
      {"https://user:pw@Example.TEST:8443/p?q", "example.test", "q", nullptr},
      {"http://user@h/", "h", nullptr, nullptr},
      {"http://h/p?#", "h", "", ""},
      {"http://h/p#frag#more?x", "h", nullptr, "frag#more?x"},
      {"file:///tmp/a?x", "", "x", nullptr},
      {"data:text/plain,hi#f", nullptr, nullptr, "f"},
      {"no url", nullptr, nullptr, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.url);
    ParsedUrl url(test.url);
    // Each position is paired with its expected text, null standing for absent, so one loop checks
    // all three parts.
    struct {
      UrlComponent component;
      const char* expected;
    } parts[] = {{HostComponent(url), test.host},
                 {QueryComponent(url), test.query},
                 {FragmentComponent(url), test.fragment}};
    for (const auto& part : parts) {
      EXPECT_EQ(part.component.is_present(), part.expected != nullptr);
      if (part.expected == nullptr) {
        EXPECT_EQ(part.component.length, -1);
        continue;
      }
      EXPECT_EQ(UrlComponentText(url.text(), part.component), part.expected);
      EXPECT_EQ(url.text().compare(static_cast<size_t>(part.component.begin),
                                   static_cast<size_t>(part.component.length), part.expected),
                0);
    }
  }
}

TEST(UrlComponentsTest, ComponentTextStaysInsideTheSpec) {
  EXPECT_EQ(UrlComponentText("abcdef", {2, 3}), "cde");
  EXPECT_EQ(UrlComponentText("abcdef", {2, 0}), "");
  EXPECT_EQ(UrlComponentText("abcdef", {2, -1}), "");
  // Starts inside but runs past the end: only 6 - 4 = 2 characters remain, so the result is empty
  // rather than cut to "ef".
  EXPECT_EQ(UrlComponentText("abcdef", {4, 3}), "");
  EXPECT_EQ(UrlComponentText("abcdef", {-1, 2}), "");
  EXPECT_EQ(UrlComponentText("abcdef", {7, 1}), "");
}

TEST(UrlUnescapeTest, RulesChooseWhatIsDecoded) {
  struct Case {
    const char* text;
    uint32_t rules;
    const char* expected;
  } cases[] = {
      {"a%41%7e%2d", 0, "aA~-"},  // ordinary characters always
      {"a%20b+c", 0, "a%20b+c"},
      {"a%20b+c", kUnescapeSpaces | kUnescapePlusAsSpace, "a b c"},
      {"x%2Fy%5cz", 0, "x%2Fy%5cz"},
      {"x%2Fy%5cz", kUnescapePathSeparators, "x/y\\z"},
      {"%23%25%26%2B%3B%3D%3F", 0, "%23%25%26%2B%3B%3D%3F"},
      {"%23%25%26%2B%3B%3D%3F", kUnescapeUrlSpecial, "#%&+;=?"},
      {"%01%1F%7F", kUnescapeControls, "\x01\x1F\x7F"},
      {"%00", 0xFF, "%00"},  // never
      {"caf%C3%A9", 0, "caf%C3%A9"},
      {"caf%C3%A9", kUnescapeNonAscii, "caf\xC3\xA9"},
      {"%FF%C3%A9%C3", kUnescapeNonAscii, "%FF\xC3\xA9%C3"},  // invalid bytes stay escaped
      {"%E0%80%80%ED%A0%80", kUnescapeNonAscii, "%E0%80%80%ED%A0%80"},  // overlong, surrogate
      {"%F0%9F%98%80", kUnescapeNonAscii, "\xF0\x9F\x98\x80"},
      {"%4", 0xFF, "%4"},
      {"%zz%", 0xFF, "%zz%"},
      // The file-path rules: spaces, separators, specials and UTF-8; not controls, NUL or '+'.
      {"dir%2Fmy%20file%23one+two%0A%00%C3%A9.txt", kUnescapeFilePathRules,
       "dir/my file#one+two%0A%00\xC3\xA9.txt"},
  };
  // The mask 0xFF in the table sets every defined rule, so those rows show what no rule can
  // decode: NUL and malformed escapes.
  for (const Case& test : cases) {
    EXPECT_EQ(UnescapeUrlComponent(test.text, test.rules), test.expected)
        << test.text << " rules " << test.rules;
  }
}

}  // namespace
}  // namespace runtime_base
