#include "app/api/network/request_details.h"

#include <gtest/gtest.h>

#include "app/api/binding/registered_index.h"
#include "base/time/time_values.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "runtime_base/loader/net_errors.h"

namespace app {
namespace {

using runtime_base::ParsedUrl;
using runtime_base::ResponseHeaders;
using runtime_base::UrlRequest;

std::string Json(const base::Value& value) {
  std::string text;
  EXPECT_TRUE(base::JsonWriter::WriteDefault(value, &text));
  return text;
}

ResponseHeaders Parsed(const std::string& text) {
  ResponseHeaders headers;
  EXPECT_TRUE(headers.Parse(text));
  return headers;
}

runtime_base::AttachedRecords* g_page_view_host = nullptr;
runtime_base::AttachedRecords* FindTestPageView(int32_t process, int32_t frame) {
  return process == 4 && frame == 9 ? g_page_view_host : nullptr;
}

TEST(RequestDetailsTest, EveryDetailsDictionaryStartsWithTheRequest) {
  UrlRequest request(nullptr, ParsedUrl("http://example.test/a?b"), nullptr);
  request.SetExtraHeader("X.Dotted", "1");
  double before = base::WallTime::Now().ToUnixSecondsDouble() * 1000;
  std::unique_ptr<base::ValueDictionary> details = NewRequestDetails(request);
  std::string url, type;
  EXPECT_TRUE(details->LookupStringForKey("url", &url));
  EXPECT_EQ(url, "http://example.test/a?b");
  int32_t id = 0;
  EXPECT_TRUE(details->LookupIntegerForKey(kDetailsIdKey, &id));
  EXPECT_EQ(static_cast<uint32_t>(id), static_cast<uint32_t>(request.identifier()));
  double timestamp = 0;
  EXPECT_TRUE(details->LookupDoubleForKey(kDetailsTimestampKey, &timestamp));
  EXPECT_GE(timestamp, before - 1);
  EXPECT_LT(timestamp, before + 60000);
  // No resource record: the fallback type and no page view.
  EXPECT_TRUE(details->LookupStringForKey(kDetailsResourceTypeKey, &type));
  EXPECT_EQ(type, "other");
  EXPECT_FALSE(details->ContainsKey(kDetailsPageViewKey));

  // With a record, the type's text; the page view's id only when the frame finds a tagged view.
  runtime_base::AttachedRecords page_view;
  g_page_view_host = &page_view;
  SetFramePageViewFinder(&FindTestPageView);
  struct Case {
    int32_t process, frame, resource_type, tag;
    std::string type;
    int32_t page_view_id;  // 0: no entry
  };
  const Case cases[] = {
      {4, 9, 0, 12, "mainFrame", 12}, {4, 9, 13, 0, "xhr", 0},     {4, 8, 3, 12, "script", 0},
      {4, 9, 5, 12, "other", 12},     {4, 9, 7, 12, "object", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    if (c.tag != 0) SetRegisteredIndex(c.tag, &page_view);
    runtime_base::AttachedRecords untagged;
    g_page_view_host = c.tag != 0 ? &page_view : &untagged;
    request.set_resource_record({c.process, c.frame, c.resource_type});
    details = NewRequestDetails(request);
    EXPECT_TRUE(details->LookupStringForKey(kDetailsResourceTypeKey, &type));
    EXPECT_EQ(type, c.type);
    int32_t found = 0;
    EXPECT_EQ(details->LookupIntegerForKey(kDetailsPageViewKey, &found), c.page_view_id != 0);
    EXPECT_EQ(found, c.page_view_id);
  }
  SetFramePageViewFinder(nullptr);
  g_page_view_host = nullptr;
}

TEST(RequestDetailsTest, HeadersAreStoredUnderPlainNames) {
  base::ValueDictionary details;
  FillRequestHeaders(&details,
                     {{"Accept", "a"}, {"X.Y", "dotted"}, {"X", "plain"}, {"Accept", "b"}});
  const base::ValueDictionary* request_headers = nullptr;
  ASSERT_TRUE(details.LookupDictionaryForKey(kDetailsRequestHeadersKey, &request_headers));
  EXPECT_EQ(Json(*request_headers), R"({"Accept":"b","X":"plain","X.Y":"dotted"})");

  base::ValueDictionary response;
  FillResponseHeaders(&response, Parsed("HTTP/1.1 201 Made\r\nSet-Cookie: a\r\nX.Y: one\r\n"
                                        "X: plain\r\nX.Y: two\r\nSet-Cookie: b\r\n\r\n"));
  EXPECT_EQ(Json(response),
            R"({"responseHeaders":{"Set-Cookie":["a","b"],"X":["plain"],"X.Y":["one","two"]},)"
            R"("statusCode":201,"statusLine":"HTTP/1.1 201 Made"})");

  base::ValueDictionary none;
  FillResponseHeaders(&none, ResponseHeaders());  // no response yet
  FillRemoteAddress(&none, "");
  EXPECT_TRUE(none.empty());
  FillRemoteAddress(&none, "127.0.0.1");
  FillFromCache(&none, false);
  FillError(&none, runtime_base::kNetBlockedByClient);
  FillRedirectUrl(&none, ParsedUrl("http://example.test/next"));
  EXPECT_EQ(Json(none), R"({"error":"blocked by client","fromCache":false,"ip":"127.0.0.1",)"
                        R"("redirectURL":"http://example.test/next"})");
}

std::unique_ptr<base::ValueDictionary> Answer(const std::string& json) {
  std::unique_ptr<base::Value> value = base::ReadJson(json);
  EXPECT_TRUE(value) << json;
  return base::ValueDictionary::TakeFromOwned(std::move(value));
}

TEST(RequestDetailsTest, AnswersRewriteTheRequest) {
  ParsedUrl target("http://example.test/a");
  ReadRedirectUrl(*Answer(R"({"redirectURL": 5})"), &target);
  EXPECT_EQ(target.text(), "http://example.test/a");
  ReadRedirectUrl(*Answer(R"({"redirectURL": "http://example.test/b"})"), &target);
  EXPECT_EQ(target.text(), "http://example.test/b");

  struct HeaderCase {
    std::string answer;
    bool ok;
    std::string headers;  // name=value;...
  };
  const HeaderCase header_cases[] = {
      {R"({})", true, "Old=1;"},
      {R"({"requestHeaders": "x"})", true, "Old=1;"},
      {R"({"requestHeaders": {}})", true, ""},
      {R"({"requestHeaders": {"B": "2", "A": "1", "N": 3}})", true, "A=1;B=2;"},
      {R"({"requestHeaders": {"A": "1\r\nB: 2"}})", false, "Old=1;"},
      {R"({"requestHeaders": {"A": "x\u0000y"}})", false, "Old=1;"},
      {R"({"requestHeaders": {"Bad Name": "1"}})", false, "Old=1;"},
  };
  for (const HeaderCase& c : header_cases) {
    SCOPED_TRACE(c.answer);
    runtime_base::BaseNetworkDelegate::HeaderList headers = {{"Old", "1"}};
    EXPECT_EQ(ReadRequestHeaders(*Answer(c.answer), &headers), c.ok);
    std::string text;
    for (const auto& [name, value] : headers) text += name + "=" + value + ";";
    EXPECT_EQ(text, c.headers);
  }

  struct ResponseCase {
    std::string answer;
    bool ok;
    std::string block;  // the override's text; empty: the slot is left empty
  };
  const ResponseCase response_cases[] = {
      {R"({"statusLine": "HTTP/1.1 500 No"})", true, ""},
      {R"({"responseHeaders": {}})", true, "HTTP/1.1 200 OK\r\n\r\n"},
      {R"({"responseHeaders": {}, "statusLine": 404})", true, "HTTP/1.1 200 OK\r\n\r\n"},
      {R"({"responseHeaders": {"B": ["1", 2, "3"], "A": "x"}, "statusLine": "HTTP/1.1 404 Gone"})",
       true, "HTTP/1.1 404 Gone\r\nB: 1\r\nB: 3\r\n\r\n"},
      {R"({"responseHeaders": {"A": ["1\r\nSet-Cookie: x"]}})", false, ""},
      {R"({"responseHeaders": {}, "statusLine": "HTTP/1.1 200 OK\r\nA: b"})", false, ""},
      {R"({"responseHeaders": {}, "statusLine": "nonsense"})", false, ""},
  };
  for (const ResponseCase& c : response_cases) {
    SCOPED_TRACE(c.answer);
    std::shared_ptr<ResponseHeaders> slot;
    EXPECT_EQ(ReadResponseHeaders(*Answer(c.answer), &slot, "HTTP/1.1 200 OK"), c.ok);
    EXPECT_EQ(slot ? slot->ToText() : "", c.block);
  }
}

}  // namespace
}  // namespace app
