#include "engine/inspector/protocol_json_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Reads the text both as 8-bit and as 16-bit engine text; both must agree.
std::unique_ptr<ProtocolValue> ReadBoth(const std::string& text, std::string* json) {
  RefString narrow = RefString::Adopt(runtime_base::MakeStringRecord8(
      reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
  std::u16string units(text.begin(), text.end());
  RefString wide = MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
  std::unique_ptr<ProtocolValue> a = ParseJsonValueFromText(narrow);
  std::unique_ptr<ProtocolValue> b = ParseJsonValueFromText(wide);
  EXPECT_EQ(a == nullptr, b == nullptr) << "the two widths disagree";
  if (a != nullptr && b != nullptr) {
    EXPECT_EQ(RefStringToUtf8(a->ToJsonText()), RefStringToUtf8(b->ToJsonText()));
    *json = RefStringToUtf8(a->ToJsonText());
  }
  return a;
}

TEST(ProtocolJsonReaderTest, Refused) {
  const char* cases[] = {
      "",        " /* */ ", "01",        "1.",      ".5",        "+1",          "1e",
      "-",       "nul",     "nulx",      "[nulx]",  "[1,]",      "{\"a\":1,}",  "{1:2}",
      "{\"a\"}", "[1 2]",   "\"\\x41\"", "\"abc\\", "\"abc",     "[1] /* open", "[1]x",
      "/",       "1e400",   "[1] /",     "\"\\q\"", "\"\\u12\"", "}",           "tru",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::string json;
    EXPECT_EQ(ReadBoth(text, &json), nullptr) << json;
  }
}

TEST(ProtocolJsonReaderTest, Accepted) {
  struct Case {
    const char* text;
    const char* json;  // as written back
  } cases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"0.5", "0.5"},
      {"1E+5", "100000"},
      {"1.0", "1"},
      {"1e2", "100"},
      {"2147483647", "2147483647"},
      {"2147483648", "2147483648"},
      {"-2147483648", "-2147483648"},
      {"1e300", "1e+300"},
      {"[1,2] // note\n", "[1,2]"},
      {"[1,/**/2]", "[1,2]"},
      {"/* a */ {} ", "{}"},
      {"[]", "[]"},
      {"{\"a\":1,\"a\":2}", "{\"a\":2}"},
      {"\"a\nb\"", "\"a\\nb\""},
      {"\"\\v\"", "\"\\u000B\""},
      {"\"\\u00e9\\/\"", "\"\\u00E9/\""},
      {" true ", "true"},
      {"null", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string json;
    ASSERT_NE(ReadBoth(c.text, &json), nullptr);
    EXPECT_EQ(json, c.json);
  }
}

TEST(ProtocolJsonReaderTest, IntegersAndDoubles) {
  int32_t integer = 0;
  EXPECT_TRUE(ParseJsonValueFromText("1.0")->AsInteger(&integer));
  EXPECT_EQ(integer, 1);
  EXPECT_FALSE(ParseJsonValueFromText("2147483648")->AsInteger(&integer));
  EXPECT_EQ(ParseJsonValueFromText("2147483648")->kind(), ProtocolValueKind::kDouble);
  EXPECT_EQ(ParseJsonValueFromText("2.5")->kind(), ProtocolValueKind::kDouble);
  // Far outside the integer range: read as a double without converting it to an integer first.
  for (const char* text : {"1e300", "-1e300", "4294967296", "-2147483649"}) {
    SCOPED_TRACE(text);
    std::unique_ptr<ProtocolValue> value = ParseJsonValueFromText(text);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->kind(), ProtocolValueKind::kDouble);
  }
}

TEST(ProtocolJsonReaderTest, NestingLimit) {
  std::string json;
  std::string deepest = std::string(1001, '[') + std::string(1001, ']');
  EXPECT_NE(ReadBoth(deepest, &json), nullptr);
  std::string too_deep = std::string(1002, '[') + std::string(1002, ']');
  EXPECT_EQ(ReadBoth(too_deep, &json), nullptr);
  std::string objects;
  for (int i = 0; i < 1002; ++i) objects += "{\"a\":";
  objects += "1" + std::string(1002, '}');
  EXPECT_EQ(ReadBoth(objects, &json), nullptr);
}

TEST(ProtocolJsonReaderTest, SurrogateEscapesMakeOneCharacter) {
  std::unique_ptr<ProtocolValue> value = ParseJsonValueFromText("\"\\uD83D\\uDE00\"");
  ASSERT_NE(value, nullptr);
  RefString text;
  ASSERT_TRUE(value->AsString(&text));
  EXPECT_FALSE(text.Is8Bit());
  EXPECT_EQ(RefStringToUtf8(text), "\xF0\x9F\x98\x80");
}

TEST(ProtocolJsonReaderTest, ReaderReportsWhereTheValueEnds) {
  const std::string text = "[1] /* c */ x";
  const uint8_t* start = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* stop = nullptr;
  ASSERT_NE(ReadProtocolJson(start, start + text.size(), &stop, 0), nullptr);
  EXPECT_EQ(stop - start, 12);
  EXPECT_EQ(ParseJsonValueFromText(RefString()), nullptr);
}

}  // namespace
}  // namespace engine
