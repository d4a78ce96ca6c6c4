#include "base/values/json_writer.h"

#include <math.h>
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "base/values/json_string_escaping.h"

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {
namespace {

std::string Write(const Value& value, int32_t options = 0) {
  std::string json = "stale";
  JsonWriter::WriteWithFlags(value, options, &json);
  return json;
}

TEST(JsonWriterTest, Scalars) {
  EXPECT_EQ(Write(Value()), "null");
  EXPECT_EQ(Write(Value(true)), "true");
  EXPECT_EQ(Write(Value(false)), "false");
  EXPECT_EQ(Write(Value(int32_t{-2147483647 - 1})), "-2147483648");
  EXPECT_EQ(Write(Value("a\"<\xE2\x80\xA8")), "\"a\\\"\\u003C\\u2028\"");
  // Invalid UTF-8 is written as U+FFFD without failing the write.
  std::string json;
  EXPECT_TRUE(JsonWriter::WriteDefault(Value("x\xFFy"), &json));
  EXPECT_EQ(json, "\"x\xEF\xBF\xBDy\"");
}

TEST(JsonWriterTest, Doubles) {
  const struct {
    double value;
    const char* plain;
    const char* integral;  // With JsonIntegralDoublesAsIntegers.
  } kCases[] = {
      {3.0, "3.0", "3"},
      {0.1, "0.1", "0.1"},
      {-0.0001, "-0.0001", "-0.0001"},
      {1e21, "1e+21", "1e+21"},  // Outside the 64-bit range.
      {1e300, "1e+300", "1e+300"},
      {-0.0, "-0.0", "0"},
      {250.5, "250.5", "250.5"},
      {9223372036854775808.0, "9223372036854776000.0", "9223372036854776000.0"},
      {-9223372036854775808.0, "-9223372036854776000.0", "-9223372036854775808"},
      {1.5e-7, "1.5e-07", "1.5e-07"},
      // The longest text.
      {-2.2250738585072014e-308, "-2.2250738585072014e-308", "-2.2250738585072014e-308"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(Write(Value(c.value)), c.plain);
    EXPECT_EQ(Write(Value(c.value), JsonIntegralDoublesAsIntegers), c.integral);
    // As a list element, followed by more output.
    ValueList list;
    list.AddDouble(c.value);
    list.AddInteger(1);
    EXPECT_EQ(Write(list), std::string("[") + c.plain + ",1]");
  }
}

TEST(JsonWriterTest, CompactAndIndentedContainers) {
  ValueDictionary empty_dictionary;
  EXPECT_EQ(Write(empty_dictionary), "{}");
  EXPECT_EQ(Write(empty_dictionary, JsonIndentedLayout), "{\r\n\r\n}\r\n");
  ValueList empty_list;
  EXPECT_EQ(Write(empty_list), "[]");
  EXPECT_EQ(Write(empty_list, JsonIndentedLayout), "[  ]\r\n");

  ValueDictionary root;
  root.StoreIntegerAtPath("b.inner", 1);
  root.StoreStringForKey("a", "x");
  ValueList list;
  list.AddInteger(1);
  ValueDictionary in_list;
  in_list.StoreBooleanForKey("k", true);
  list.PushBack(std::move(in_list));
  root.StoreForKey("c", std::make_unique<Value>(std::move(list)));
  EXPECT_EQ(Write(root), "{\"a\":\"x\",\"b\":{\"inner\":1},\"c\":[1,{\"k\":true}]}");
  EXPECT_EQ(Write(root, JsonIndentedLayout),
            "{\r\n"
            "   \"a\": \"x\",\r\n"
            "   \"b\": {\r\n"
            "      \"inner\": 1\r\n"
            "   },\r\n"
            "   \"c\": [ 1, {\r\n"
            "      \"k\": true\r\n"
            "   } ]\r\n"
            "}\r\n");
  // A dictionary inside a list at depth 0 indents its entries by 3.
  ValueList top;
  ValueDictionary entry;
  entry.StoreIntegerForKey("n", 2);
  top.PushBack(std::move(entry));
  EXPECT_EQ(Write(top, JsonIndentedLayout), "[ {\r\n   \"n\": 2\r\n} ]\r\n");
}

// Keys are escaped alike whatever their length and content, with the separators in place.
TEST(JsonWriterTest, KeysOfEveryKind) {
  const std::string sixty(60, 'k');
  const std::string sixty_one(61, 'l');
  ValueDictionary root;
  root.StoreIntegerForKey(sixty, 1);
  root.StoreIntegerForKey(sixty_one, 2);
  root.StoreIntegerForKey("a<b", 3);
  root.StoreIntegerForKey("\xC3\xA9", 4);
  root.StoreIntegerForKey("", 5);
  root.StoreIntegerForKey("q\"", 6);
  // Around the length up to which a key is first tried as plain: plain, and with its one
  // escape last.
  const std::string sixty_four(64, 'm');
  const std::string sixty_five(65, 'n');
  const std::string escape_last = std::string(63, 'o') + "\n";
  root.StoreIntegerForKey(sixty_four, 7);
  root.StoreIntegerForKey(sixty_five, 8);
  root.StoreIntegerForKey(escape_last, 9);
  EXPECT_EQ(Write(root), "{\"\":5,\"a\\u003Cb\":3,\"" + sixty + "\":1,\"" + sixty_one + "\":2,\"" +
                             sixty_four + "\":7,\"" + sixty_five + "\":8,\"" +
                             std::string(63, 'o') + "\\n\":9,\"q\\\"\":6,\"\xC3\xA9\":4}");
}

TEST(JsonWriterTest, BinaryValues) {
  const uint8_t kBytes[] = {1, 2};
  ValueDictionary dictionary;
  dictionary.StoreForKey("bin", MakeBinaryValue(kBytes, sizeof(kBytes)));
  dictionary.StoreIntegerForKey("n", 1);
  std::string json;
  EXPECT_FALSE(JsonWriter::WriteWithFlags(dictionary, 0, &json));
  EXPECT_EQ(json, "{\"bin\":,\"n\":1}");
  EXPECT_TRUE(JsonWriter::WriteWithFlags(dictionary, JsonSkipBinaryValues, &json));
  EXPECT_EQ(json, "{\"n\":1}");
  ValueList list;
  list.AddLast(MakeBinaryValue(kBytes, 1));
  list.AddInteger(7);
  list.AddLast(MakeBinaryValue(kBytes, 1));
  EXPECT_TRUE(JsonWriter::WriteWithFlags(list, JsonSkipBinaryValues, &json));
  EXPECT_EQ(json, "[7]");
  EXPECT_FALSE(JsonWriter::WriteWithFlags(list, 0, &json));
  EXPECT_EQ(json, "[,7,]");
}

// Every text is written as the escaper writes it, as a list element and as a key, wherever it
// falls in the output: the texts mix plain runs, ASCII escapes, two-, three- and four-byte
// sequences, U+2028, invalid bytes and lengths around the writer's internal limits, and padding
// moves them across the points where gathered output is handed over.
TEST(JsonWriterTest, TextsAreWrittenAsTheEscaperWritesThemAnywhereInTheOutput) {
  const std::string kTexts[] = {
      "",
      "plain",
      "exactly8",
      "plain text of some length, more than a word",
      "tab\there \"quoted\" back\\slash <tag> \x01\x1F\x7F",
      "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E and more",
      "\xE6\x97\xA5\xE2\x80\xA8\xE6\x97\xA5\xE2\x80\xA9x",
      "emoji \xF0\x9F\x98\x80 then \xE6\x97\xA5 and <",
      "bad \xFF\xC3 lead, surrogate \xED\xA0\x80, cut \xE6\x97",
      "\xEF\xBF\xBF\xEF\xBF\xBE\xC2\x80\xDF\xBF",
      std::string(1024, 'a'),
      std::string(1025, 'b'),
      std::string(1023, 'c') + "\n",
      std::string(1500, 'd') + "\xE6\x97\xA5<",
      std::string(1024, '\n'),
  };
  for (size_t padding : {0u, 1u, 7u, 8000u, 8185u, 8190u, 8191u, 8192u}) {
    for (const std::string& text : kTexts) {
      SCOPED_TRACE(testing::Message() << "padding " << padding << ", text " << text.substr(0, 40));
      const std::string pad(padding, 'p');
      ValueList list;
      list.AddString(pad);
      list.AddString(text);
      list.AddString(text);
      EXPECT_EQ(Write(list), "[\"" + pad + "\"," + GetQuotedJsonString(text) + "," +
                                 GetQuotedJsonString(text) + "]");
      ValueDictionary dictionary;
      dictionary.StoreStringForKey("", pad);
      dictionary.StoreIntegerForKey(text + "~", 1);
      EXPECT_EQ(Write(dictionary),
                "{\"\":\"" + pad + "\"," + GetQuotedJsonString(text + "~") + ":1}");
    }
  }
}

// Integers of every digit count, both signs, and the ends of the range.
TEST(JsonWriterTest, IntegersOfEveryLength) {
  ValueList list;
  std::string expected = "[";
  int64_t magnitude = 1;
  for (int digits = 1; digits <= 10; ++digits, magnitude *= 10) {
    for (int64_t number : {magnitude, magnitude + 1, 2 * magnitude - 1, 10 * magnitude - 1}) {
      if (number > 2147483647) continue;
      for (int64_t signed_number : {number, -number}) {
        list.AddInteger(static_cast<int32_t>(signed_number));
        expected += std::to_string(signed_number) + ",";
      }
    }
  }
  list.AddInteger(0);
  list.AddInteger(2147483647);
  list.AddInteger(-2147483647 - 1);
  expected += "0,2147483647,-2147483648]";
  EXPECT_EQ(Write(list), expected);
}

}  // namespace
}  // namespace base
