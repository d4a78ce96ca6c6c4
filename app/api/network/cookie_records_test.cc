/*
 * Checks domain matching, whole filters, cause texts and the script objects made from cookies. The
 * first three tests are tables that need no script engine; the last runs in the engine fixture and
 * reads the objects back as JSON.
 */
#include "app/api/network/cookie_records.h"

#include <gtest/gtest.h>

#include <string>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/time/time_values.h"
#include "base/values/json_reader.h"

namespace app {
namespace {

using runtime_base::CookieRecord;

TEST(CookieRecordsTest, DomainFilters) {
  // The rows pair domains with and without a leading dot on both sides. "d.e" against "cd.e" must
  // fail although the text ends the same way, and "c.d.e" against "d.e" must fail because a filter
  // does not reach up to a parent domain.
  struct Case {
    const char* filter;
    const char* cookie;
    bool match;
  };
  const Case kCases[] = {
      {"d.e", "d.e", true},         {"d.e", ".d.e", true},   {"d.e", "c.d.e", true},
      {"d.e", ".c.d.e", true},      {".d.e", "d.e", true},   {".d.e", "c.d.e", true},
      {"d.e", "cd.e", false},       {".d.e", "cd.e", false}, {"b.c.d.e", "c.d.e", false},
      {"x.c.d.e", ".c.d.e", false}, {"e", "c.d.e", true},    {"c.d.e", "d.e", false},
      {"", "d.e", false},           {"d.e", "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.filter) + " ~ " + c.cookie);
    EXPECT_EQ(DomainMatchesFilter(c.filter, c.cookie), c.match);
  }
}

TEST(CookieRecordsTest, CookieFilters) {
  // Its expiry is left unset, which makes it the session cookie of the pair.
  CookieRecord session{"id", "1", ".a.test", "/app"};
  session.secure = true;
  CookieRecord dated{"other", "2", "www.a.test", "/"};
  // One microsecond past the epoch is enough: any expiry other than 0 makes the cookie a dated
  // one.
  dated.expiry = base::WallTime::kUnixEpochOffset + 1;
  struct Case {
    const char* filter_json;
    bool session_matches;
    bool dated_matches;
  };
  const Case kCases[] = {
      {"{}", true, true},
      {"{\"name\": 5}", true, true},  // of the wrong type: no condition
      {"{\"name\": \"id\"}", true, false},
      {"{\"name\": \"i\"}", false, false},
      {"{\"path\": \"/app\"}", true, false},
      {"{\"path\": \"/ap\"}", false, false},
      {"{\"domain\": \"a.test\"}", true, true},
      {"{\"domain\": \"www.a.test\"}", false, true},
      {"{\"secure\": true}", true, false},
      {"{\"secure\": \"yes\"}", true, true},
      {"{\"session\": true}", true, false},
      {"{\"session\": false}", false, true},
      {"{\"name\": \"id\", \"session\": false}", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.filter_json);
    std::unique_ptr<base::Value> value = base::ReadJson(c.filter_json);
    // Points into the tree owned by `value`, so that must stay alive through both match calls.
    const base::ValueDictionary* filter = nullptr;
    ASSERT_TRUE(value && value->AsDictionary(&filter));
    EXPECT_EQ(CookieMatchesFilter(*filter, session), c.session_matches);
    EXPECT_EQ(CookieMatchesFilter(*filter, dated), c.dated_matches);
  }
}

TEST(CookieRecordsTest, CauseTexts) {
  struct Case {
    int32_t cause;
    const char* text;
  };
  // Covers both ends of the "explicit" range, the gap at 6, and the values just outside at -1 and
  // 11.
  const Case kCases[] = {{0, "explicit"}, {3, "explicit"},           {5, "explicit"},
                         {6, "unknown"},  {7, "overwrite"},          {8, "expired"},
                         {9, "evicted"},  {10, "expired-overwrite"}, {11, "unknown"},
                         {-1, "unknown"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cause);
    EXPECT_STREQ(CookieChangeCauseName(c.cause), c.text);
  }
}

using CookieRecordScriptTest = ScriptEngineTest;

TEST_F(CookieRecordScriptTest, ScriptObjectsOfCookies) {
  v8::HandleScope scope(isolate());
  // The value contains two-byte UTF-8 characters, so a conversion that treated the bytes as single
  // characters would show up in the JSON.
  CookieRecord session{"id", "\xC3\xA9t\xC3\xA9", "a.test", "/"};
  session.http_only = true;
  CookieRecord dated{"d", "v", ".a.test", "/x"};
  dated.secure = true;
  // 1500000 microseconds after the epoch must come out as 1.5 seconds, a number a double holds
  // exactly.
  dated.expiry = base::WallTime::kUnixEpochOffset + 1500000;
  SetGlobal("session", CookieRecordToScriptObject(isolate(), session));
  SetGlobal("dated", CookieRecordToScriptObject(isolate(), dated));
  // The JSON text pins the property order as well as the values, and shows that a session cookie
  // has no expirationDate at all.
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(session)")),
            "{\"name\":\"id\",\"value\":\"\xC3\xA9t\xC3\xA9\",\"domain\":\"a.test\","
            "\"hostOnly\":true,\"path\":\"/\",\"secure\":false,\"httpOnly\":true,"
            "\"session\":true}");
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(dated)")),
            "{\"name\":\"d\",\"value\":\"v\",\"domain\":\".a.test\",\"hostOnly\":false,"
            "\"path\":\"/x\",\"secure\":true,\"httpOnly\":false,\"session\":false,"
            "\"expirationDate\":1.5}");
}

}  // namespace
}  // namespace app
