/*
 * Exercises the fetch rules mostly through tables of cases, each run by one loop, with direct
 * assertions for the values that need no table. Response headers and preflight answers are written
 * as raw HTTP text and go through ResponseHeaders::Parse, so the parser takes part in the results.
 * The tests share no state; each loop names its case with SCOPED_TRACE, so a failure shows which
 * row it came from.
 */
#include "runtime_base/loader/cross_origin_fetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_base/url/security_origin.h"

namespace runtime_base {
namespace {

// Each line in `lines` must end in CRLF itself, because the CRLF added here is the blank line that
// closes the header block; "" gives a bare status line. EXPECT_TRUE is used since gtest's fatal
// assertions need a function returning void, so after a failed parse the caller goes on with
// whatever was read.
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
    // First URL to last. It must hold at least one entry because the loop calls back() on it, so
    // the empty chain is tested separately after the loop.
    std::vector<const char*> chain;
    FetchCorsMode mode;
    const char* headers;  // null: a response without HTTP headers
    bool passes;
    // Compared only in rows that pass; in the failing rows the value is a filler.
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
    // For a null entry this parses a bare status line, but the call below is then given nullptr
    // instead, so the result plays no part.
    ResponseHeaders headers = HeadersOf(c.headers ? c.headers : "");
    // Starts as kOpaque, so a row expecting basic or cors can succeed only if the call writes the
    // type.
    FetchResponseType type = kOpaque;
    EXPECT_EQ(ClassifyFetchResponse(ParsedUrl(document), chain, c.mode,
                                    c.headers ? &headers : nullptr, &type),
              c.passes);
    // A failed check leaves `type` as it was, so comparing it would only test the starting value.
    if (c.passes) {
      EXPECT_EQ(type, c.type);
    }
  }
  // Starts as kBasic this time, so the kOpaque expected below can only have been written by the
  // call.
  FetchResponseType type = kBasic;
  EXPECT_TRUE(ClassifyFetchResponse(ParsedUrl(document), {}, kNoCors, nullptr, &type));
  EXPECT_EQ(type, kOpaque) << "a fetch that went nowhere is no one's own";
}

TEST(CrossOriginFetchTest, OriginsModesAndWireValues) {
  EXPECT_EQ(SerializedOriginOf(ParsedUrl("https://a.test/x")), "https://a.test");
  EXPECT_EQ(SerializedOriginOf(ParsedUrl("https://a.test:444/x")), "https://a.test:444");
  // A data: document has a unique origin, which is written as "null" although a data: resource
  // counts as the document's own.
  EXPECT_EQ(SerializedOriginOf(ParsedUrl("data:text/html,x")), "null");
  // One side has port 0 and the other an explicit 443; both compare as 443, the default for https.
  EXPECT_TRUE(IsSameOriginResource(*SecurityOrigin::Create("https", "a.test", 0),
                                   ParsedUrl("https://a.test:443/y")));
  // The URL is an ordinary valid one, so the refusal comes from the unique origin alone.
  EXPECT_FALSE(IsSameOriginResource(*SecurityOrigin::CreateUnique(), ParsedUrl("https://a.test/")));

  // The mixed case shows that the keyword is matched without regard to case. The empty string and
  // "x" differ from a null pointer: the attribute is there, so CORS is on.
  const std::string empty, credentials = "USE-credentials", other = "x";
  EXPECT_EQ(FetchCorsModeOfAttribute(nullptr), FetchCorsMode::kNoCors);
  EXPECT_EQ(FetchCorsModeOfAttribute(&empty), FetchCorsMode::kAnonymous);
  EXPECT_EQ(FetchCorsModeOfAttribute(&other), FetchCorsMode::kAnonymous);
  EXPECT_EQ(FetchCorsModeOfAttribute(&credentials), FetchCorsMode::kUseCredentials);

  // Only the return values are tested below; neither variable is read.
  FetchCorsMode mode;
  FetchResponseType type;
  // 2 is the last enumerator of both types, so 3 is the first value above the range and -1 the
  // first below it.
  EXPECT_TRUE(FetchCorsModeFromWire(2, &mode));
  EXPECT_FALSE(FetchCorsModeFromWire(3, &mode));
  EXPECT_FALSE(FetchCorsModeFromWire(-1, &mode));
  EXPECT_TRUE(FetchResponseTypeFromWire(2, &type));
  EXPECT_FALSE(FetchResponseTypeFromWire(7, &type));
}

