/*
 * Checks the path from JSON text to a tree and back, and from a failed read to its code, position
 * and message. Outputs are seeded with marker values, so that a write on success would show. The
 * round trip compares text in the default layout but trees after the indented one, whose white
 * space differs.
 */
#include "base/values/json_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "base/values/json_string_serializer.h"
#include "base/values/json_writer.h"

namespace base {
namespace {

TEST(JsonReaderTest, ReportsErrorsOnlyOnFailure) {
  int32_t code = -1;
  std::string message = "untouched";
  int32_t line = -1;
  int32_t column = -1;
  std::unique_ptr<Value> value = ReadJsonReportingErrors("[1]", 0, &code, &message, &line, &column);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(message, "untouched");
  EXPECT_EQ(line, -1);
  EXPECT_EQ(column, -1);

  // On a later line the expected column counts the line feed as its first: two spaces and the
  // bracket make 4.
  EXPECT_EQ(ReadJsonReportingErrors("[1,\n  ]", 0, &code, &message, &line, &column), nullptr);
  EXPECT_EQ(code, kJsonTrailingComma);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(message, std::string("Line: 2, column: 4, ") + JsonErrorText(kJsonTrailingComma));

  // A number beyond the double range has a code, a message and a position of its own.
  EXPECT_EQ(ReadJsonReportingErrors("[\n 1e999]", 0, &code, &message, &line, &column), nullptr);
  EXPECT_EQ(code, kJsonNumberOutOfRange);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(message, "Line: 2, column: 3, Number out of range.");
  EXPECT_EQ(ReadJsonReportingErrors("[1,]", 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(JsonReaderTest, ErrorTexts) {
  for (int32_t code = 1; code <= 9; ++code) EXPECT_STRNE(JsonErrorText(code), "") << code;
  EXPECT_STREQ(JsonErrorText(0), "");
  EXPECT_STREQ(JsonErrorText(10), "");
  EXPECT_STREQ(JsonErrorText(-1), "");
}

TEST(JsonReaderTest, ReaderKeepsItsLastError) {
  JsonReader reader(kJsonAllowTrailingCommas);
  EXPECT_NE(reader.ParseText("[1,]"), nullptr);
  EXPECT_EQ(reader.ParseText("{\"a\" 1}"), nullptr);
  // On the first line the column counts from one: the 1 standing where a colon belongs is the
  // sixth character.
  EXPECT_EQ(reader.error_code(), kJsonSyntaxError);
  EXPECT_EQ(reader.ErrorMessage(), std::string("Line: 1, column: 6, ") + "Syntax error.");
  // ReadJson passes no options, so the text accepted by the reader above fails here.
  EXPECT_EQ(ReadJson("[1,]"), nullptr);
}

TEST(JsonReaderTest, ReadingThenWritingRoundTrips) {
  const std::string kDocument =
      "{\"array\":[1,-2,3.25,1e+300,-0.0,\"\\u003Ctag>\",true,false,null,[],{}],"
      "\"nested\":{\"deeper\":{\"x\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\",\"y\":0.1}},"
      "\"text\":\"tab\\tquote\\\"back\\\\slash\\u2028\"}";
  std::unique_ptr<Value> value = ReadJson(kDocument);
  ASSERT_NE(value, nullptr);
  std::string written;
  ASSERT_TRUE(JsonWriter::WriteDefault(*value, &written));
  EXPECT_EQ(written, kDocument);
  // The indented form reads back as the same tree.
  ASSERT_TRUE(JsonWriter::WriteWithFlags(*value, JsonIndentedLayout, &written));
  std::unique_ptr<Value> again = ReadJson(written);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Value::SameAs(*value, *again));
}

TEST(JsonReaderTest, StringAdaptors) {
  JsonStringSerializer no_output(nullptr);
  EXPECT_FALSE(no_output.Serialize(Value(1)));
  std::string out;
  JsonStringSerializer serializer(&out);
  ASSERT_TRUE(serializer.Serialize(*ReadJson("{\"a\":[1]}")));
  EXPECT_EQ(out, "{\"a\":[1]}");
  serializer.set_pretty_print(true);
  ASSERT_TRUE(serializer.Serialize(*ReadJson("{\"a\":[1]}")));
  // The writer clears the string first, so nothing of the compact text is left in front.
  EXPECT_EQ(out, "{\r\n   \"a\": [ 1 ]\r\n}\r\n");

  JsonStringDeserializer deserializer(StringSpan(out), 0);
  int32_t code = -1;
  std::string message;
  EXPECT_NE(deserializer.Deserialize(&code, &message), nullptr);
  EXPECT_EQ(code, -1);
  // A comma where a key should start is reported as an unquoted key, not as a syntax error.
  JsonStringDeserializer broken(StringSpan("{,}"), 0);
  EXPECT_EQ(broken.Deserialize(&code, &message), nullptr);
  EXPECT_EQ(code, kJsonUnquotedDictionaryKey);
  EXPECT_FALSE(message.empty());
}

}  // namespace
}  // namespace base
