#include "app/api/network/request_records.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(RequestRecordsTest, ResponseHeadersShareOneLowerCaseListPerName) {
  runtime_base::ResponseHeaders headers;
  ASSERT_TRUE(headers.Parse(
      "HTTP/1.1 200 OK\r\nSet-Cookie: a\r\nX.Y: dotted\r\nset-cookie: b\r\nX: plain\r\n\r\n"));
  std::unique_ptr<base::ValueDictionary> record = ResponseHeadersToValue(headers);
  const base::ValueList* cookies = nullptr;
  ASSERT_TRUE(record->LookupListForKey("set-cookie", &cookies));
  ASSERT_EQ(cookies->size(), 2u);
  std::string text;
  EXPECT_TRUE(cookies->LookupStringAt(1, &text));
  EXPECT_EQ(text, "b");
  // A dotted name is one plain entry beside the other.
  const base::ValueList* dotted = nullptr;
  ASSERT_TRUE(record->LookupListForKey("x.y", &dotted));
  const base::ValueList* plain = nullptr;
  ASSERT_TRUE(record->LookupListForKey("x", &plain));
  EXPECT_TRUE(plain->LookupStringAt(0, &text));
  EXPECT_EQ(text, "plain");
}

TEST(RequestRecordsTest, ARequestWithoutUploadHasNoUploadKey) {
  runtime_base::UrlRequest request(nullptr, runtime_base::ParsedUrl("app://x/"), nullptr);
  base::ValueDictionary details;
  FillRequestBasics(&details, request);
  const base::ValueList* uploads = nullptr;
  EXPECT_FALSE(details.LookupListForKey(kRequestUploadKey, &uploads));
  std::string method;
  EXPECT_TRUE(details.LookupStringForKey(kRequestMethodKey, &method));
  EXPECT_EQ(method, "GET");
}

}  // namespace
}  // namespace app