TEST(CrossOriginFetchTest, ScriptRequestsThatAreNotSimpleNeedAPreflight) {
  struct Case {
    const char* method;
    // Order and repeats are kept, which the rows rely on: X-B, x-a, X-B must come out as
    // "x-a,x-b", and nine Accept fields of 8 * 128 + 1 = 1025 bytes must pass the total although
    // each one is within its own limit.
    FetchRequestFields fields;
    bool preflight;
    const char* asked_fields;  // Access-Control-Request-Headers, "" when absent
  } cases[] = {
      {"GET", {}, false, ""},
      {"POST", {{"Content-Type", "text/plain;charset=UTF-8"}}, false, ""},
      {"POST", {{"content-type", " application/x-www-form-urlencoded "}}, false, ""},
      {"POST", {{"Content-Type", "application/json"}}, true, "content-type"},
      // A delimiter no safelisted value may hold.
      {"POST", {{"Content-Type", "text/plain; a=\"b\""}}, true, "content-type"},
      {"HEAD", {{"Accept", "text/html"}, {"Accept-Language", "en-GB, fr;q=0.5"}}, false, ""},
      {"GET", {{"Accept-Language", "en_GB"}}, true, "accept-language"},
      {"GET", {{"Accept", std::string(129, 'a')}}, true, "accept"},
      {"PUT", {}, true, ""},
      // Methods are case-sensitive: only the upper-case names are simple.
      {"post", {}, true, ""},
      {"GET", {{"X-B", "1"}, {"x-a", "2"}, {"X-B", "3"}}, true, "x-a,x-b"},
      // Safelisted values past 1024 bytes together need the preflight after all.
      {"GET",
       {{"Accept", std::string(128, 'a')},
        {"Accept", std::string(128, 'a')},
        {"Accept", std::string(128, 'a')},
        {"Accept", std::string(128, 'a')},
        {"Accept", std::string(128, 'a')},
        {"Accept", std::string(128, 'a')},
        {"Accept", std::string(128, 'a')},
        {"Accept", std::string(128, 'a')},
        {"Accept", "a"}},
       true,
       "accept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " with " + std::to_string(c.fields.size()) + " fields");
    EXPECT_EQ(FetchNeedsPreflight(c.method, c.fields), c.preflight);
    // Called for the rows without a preflight too, since the function does not decide whether one
    // is needed and still returns the method field.
    const FetchRequestFields asked = PreflightRequestFields(c.method, c.fields);
    // Fatal, because indexing an empty vector on the next line would be undefined.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0],
              (std::pair<std::string, std::string>("Access-Control-Request-Method", c.method)));
    // The field names, when there are any, are the second entry. A missing entry is read as "",
    // which is how PUT without fields can need a preflight and yet ask for no names.
    EXPECT_EQ(asked.size() > 1 ? asked[1].second : std::string(), c.asked_fields);
  }
  for (const char* method : {"CONNECT", "trace", "Track"})
    EXPECT_TRUE(IsForbiddenFetchMethod(method));
  // PATCH is not simple and needs a preflight, but that does not make it forbidden.
  EXPECT_FALSE(IsForbiddenFetchMethod("PATCH"));
  // The first four are entries of the table; Proxy-A and sec-x are caught by their prefixes.
  for (const char* name : {"Host", "cookie", "Origin", "Content-Length", "Proxy-A", "sec-x"}) {
    EXPECT_TRUE(IsForbiddenFetchRequestField(name)) << name;
  }
  // "Sec" inside the name does not count: it is not at the start and no hyphen follows it.
  EXPECT_FALSE(IsForbiddenFetchRequestField("X-Secret"));
}

