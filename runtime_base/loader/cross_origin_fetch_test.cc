#include "runtime_base/loader/cross_origin_fetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_base/url/security_origin.h"

namespace runtime_base {
namespace {

ResponseHeaders HeadersOf(const std::string& lines) {
  ResponseHeaders headers;
  EXPECT_TRUE(headers.Parse("HTTP/1.1 200 OK\r\n" + lines + "\r\n"));
  return headers;
}

TEST(CrossOriginFetchTest, ResponsesAreTypedByOriginModeAndAllowedOrigin) {
  constexpr auto kNoCors = FetchCorsMode::kNoCors;
  constexpr auto kAnonymous = FetchCorsMode::kAnonymous;
  constexpr auto kCredentials = FetchCorsMode::kUseCredentials;
  constexpr auto kBasic = FetchResponseType::kBasic;
  constexpr auto kCors = FetchResponseType::kCors;
  constexpr auto kOpaque = FetchResponseType::kOpaque;
  const std::string document = "http://a.test:8080/page.html";
  struct Case {
    std::vector<const char*> chain;
    FetchCorsMode mode;
    const char* headers;  // null: a response without HTTP headers
    bool passes;
    FetchResponseType type;
  } cases[] = {
      {{"http://a.test:8080/x.js"}, kAnonymous, "", true, kBasic},
      {{"data:text/javascript,1"}, kAnonymous, nullptr, true, kBasic},
      {{"http://b.test/x.js"}, kNoCors, "Access-Control-Allow-Origin: *\r\n", true, kOpaque},
      {{"http://b.test/x.js"}, kAnonymous, "Access-Control-Allow-Origin: *\r\n", true, kCors},
      {{"http://b.test/x.js"},
       kAnonymous,
       "Access-Control-Allow-Origin: http://a.test:8080\r\n",
       true,
       kCors},
      // Another port is another origin; the default port is not written.
      {{"http://b.test/x.js"},
       kAnonymous,
       "Access-Control-Allow-Origin: http://a.test\r\n",
       false,
       kOpaque},
      {{"http://b.test/x.js"}, kAnonymous, "", false, kOpaque},
      {{"http://b.test/x.js"},
       kAnonymous,
       "Access-Control-Allow-Origin: *\r\nAccess-Control-Allow-Origin: *\r\n",
       false,
       kOpaque},
      // With credentials: the exact origin and an explicit allowance of credentials.
      {{"http://b.test/x.js"}, kCredentials, "Access-Control-Allow-Origin: *\r\n", false, kOpaque},
      {{"http://b.test/x.js"},
       kCredentials,
       "Access-Control-Allow-Origin: http://a.test:8080\r\n",
       false,
       kOpaque},
      {{"http://b.test/x.js"},
       kCredentials,
       "Access-Control-Allow-Origin: http://a.test:8080\r\n"
       "Access-Control-Allow-Credentials: true\r\n",
       true,
       kCors},
      // A redirect through another origin makes the response another origin's.
      {{"http://a.test:8080/go", "http://b.test/x.js", "http://a.test:8080/x.js"},
       kNoCors,
       "",
       true,
       kOpaque},
      // Another origin's file has no headers to allow anything.
      {{"file:///srv/x.js"}, kAnonymous, nullptr, true, kOpaque},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chain.back()) + " " + (c.headers ? c.headers : "(none)"));
    std::vector<ParsedUrl> chain;
    for (const char* url : c.chain) chain.emplace_back(url);
    ResponseHeaders headers = HeadersOf(c.headers ? c.headers : "");
    FetchResponseType type = kOpaque;
    EXPECT_EQ(ClassifyFetchResponse(ParsedUrl(document), chain, c.mode,
                                    c.headers ? &headers : nullptr, &type),
              c.passes);
    if (c.passes) {
      EXPECT_EQ(type, c.type);
    }
  }
  FetchResponseType type = kBasic;
  EXPECT_TRUE(ClassifyFetchResponse(ParsedUrl(document), {}, kNoCors, nullptr, &type));
  EXPECT_EQ(type, kOpaque) << "a fetch that went nowhere is no one's own";
}

TEST(CrossOriginFetchTest, OriginsModesAndWireValues) {
  EXPECT_EQ(SerializedOriginOf(ParsedUrl("https://a.test/x")), "https://a.test");
  EXPECT_EQ(SerializedOriginOf(ParsedUrl("https://a.test:444/x")), "https://a.test:444");
  EXPECT_EQ(SerializedOriginOf(ParsedUrl("data:text/html,x")), "null");
  EXPECT_TRUE(IsSameOriginResource(*SecurityOrigin::Create("https", "a.test", 0),
                                   ParsedUrl("https://a.test:443/y")));
  EXPECT_FALSE(IsSameOriginResource(*SecurityOrigin::CreateUnique(), ParsedUrl("https://a.test/")));

  const std::string empty, credentials = "USE-credentials", other = "x";
  EXPECT_EQ(FetchCorsModeOfAttribute(nullptr), FetchCorsMode::kNoCors);
  EXPECT_EQ(FetchCorsModeOfAttribute(&empty), FetchCorsMode::kAnonymous);
  EXPECT_EQ(FetchCorsModeOfAttribute(&other), FetchCorsMode::kAnonymous);
  EXPECT_EQ(FetchCorsModeOfAttribute(&credentials), FetchCorsMode::kUseCredentials);

  FetchCorsMode mode;
  FetchResponseType type;
  EXPECT_TRUE(FetchCorsModeFromWire(2, &mode));
  EXPECT_FALSE(FetchCorsModeFromWire(3, &mode));
  EXPECT_FALSE(FetchCorsModeFromWire(-1, &mode));
  EXPECT_TRUE(FetchResponseTypeFromWire(2, &type));
  EXPECT_FALSE(FetchResponseTypeFromWire(7, &type));
}

}  // namespace
}  // namespace runtime_base
