/*
 * Exercises ResponseHeaders from both sides: what Parse accepts and how the accessors read it, and
 * what Parse and the editing methods refuse. The refusal tests also look at the object afterwards,
 * since a failed call must not leave partial state.
 */
#include "runtime_base/loader/response_headers.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(ResponseHeadersTest, ParsesStatusAndHeaders) {
  ResponseHeaders headers;
  // Mixed case, extra spaces and a repeated name are all in one block: the value "  12 " must be
  // trimmed before ContentLength can read it, and the text after the empty line must not count as
  // a header.
  ASSERT_TRUE(headers.Parse(
      "HTTP/1.1 404 Not Found\r\nContent-Type: Text/HTML; charset=x\r\ncontent-length:  12 \r\n"
      "X-Two: a\r\nx-two: b\r\n\r\nbody is ignored"));
  EXPECT_EQ(headers.status_code(), 404);
  EXPECT_EQ(headers.status_text(), "Not Found");
  EXPECT_EQ(headers.MimeType(), "text/html");
  EXPECT_EQ(headers.ContentLength(), 12);
  std::string value;
  ASSERT_TRUE(headers.GetValue("X-TWO", &value));
  EXPECT_EQ(value, "a");
  // Both spellings of the repeated name are kept as separate entries, though the lookup above
  // returns only the first.
  EXPECT_EQ(headers.headers().size(), 4u);
}

// The rows cover letter case, quotes, spaces around '=', a charset that is not the first
// parameter, a longer name that merely begins with "charset", and a parameter without a value.
TEST(ResponseHeadersTest, TheCharsetIsTheContentTypesParameter) {
  const struct {
    const char* content_type;
    const char* charset;
  } cases[] = {
      {"text/html; charset=UTF-8", "utf-8"},
      {"text/html;charset=\"ISO-8859-1\"", "iso-8859-1"},
      {"text/html; q=1; Charset = windows-1252 ", "windows-1252"},
      {"text/html; charsets=x", ""},
      {"text/html; charset", ""},
      {"text/html", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content_type);
    ResponseHeaders headers;
    ASSERT_TRUE(headers.Parse(std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + c.content_type +
                              "\r\n\r\n"));
    EXPECT_EQ(headers.Charset(), c.charset);
  }
  EXPECT_EQ(ResponseHeaders::FromStatus(200).Charset(), "");
}

TEST(ResponseHeadersTest, RefusesMalformedBlocks) {
  const char* cases[] = {
      "",
      "HTTP/1.1 20 OK\r\n\r\n",
      "HTTP/1.1 200OK\r\n\r\n",
      "HTTX/1.1 200 OK\r\n\r\n",
      "HTTP/1.1 200 OK\r\nno colon\r\n\r\n",
      "HTTP/1.1 200 OK\r\n folded: x\r\n\r\n",
      "HTTP/1.1 200 OK\r\nA: b\rc\r\n\r\n",
      "HTTP/1.1 099 Low\r\n\r\n",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    ResponseHeaders headers;
    EXPECT_FALSE(headers.Parse(text));
    // The "099" row is the one that needs this: its digits are stored before the range check
    // fails, so only the clearing in Parse brings the code back to 0.
    EXPECT_EQ(headers.status_code(), 0);
  }
  ResponseHeaders with_nul;
  // The length 27 is given because the string constructor would otherwise stop at the embedded NUL
  // and the block would end early.
  EXPECT_FALSE(with_nul.Parse(std::string("HTTP/1.1 200 OK\r\nA: b\0c\r\n\r\n", 27)));
}

TEST(ResponseHeadersTest, EditsRefuseUnsafeText) {
  ResponseHeaders headers = ResponseHeaders::FromStatus(200);
  EXPECT_EQ(headers.status_line(), "HTTP/1.1 200 OK");
  EXPECT_FALSE(headers.AddHeader("X-A", "1\r\nSet-Cookie: y"));
  EXPECT_FALSE(headers.AddHeader("X A", "1"));
  // A line break inside the new status line would smuggle in a Location header; the refusal must
  // leave both the status line and the header list alone.
  EXPECT_FALSE(headers.ReplaceStatusLine("HTTP/1.1 302 Found\r\nLocation: x"));
  EXPECT_TRUE(headers.headers().empty());
  EXPECT_TRUE(headers.ReplaceStatusLine("HTTP/1.1 302 Found"));
  EXPECT_TRUE(headers.AddHeader("Location", "/next"));
  EXPECT_EQ(headers.ToText(), "HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n");
}

}  // namespace
}  // namespace runtime_base