TEST(CrossOriginFetchTest, APreflightsAnswerAllowsTheMethodAndFieldsItNames) {
  constexpr auto kAnonymous = FetchCorsMode::kAnonymous;
  constexpr auto kCredentials = FetchCorsMode::kUseCredentials;
  // Given directly in the form SerializedOriginOf produces, without a port because 80 is the
  // default for http.
  const std::string origin = "http://a.test";
  // Looked up as "x-token", since UnsafeFieldNames lowers it, and still matched by an answer that
  // says X-TOKEN.
  const FetchRequestFields custom = {{"X-Token", "1"}};
  const FetchRequestFields authorization = {{"Authorization", "Basic eA=="}};
  struct Case {
    // Begins at the status code and has no CRLF after its last line; the loop adds "HTTP/1.1 " in
    // front and, at the end, one CRLF for that line and one for the blank line.
    const char* status_and_headers;
    FetchCorsMode mode;
    const char* method;
    // Rows about fields use GET or POST, which need no naming, and rows about methods have no
    // fields, so neither list can hide the verdict of the other.
    FetchRequestFields fields;
    bool allowed;
  } cases[] = {
      {"200 OK\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: PUT, DELETE",
       kAnonymous,
       "PUT",
       {},
       true},
      {"200 OK\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: put",
       kAnonymous,
       "PUT",
       {},
       false},
      {"200 OK\r\nAccess-Control-Allow-Origin: *", kAnonymous, "PUT", {}, false},
      {"200 OK\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: *",
       kAnonymous,
       "PATCH",
       {},
       true},
      // With credentials a wildcard is a plain name, and the origin must be named exactly.
      {"200 OK\r\nAccess-Control-Allow-Origin: http://a.test\r\n"
       "Access-Control-Allow-Credentials: true\r\nAccess-Control-Allow-Methods: *",
       kCredentials,
       "PATCH",
       {},
       false},
      {"200 OK\r\nAccess-Control-Allow-Origin: http://a.test\r\n"
       "Access-Control-Allow-Credentials: true\r\nAccess-Control-Allow-Methods: PATCH",
       kCredentials,
       "PATCH",
       {},
       true},
      {"200 OK\r\nAccess-Control-Allow-Origin: http://b.test\r\nAccess-Control-Allow-Methods: PUT",
       kAnonymous,
       "PUT",
       {},
       false},
      // Fields: named in any case, or by a wildcard (which never covers Authorization).
      {"200 OK\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Headers: x-other,\r\n"
       "Access-Control-Allow-Headers: X-TOKEN",
       kAnonymous, "GET", custom, true},
      {"200 OK\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Headers: x-other",
       kAnonymous, "GET", custom, false},
      {"200 OK\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Headers: *", kAnonymous,
       "POST", custom, true},
      {"200 OK\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Headers: *", kAnonymous,
       "GET", authorization, false},
      {"200 OK\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Headers: *, authorization",
       kAnonymous, "GET", authorization, true},
      // An answer that is not a success allows nothing.
      {"403 Forbidden\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: PUT",
       kAnonymous,
       "PUT",
       {},
       false},
      {"200 OK\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: PUT",
       FetchCorsMode::kNoCors,
       "PUT",
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status_and_headers);
    ResponseHeaders headers;
    // Fatal, because an answer that did not parse could make a row expecting false succeed for the
    // wrong reason.
    ASSERT_TRUE(headers.Parse(std::string("HTTP/1.1 ") + c.status_and_headers + "\r\n\r\n"));
    EXPECT_EQ(PreflightAllows(headers, origin, c.mode, c.method, c.fields), c.allowed);
  }
}

}  // namespace
}  // namespace runtime_base
