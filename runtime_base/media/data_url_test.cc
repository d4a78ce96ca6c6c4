/*
 * Checks the data-URL reader in its two readings, and the writer against the reader. The table
 * tests pass a literal URL through ParsedUrl into ParseDataUrl and compare the media type, charset
 * and bytes that come back; the last test feeds MakeDataUrl's output through the same path. The
 * default reading keeps the type's letter case and refuses a malformed type, while the network
 * reading lowercases and falls back to a default type.
 */
#include "runtime_base/media/data_url.h"

#include "base/text/base64.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

// The US-ASCII charset appears only when the URL names no type; an explicit text/plain without a
// charset gives an empty one. White space inside base64 is skipped and padding may be missing, so
// SGk reads as Hi, but a lone S carries 6 bits, less than one byte, and fails.
TEST(DataUrlTest, Parsing) {
  struct Case {
    const char* url;
    bool parses;
    const char* media_type;
    const char* charset;
    // A std::string with an explicit length, because AAEC decodes to the bytes 0, 1, 2 and a C
    // string would end at the first.
    std::string data;
  } cases[] = {
      {"data:image/png;base64,AAEC", true, "image/png", "", std::string("\0\1\2", 3)},
      {"data:IMAGE/PNG;base64,AAEC", true, "IMAGE/PNG", "", std::string("\0\1\2", 3)},
      {"data:,Hello%2C%20World", true, "text/plain", "US-ASCII", "Hello, World"},
      {"data:text/plain;charset=utf-8,x", true, "text/plain", "utf-8", "x"},
      {"data:;base64,SGk=", true, "text/plain", "US-ASCII", "Hi"},
      {"data:image/png;base64,SG k\n=", true, "image/png", "", "Hi"},
      {"data:image/png;base64,SGk", true, "image/png", "", "Hi"},
      {"data:text/plain,a#fragment", true, "text/plain", "", "a"},
      {"data:text/plain,a?b", true, "text/plain", "", "a?b"},
      {"data:image/png;base64,S", false, "", "", ""},
      {"data:image/png;base64,SGk=x", false, "", "", ""},
      {"data:image/png;base64,S*k=", false, "", "", ""},
      {"data:image/png;base64", false, "", "", ""},
      {"data:png,abc", false, "", "", ""},
      {"http://h/,x", false, "", "", ""},
      {"not a url", false, "", "", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.url);
    std::string type = "untouched", charset = "untouched", data = "untouched";
    EXPECT_EQ(ParseDataUrl(ParsedUrl(test.url), &type, &charset, &data), test.parses);
    if (!test.parses) {
      EXPECT_EQ(type, "untouched");
      EXPECT_EQ(data, "untouched");
      continue;
    }
    EXPECT_EQ(type, test.media_type);
    EXPECT_EQ(charset, test.charset);
    EXPECT_EQ(data, test.data);
  }
}

// A bad type does not discard the parameters: png;charset=Latin1 gives text/plain but keeps
// latin1.
TEST(DataUrlTest, TheNetworkReadingFoldsCaseAndReadsBadTypesAsTheDefault) {
  struct Case {
    const char* url;
    bool parses;
    const char* media_type;
    const char* charset;
    const char* data;
  } cases[] = {
      {"data:IMAGE/PNG;base64,SGk=", true, "image/png", "", "Hi"},
      {"data:Text/HTML;Charset=UTF-8,<b>", true, "text/html", "utf-8", "<b>"},
      {"data:png,abc", true, "text/plain", "us-ascii", "abc"},
      {"data:png;charset=Latin1,abc", true, "text/plain", "latin1", "abc"},
      {"data:,a%20b", true, "text/plain", "us-ascii", "a b"},
      {"data:image/png;base64,@@", false, "", "", ""},
      {"data:no-comma", false, "", "", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.url);
    std::string type, charset, data;
    ASSERT_EQ(ParseDataUrl(ParsedUrl(test.url), &type, &charset, &data, DataUrlReading::kNetwork),
              test.parses);
    if (!test.parses) continue;
    EXPECT_EQ(type, test.media_type);
    EXPECT_EQ(charset, test.charset);
    EXPECT_EQ(data, test.data);
  }
}

TEST(DataUrlTest, WritingRoundTrips) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  // Lengths 0 to 3 cover no padding, two pad characters, one, and none again; 256 is 85 groups of
  // three and one byte over.
  for (size_t length : {0, 1, 2, 3, 255, 256}) {
    SCOPED_TRACE(length);
    std::string url = MakeDataUrl("image/png", bytes.data(), length);
    std::string type, charset, data;
    ASSERT_TRUE(ParseDataUrl(ParsedUrl(url), &type, &charset, &data));
    EXPECT_EQ(type, "image/png");
    EXPECT_EQ(data, bytes.substr(0, length));
  }
  EXPECT_EQ(base::EncodeBase64("Hi!", 3), "SGkh");
  EXPECT_EQ(MakeDataUrl("image/png", "Hi", 2), "data:image/png;base64,SGk=");
}

}  // namespace
}  // namespace runtime_base
