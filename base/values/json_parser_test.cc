#include "base/values/json_parser.h"

#include <errno.h>
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {
namespace {

struct ErrorCase {
  std::string text;
  int32_t options;
  int32_t code;
  int32_t line;
  int32_t column;
};

// Every failing input: its error code and where the parser says it stopped.
TEST(JsonParserTest, ErrorsWithLineAndColumn) {
  const std::string kBom = "\xEF\xBB\xBF";
  const ErrorCase kCases[] = {
      // Empty input and positions.
      {"", 0, kJsonUnexpectedToken, 1, 1},
      {kBom + "x", 0, kJsonUnexpectedToken, 1, 4},
      {"\nx", 0, kJsonUnexpectedToken, 2, 2},
      {"\r\nx", 0, kJsonUnexpectedToken, 2, 2},  // CR LF is one line break.
      {"\n\n  x", 0, kJsonUnexpectedToken, 3, 4},
      {"// only a comment", 0, kJsonUnexpectedToken, 1, 18},
      // Commas.
      {"{\"a\":1,}", 0, kJsonTrailingComma, 1, 8},
      {"[1,]", 0, kJsonTrailingComma, 1, 4},
      {"{\"a\":1,,}", 0, kJsonUnquotedDictionaryKey, 1, 8},
      {"[1,,2]", 0, kJsonUnexpectedToken, 1, 4},
      {"[1,,2]", kJsonAllowTrailingCommas, kJsonUnexpectedToken, 1, 4},
      {"{\"a\":\"x\" \"b\":2}", 0, kJsonSyntaxError, 1, 9},  // One left of the second key's quote.
      {"{\"a\":1 \"b\":2}", 0, kJsonSyntaxError, 1, 8},      // After a number: at the quote.
      {"[1 2]", 0, kJsonSyntaxError, 1, 4},                  // At the second element.
      {"[true false]", 0, kJsonSyntaxError, 1, 7},
      {"{\"a\" 1}", 0, kJsonSyntaxError, 1, 6},
      {"{1:2}", 0, kJsonUnquotedDictionaryKey, 1, 2},
      {"{\"a\":}", 0, kJsonUnexpectedToken, 1, 6},
      // After a key's colon and one space, and where that space is the last byte.
      {"{\"a\": }", 0, kJsonUnexpectedToken, 1, 7},
      {"{\"a\": ,}", 0, kJsonUnexpectedToken, 1, 7},
      {"{\"a\":/", 0, kJsonUnexpectedToken, 1, 7},
      {"{\"a\": ", 0, kJsonUnexpectedToken, 1, 7},
      {"{\"a\": 1,,}", 0, kJsonUnquotedDictionaryKey, 1, 9},
      {"{\"a\":1,", 0, kJsonUnquotedDictionaryKey, 1, 8},
      {"[", 0, kJsonUnexpectedToken, 1, 2},
      // Line breaks after a number are counted once.
      {"[1\n,\n2,]", 0, kJsonTrailingComma, 3, 4},
      // Numbers.
      {"01", 0, kJsonSyntaxError, 1, 3},
      {"-", 0, kJsonSyntaxError, 1, 2},
      {"1.", 0, kJsonSyntaxError, 1, 3},
      {"1.e5", 0, kJsonSyntaxError, 1, 3},
      {"1e", 0, kJsonSyntaxError, 1, 3},
      {"1e+", 0, kJsonSyntaxError, 1, 4},
      {".5", 0, kJsonUnexpectedToken, 1, 1},
      {"+1", 0, kJsonUnexpectedToken, 1, 1},
      {"1x", 0, kJsonSyntaxError, 1, 2},
      {"1 2", 0, kJsonSyntaxError, 1, 3},
      // In the grammar but beyond the largest double: its own code, at the number's first byte.
      {"1e400", 0, kJsonNumberOutOfRange, 1, 1},
      {"[0, -1.8e308]", 0, kJsonNumberOutOfRange, 1, 5},
      {"{\"a\":\n  1797693134862315799999e288}", 0, kJsonNumberOutOfRange, 2, 4},
      // Literals.
      {"tru", 0, kJsonSyntaxError, 1, 1},
      {"nul", 0, kJsonSyntaxError, 1, 1},
      {"fals", 0, kJsonSyntaxError, 1, 1},
      {"falsx", 0, kJsonSyntaxError, 1, 1},
      {"[nulL]", 0, kJsonSyntaxError, 1, 2},
      {"[1, trUe]", 0, kJsonSyntaxError, 1, 5},
      {"truex", 0, kJsonUnexpectedDataAfterRoot, 1, 5},
      {"[truex]", 0, kJsonSyntaxError, 1, 6},
      {"\"a\" 2", 0, kJsonUnexpectedDataAfterRoot, 1, 5},
      {"{} x", 0, kJsonUnexpectedDataAfterRoot, 1, 4},
      // Strings.
      {"\"abc", 0, kJsonSyntaxError, 1, 4},
      {"\"", 0, kJsonSyntaxError, 1, 1},
      {"\"abc\\", 0, kJsonInvalidEscape, 1, 6},
      {"\"\\q\"", 0, kJsonInvalidEscape, 1, 3},
      {"\"\\x4\"", 0, kJsonInvalidEscape, 1, 3},
      {"\"\\x4", 0, kJsonInvalidEscape, 1, 4},
      {"\"\\u12\"", 0, kJsonInvalidEscape, 1, 3},
      {"\"\\uZZZZ\"", 0, kJsonInvalidEscape, 1, 3},
      {"\"\\uDE00\"", 0, kJsonInvalidEscape, 1, 6},        // A trail surrogate alone.
      {"\"\\uD83Dxxxxxx\"", 0, kJsonInvalidEscape, 1, 7},  // A lead without a second escape.
      {"\"\\uD83D\\u0041\"", 0, kJsonInvalidEscape, 1, 12},
      {"\"\\uFFFE\"", 0, kJsonInvalidEscape, 1, 6},
      {"\"\xFF\"", 0, kJsonUnsupportedEncoding, 1, 3},
      {"\"a\xC3\"", 0, kJsonUnsupportedEncoding, 1, 4},
      {"\"\xED\xA0\x80\"", 0, kJsonUnsupportedEncoding, 1, 5},  // An encoded surrogate.
      {"\"\xEF\xB7\x90\"", 0, kJsonUnsupportedEncoding, 1, 5},  // A non-character.
      {"{\"\xFF\":1}", 0, kJsonUnsupportedEncoding, 1, 4},
      // Leads followed by too few continuation bytes, alone and after a plain run.
      {"\"\xE1\x80\x41\"", 0, kJsonUnsupportedEncoding, 1, 4},
      {"\"\xE1\x41\x80\"", 0, kJsonUnsupportedEncoding, 1, 3},
      {"\"\xEC\x80\"", 0, kJsonUnsupportedEncoding, 1, 4},
      {"\"\xEE\x80\xC0\"", 0, kJsonUnsupportedEncoding, 1, 4},
      {"\"\xC2\x41\"", 0, kJsonUnsupportedEncoding, 1, 3},
      {"\"abcdefghijklmnopqrstuvw\xE1\x80\x41\"", 0, kJsonUnsupportedEncoding, 1, 27},
      {"\"abcdefghijklmnopqrstuvw\xDF\xC0\"", 0, kJsonUnsupportedEncoding, 1, 26},
  };
  for (const ErrorCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    JsonParser parser(c.options);
    EXPECT_EQ(parser.Parse(c.text), nullptr);
    EXPECT_EQ(parser.error_code(), c.code);
    EXPECT_EQ(parser.error_line(), c.line);
    EXPECT_EQ(parser.error_column(), c.column);
  }
}

struct ReadCase {
  std::string text;
  int32_t options;
  std::string json;  // The value read, written back compactly.
};

// Inputs that read, shown by the compact JSON of what they gave.
TEST(JsonParserTest, ReadsValues) {
  const ReadCase kCases[] = {
      {"1", 0, "1"},
      {"\"s\"", 0, "\"s\""},
      {"true", 0, "true"},
      {"null", 0, "null"},
      {" [ ] ", 0, "[]"},
      {"\xEF\xBB\xBF{}", 0, "{}"},
      {"{} // trailing comment", 0, "{}"},
      {"{}  /* unterminated", 0, "{}"},
      {"/*/ 1", 0, "1"},       // The opening star also closes.
      {"[1,/2]", 0, "[1,2]"},  // A lone slash is skipped.
      // Keys with escapes around an object whose own keys have them too; the later "ab" wins.
      {"{\"a\\u0062\": {\"c\\u0064\": 1, \"\\u0063d\": 2}, \"e\\u0066\": 3, \"ab\": 4, "
       "\"\\u0061\": 5}",
       0, "{\"a\":5,\"ab\":4,\"ef\":3}"},
      {"{\"a\" : 1, \"b\":  2, \"c\": /* */ 3, \"d\":\n4,\"e\":5}", 0,
       "{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5}"},
      {"[1,\n// c\n2]", 0, "[1,2]"},
      {"{\"a\":1,}", kJsonAllowTrailingCommas, "{\"a\":1}"},
      {"[1,]", kJsonAllowTrailingCommas, "[1]"},
      {"{\"b\":1,\"a\":2}", 0, "{\"a\":2,\"b\":1}"},
      {"{\"a\":1,\"b\":0,\"a\":2}", 0, "{\"a\":2,\"b\":0}"},  // The last duplicate wins.
      {"-0", 0, "0"},
      {"2147483647", 0, "2147483647"},
      {"-2147483648", 0, "-2147483648"},
      {"2147483648", 0, "2147483648.0"},
      {"-2147483649", 0, "-2147483649.0"},
      {"1.0", 0, "1.0"},
      {"1e2", 0, "100.0"},
      {"-1.5E-3", 0, "-0.0015"},
      {"\"\\u00e9\\xE9\"", 0, "\"\xC3\xA9\xC3\xA9\""},
      {"\"\\uD83D\\uDE00\"", 0, "\"\xF0\x9F\x98\x80\""},
      {"\"\\u0x41\"", 0, "\"A\""},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\v\"", 0, "\"\\\"\\\\/\\b\\f\\n\\r\\t\\u000B\""},
      {"\"\xFF\"", kJsonReplaceInvalidCharacters, "\"\xEF\xBF\xBD\""},
      {"\"a\xC3\xA9z\"", 0, "\"a\xC3\xA9z\""},
      // Well-formed sequences before and after an escape, in keys and values.
      {"{\"\xE6\x97\xA5\xC3\xA9\":\"\xE6\x97\xA5\xC3\xA9\\n\xF0\x9F\x98\x80\xE6\x9C\xAC\"}", 0,
       "{\"\xE6\x97\xA5\xC3\xA9\":\"\xE6\x97\xA5\xC3\xA9\\n\xF0\x9F\x98\x80\xE6\x9C\xAC\"}"},
      {"\"\xC3\xA9\xED\xA0\x80\xE6\x97\xA5\xEF\xB7\x90\"", kJsonReplaceInvalidCharacters,
       "\"\xC3\xA9\xEF\xBF\xBD\xE6\x97\xA5\xEF\xBF\xBD\""},
      {"\"line\nbreak\"", 0, "\"line\\nbreak\""},  // Raw control characters are content.
  };
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    JsonParser parser(c.options);
    std::unique_ptr<Value> value = parser.Parse(c.text);
    ASSERT_NE(value, nullptr) << parser.error_code() << " at " << parser.error_column();
    std::string json;
    EXPECT_TRUE(JsonWriter::WriteDefault(*value, &json));
    EXPECT_EQ(json, c.json);
  }
}

// Strings and white space are scanned in blocks: what a sequence reads as, and where an error in
// it is reported, must not depend on where the sequence falls in a block. Each sequence is read
// alone, then after every length of plain run up to a few blocks (and before another run); the
// result must be the lone result with the run around it, and an error column must move by the
// run's length.
TEST(JsonParserTest, ResultsDoNotDependOnWhereASequenceFallsInABlock) {
  const std::string kSequences[] = {
      "\xC3\xA9",          // Two bytes.
      "\xE3\x81\x82",      // Three bytes, a lead whose every sequence is a character.
      "\xEE\x80\x80",      // Likewise, the private-use lead.
      "\xE0\xA0\x80",      // Three bytes whose lead needs the second byte checked.
      "\xEF\xBF\xBD",      // The replacement character itself.
      "\xF0\x9F\x98\x80",  // Four bytes.
      "\\n",               // Escapes.
      "\\u00e9",
      "\\\"",
      "\xFF",          // Never valid.
      "\xC3",          // A lead without its continuation.
      "\xC3\x41",      // A lead followed by ASCII.
      "\xE1\x41\x41",  // Likewise for a lead whose sequences are all characters.
      "\xE1\x80",      // A sequence cut short by the closing quote.
      "\xE0\x80\x80",  // Overlong.
      "\xED\xA0\x80",  // An encoded surrogate.
      "\xEF\xB7\x90",  // Non-characters.
      "\xEF\xBF\xBE",
      "\xC0\x80",
  };
  for (int32_t options : {0, static_cast<int32_t>(kJsonReplaceInvalidCharacters)}) {
    for (const std::string& sequence : kSequences) {
      JsonParser alone_parser(options);
      std::unique_ptr<Value> alone = alone_parser.Parse("\"" + sequence + "\"");
      std::string alone_text;
      if (alone) {
        ASSERT_TRUE(alone->AsString(&alone_text));
      }
      for (size_t before = 0; before <= 40; ++before) {
        for (size_t after : {size_t{0}, size_t{1}, size_t{17}}) {
          SCOPED_TRACE(testing::PrintToString(sequence) + " options " + std::to_string(options) +
                       " after " + std::to_string(before) + " and before " + std::to_string(after) +
                       " plain bytes");
          const std::string run(before, 'a');
          const std::string tail(after, 'b');
          JsonParser parser(options);
          std::unique_ptr<Value> value = parser.Parse("\"" + run + sequence + tail + "\"");
          ASSERT_EQ(value != nullptr, alone != nullptr);
          if (value) {
            std::string text;
            ASSERT_TRUE(value->AsString(&text));
            EXPECT_EQ(text, run + alone_text + tail);
          } else {
            EXPECT_EQ(parser.error_code(), alone_parser.error_code());
            EXPECT_EQ(parser.error_line(), 1);
            EXPECT_EQ(parser.error_column(),
                      alone_parser.error_column() + static_cast<int32_t>(before));
          }
        }
      }
    }
  }
}

// Line breaks and the indentation after them, of every length across a few blocks: an error on
// the next line is reported after the indentation, and comments and tabs after it still count.
TEST(JsonParserTest, IndentationOfAnyLengthIsCountedExactly) {
  for (const std::string& line_break :
       {std::string("\n"), std::string("\r\n"), std::string("\r")}) {
    for (int spaces = 0; spaces <= 40; ++spaces) {
      SCOPED_TRACE(testing::PrintToString(line_break) + " and " + std::to_string(spaces) +
                   " spaces");
      const std::string indentation(static_cast<size_t>(spaces), ' ');
      const struct {
        std::string text;
        int32_t code;
        int32_t line;
        int32_t column;
      } kCases[] = {
          {"[1," + line_break + indentation + "x]", kJsonUnexpectedToken, 2, spaces + 2},
          {"[1," + line_break + line_break + indentation + "2,]", kJsonTrailingComma, 3,
           spaces + 4},
          {"[1," + line_break + indentation + "/* c */ \tx]", kJsonUnexpectedToken, 2, spaces + 11},
          {"{\"a\":" + line_break + indentation + "1" + line_break + indentation + "x}",
           kJsonSyntaxError, 3, spaces + 2},
      };
      for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        JsonParser parser(0);
        EXPECT_EQ(parser.Parse(c.text), nullptr);
        EXPECT_EQ(parser.error_code(), c.code);
        EXPECT_EQ(parser.error_line(), c.line);
        EXPECT_EQ(parser.error_column(), c.column);
      }
      JsonParser parser(0);
      std::unique_ptr<Value> value =
          parser.Parse("{" + line_break + indentation + "\"a\": [" + line_break + indentation +
                       "1," + line_break + indentation + "2" + line_break + "]}");
      ASSERT_NE(value, nullptr);
      std::string json;
      EXPECT_TRUE(JsonWriter::WriteDefault(*value, &json));
      EXPECT_EQ(json, "{\"a\":[1,2]}");
    }
  }
}

// One parser over lines whose indentation changes from line to line (deeper, shallower, by one
// and by many), with text enough after each line break for the sixteen-byte reads.
TEST(JsonParserTest, IndentationThatChangesBetweenLinesIsCountedExactly) {
  JsonParser parser(0);
  const std::string tail(24, ' ');
  for (int previous = 0; previous <= 18; ++previous) {
    for (int next = 0; next <= 18; ++next) {
      SCOPED_TRACE(std::to_string(previous) + " then " + std::to_string(next) + " spaces");
      const std::string first(static_cast<size_t>(previous), ' ');
      const std::string second(static_cast<size_t>(next), ' ');
      EXPECT_EQ(parser.Parse("[1,\n" + first + "2,\n" + second + "x]" + tail), nullptr);
      EXPECT_EQ(parser.error_code(), kJsonUnexpectedToken);
      EXPECT_EQ(parser.error_line(), 3);
      EXPECT_EQ(parser.error_column(), next + 2);
      std::unique_ptr<Value> value = parser.Parse("{\n" + first + "\"a\": [\n" + second + "1,\n" +
                                                  first + "2\n" + second + "]}" + tail);
      ASSERT_NE(value, nullptr);
      std::string json;
      EXPECT_TRUE(JsonWriter::WriteDefault(*value, &json));
      EXPECT_EQ(json, "{\"a\":[1,2]}");
    }
  }
}

// Objects too large for the small sort: keys come out in order, and of duplicates the last in
// the text is kept, wherever they stand.
TEST(JsonParserTest, LargeObjectsKeepTheLastDuplicate) {
  std::string text = "{";
  for (int i = 39; i >= 0; --i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k7\":100,\"k0\":200,\"k39\":300,\"k7\":400}";
  JsonParser parser(0);
  std::unique_ptr<Value> value = parser.Parse(text);
  ASSERT_NE(value, nullptr) << parser.error_code();
  const ValueDictionary* dictionary = nullptr;
  ASSERT_TRUE(value->AsDictionary(&dictionary));
  EXPECT_EQ(dictionary->size(), 40u);
  std::string previous;
  for (const ValueDictionaryEntry& entry : *dictionary) {
    EXPECT_LT(previous, entry.key);
    previous = entry.key;
  }
  const struct {
    const char* key;
    int32_t value;
  } kExpected[] = {{"k7", 400}, {"k0", 200}, {"k39", 300}, {"k12", 12}};
  for (const auto& expected : kExpected) {
    int32_t read = 0;
    EXPECT_TRUE(dictionary->LookupIntegerForKey(expected.key, &read));
    EXPECT_EQ(read, expected.value) << expected.key;
  }
}

// Large objects whose keys share their first eight bytes, are prefixes of one another, hold a
// zero byte or bytes above 0x7f: the order is the byte-wise one (unsigned, shorter first) and of
// equal keys the last in the text is kept, as a sorted map with the last write winning has them.
// Large objects of one shape recur (records of one kind) and are put in order the way the last
// object of that shape was. Every object must still come out as a map of its own members would
// have it: the same keys in another order, the same number of other keys, one key changed, a
// duplicate added or moved, and more shapes than are remembered, each coming back in turn.
TEST(JsonParserTest, RecurringLargeObjectShapesEachKeepTheirOwnMembers) {
  std::vector<std::vector<std::string>> shapes;
  std::vector<std::string> base_keys;
  for (int i = 0; i < 24; ++i) base_keys.push_back("key" + std::to_string((i * 7) % 24));
  shapes.push_back(base_keys);
  std::vector<std::string> reversed(base_keys.rbegin(), base_keys.rend());
  shapes.push_back(reversed);
  std::vector<std::string> one_changed = base_keys;
  one_changed[23] = "other";
  shapes.push_back(one_changed);
  std::vector<std::string> with_duplicate = base_keys;
  with_duplicate[5] = with_duplicate[17];
  shapes.push_back(with_duplicate);
  std::vector<std::string> duplicate_moved = base_keys;
  duplicate_moved[6] = duplicate_moved[17];
  shapes.push_back(duplicate_moved);
  std::vector<std::string> shorter(base_keys.begin(), base_keys.begin() + 20);
  shapes.push_back(shorter);
  for (int extra = 0; extra < 4; ++extra) {
    std::vector<std::string> shape = base_keys;
    for (std::string& key : shape) key += "_" + std::to_string(extra);
    shapes.push_back(shape);
  }
  // Each shape twice in a row, then all of them again in order, then in reverse.
  std::vector<size_t> sequence;
  for (size_t i = 0; i < shapes.size(); ++i) sequence.insert(sequence.end(), {i, i});
  for (size_t i = 0; i < shapes.size(); ++i) sequence.push_back(i);
  for (size_t i = shapes.size(); i > 0; --i) sequence.push_back(i - 1);

  std::string text = "[";
  std::vector<std::map<std::string, int>> expected;
  int next_value = 0;
  for (size_t shape : sequence) {
    std::map<std::string, int>& members = expected.emplace_back();
    text += expected.size() > 1 ? ",{" : "{";
    for (size_t i = 0; i < shapes[shape].size(); ++i) {
      const std::string& key = shapes[shape][i];
      members[key] = next_value;
      text += (i > 0 ? ",\"" : "\"") + key + "\":" + std::to_string(next_value++);
    }
    text += "}";
  }
  text += "]";
  JsonParser parser(0);
  std::unique_ptr<Value> value = parser.Parse(text);
  ASSERT_NE(value, nullptr) << parser.error_code();
  const ValueList* list = nullptr;
  ASSERT_TRUE(value->AsList(&list));
  ASSERT_EQ(list->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("object " + std::to_string(i) + " of shape " + std::to_string(sequence[i]));
    const ValueDictionary* dictionary = nullptr;
    ASSERT_TRUE((list->begin() + static_cast<std::ptrdiff_t>(i))->AsDictionary(&dictionary));
    ASSERT_EQ(dictionary->size(), expected[i].size());
    auto want = expected[i].begin();
    for (const ValueDictionaryEntry& entry : *dictionary) {
      int32_t read = -1;
      EXPECT_EQ(entry.key, want->first);
      EXPECT_TRUE(entry.value.AsInteger(&read));
      EXPECT_EQ(read, want->second) << entry.key;
      ++want;
    }
  }
}

TEST(JsonParserTest, LargeObjectsOrderKeysThatShareLongPrefixes) {
  const char* const kKeys[] = {
      "prefixed_b",
      "prefixed",
      "prefixed_a",
      "prefixe",
      "prefixed\u0000",
      "prefixed\u0000a",
      "prefixed\u00e9",
      "prefixed_a",
      "",
      "prefixedz",
      "p",
      "prefixed",
      "prefixed_aa",
      "profile_image_url",
      "profile_image_url_https",
      "profile_banner",
      "pr",
      "profile_image_url",
      "\u00e9t\u00e9",
      "zebra",
  };
  std::string text = "{";
  std::map<std::string, int32_t> expected;
  int32_t value = 0;
  for (const char* key : kKeys) {
    if (value > 0) text += ",";
    text += std::string("\"") + key + "\":" + std::to_string(value);
    std::unique_ptr<Value> decoded = JsonParser(0).Parse(std::string("\"") + key + "\"");
    ASSERT_NE(decoded, nullptr) << key;
    std::string decoded_key;
    ASSERT_TRUE(decoded->AsString(&decoded_key));
    expected[decoded_key] = value++;
  }
  text += "}";
  ASSERT_GT(std::size(kKeys), 16u);  // beyond the small sort
  JsonParser parser(0);
  std::unique_ptr<Value> parsed = parser.Parse(text);
  ASSERT_NE(parsed, nullptr) << parser.error_code();
  const ValueDictionary* dictionary = nullptr;
  ASSERT_TRUE(parsed->AsDictionary(&dictionary));
  ASSERT_EQ(dictionary->size(), expected.size());
  auto model = expected.begin();
  for (const ValueDictionaryEntry& entry : *dictionary) {
    EXPECT_EQ(entry.key, model->first);
    int32_t read = -1;
    EXPECT_TRUE(entry.value.AsInteger(&read));
    EXPECT_EQ(read, model->second) << model->first;
    ++model;
  }
}

TEST(JsonParserTest, NumberTypes) {
  JsonParser parser(0);
  EXPECT_EQ(parser.Parse("2147483647")->type(), Value::kInteger);
  EXPECT_EQ(parser.Parse("2147483648")->type(), Value::kDouble);
  EXPECT_EQ(parser.Parse("-0")->type(), Value::kInteger);
  EXPECT_EQ(parser.Parse("1.5")->type(), Value::kDouble);
  EXPECT_EQ(parser.Parse("1e0")->type(), Value::kDouble);
}

// Numbers at and beyond the ends of the double range read as the nearest double; only one beyond
// the largest finite double fails.
TEST(JsonParserTest, NumbersAtTheEndsOfTheRange) {
  struct Case {
    std::string text;
    double expected;
  };
  const double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();
  const double kLargestSubnormal =
      std::numeric_limits<double>::min() - std::numeric_limits<double>::denorm_min();
  const Case kCases[] = {
      {"[5e-324]", kSmallestSubnormal},
      {"[4.9406564584124654e-324]", kSmallestSubnormal},
      {"[-5e-324]", -kSmallestSubnormal},
      {"[2.5e-324]", kSmallestSubnormal},  // Above half of it: rounds up.
      {"[2.225073858507201e-308]", kLargestSubnormal},
      {"[1e-310]", 1e-310},
      {"[2.2250738585072014e-308]", std::numeric_limits<double>::min()},
      {"[1.7976931348623157e308]", std::numeric_limits<double>::max()},
      // Below the smallest subnormal: a zero of the number's sign.
      {"[2e-324]", 0.0},
      {"[1e-400]", 0.0},
      {"[-1e-400]", -0.0},
      {"[0.0000000000000000000000000000000000000000000000001e-300]", 0.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    JsonParser parser(0);
    errno = 0;
    std::unique_ptr<Value> value = parser.Parse(c.text);
    ASSERT_NE(value, nullptr) << parser.error_code();
    EXPECT_EQ(errno, 0);  // A range error of the converter does not leak out.
    const ValueList* list = nullptr;
    ASSERT_TRUE(value->AsList(&list));
    double read = -1;
    ASSERT_TRUE(list->LookupDoubleAt(0, &read));
    EXPECT_EQ(read, c.expected);
    EXPECT_EQ(std::signbit(read), std::signbit(c.expected));
  }
}

// Long fractions and integer parts (read eight digits at a time where they fit) give the nearest
// double, as the C library's reader does.
TEST(JsonParserTest, LongDigitRunsReadAsTheNearestDouble) {
  const char* const kNumbers[] = {
      "-65.613616999999977",
      "0.1234567890123456789",
      "12.3456789012345678901234",
      "1.00000000",
      "1.0000000000000000",
      "9.99999999999999999999",
      "0.00000000123456789",
      "123456.78901234e-3",
      "7.12345678x",
      "3.14159265358979323846264338327950288",
      "18446744073.709551615",
      // Long integer parts, read eight digits at a time where they fit.
      "12345678",
      "-987654321",
      "123456789012345678901234",
      "98765432.125",
      "10000000e-3",
      "1234567x",
  };
  for (const char* number : kNumbers) {
    SCOPED_TRACE(number);
    char* end = nullptr;
    const double expected = strtod(number, &end);
    JsonParser parser(0);
    std::unique_ptr<Value> value = parser.Parse(std::string("[") + number + "]");
    if (*end != '\0') {
      EXPECT_EQ(value, nullptr);
      EXPECT_EQ(parser.error_code(), kJsonSyntaxError);
      continue;
    }
    ASSERT_NE(value, nullptr) << parser.error_code();
    double read = 0;
    ASSERT_TRUE(static_cast<const ValueList*>(value.get())->LookupDoubleAt(0, &read));
    EXPECT_EQ(read, expected);
  }
}

// Every double the writer writes reads back as the same double, subnormal ones included.
TEST(JsonParserTest, WrittenDoublesReadBack) {
  ValueList list;
  for (double d :
       {std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        2.225073858507201e-308, 1e-310, std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0.1}) {
    list.AddLast(MakeDoubleValue(d));
  }
  std::string json;
  ASSERT_TRUE(JsonWriter::WriteDefault(list, &json));
  JsonParser parser(0);
  std::unique_ptr<Value> read = parser.Parse(json);
  ASSERT_NE(read, nullptr) << json << ": error " << parser.error_code();
  EXPECT_TRUE(Value::SameAs(list, *read)) << json;
}

TEST(JsonParserTest, EscapedNulIsKept) {
  // Dropping an escaped U+0000 would silently change the text; it stays as the character.
  JsonParser parser(0);
  std::unique_ptr<Value> value = parser.Parse("\"a\\u0000b\\x00c\"");
  ASSERT_NE(value, nullptr);
  std::string text;
  ASSERT_TRUE(value->AsString(&text));
  EXPECT_EQ(text, std::string("a\0b\0c", 5));
}

TEST(JsonParserTest, DepthLimit) {
  JsonParser parser(0);
  std::string deepest = std::string(199, '[') + std::string(199, ']');
  EXPECT_NE(parser.Parse(deepest), nullptr);
  std::string too_deep = std::string(200, '[') + std::string(200, ']');
  EXPECT_EQ(parser.Parse(too_deep), nullptr);
  EXPECT_EQ(parser.error_code(), kJsonTooMuchNesting);
  EXPECT_EQ(parser.error_column(), 200);
  // Objects count the same, and the depth is back to 0 after a failure.
  std::string objects;
  for (int i = 0; i < 199; ++i) objects += "{\"a\":";
  objects += "1" + std::string(199, '}');
  EXPECT_NE(parser.Parse(objects), nullptr);
  EXPECT_NE(parser.Parse(deepest), nullptr);
}

// Texts that need an owned copy (escapes, replacements) are built one after another in the same
// place: a long text followed by a shorter one, a key followed by its value, a text cut short by
// an error followed by the next document must each read as themselves alone.
TEST(JsonParserTest, EachOwnedTextStartsEmpty) {
  const std::string long_text = std::string(40, 'x') + "\\n" + std::string(40, 'y');
  const ReadCase kCases[] = {
      {"[\"" + long_text + "\",\"a\\tb\",\"plain\",\"\\u00e9\"]", 0,
       "[\"" + std::string(40, 'x') + "\\n" + std::string(40, 'y') +
           "\",\"a\\tb\",\"plain\",\"\xC3\xA9\"]"},
      {"{\"k\\u0041 long enough to leave the inline buffer\":\"v\\u0042\",\"q\":\"\\u0043\"}", 0,
       "{\"kA long enough to leave the inline buffer\":\"vB\",\"q\":\"C\"}"},
      {"{\"a\\n\":{\"b\\t\":[\"c\\r\",{\"d\\/\":\"e\\\\\"}]},\"f\":\"g\\\"\"}", 0,
       "{\"a\\n\":{\"b\\t\":[\"c\\r\",{\"d/\":\"e\\\\\"}]},\"f\":\"g\\\"\"}"},
      {"[\"\xFF" + std::string(30, 'z') + "\",\"\xFE\"]", kJsonReplaceInvalidCharacters,
       "[\"\xEF\xBF\xBD" + std::string(30, 'z') + "\",\"\xEF\xBF\xBD\"]"},
  };
  JsonParser parser(0);
  JsonParser replacing(kJsonReplaceInvalidCharacters);
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    JsonParser& reader = c.options == 0 ? parser : replacing;
    // A document that fails inside an owned text first leaves that text unfinished.
    EXPECT_EQ(reader.Parse("[\"unfinished\\n text that is cut"), nullptr);
    std::unique_ptr<Value> value = reader.Parse(c.text);
    ASSERT_NE(value, nullptr) << reader.error_code() << " at " << reader.error_column();
    std::string json;
    EXPECT_TRUE(JsonWriter::WriteDefault(*value, &json));
    EXPECT_EQ(json, c.json);
  }
}

TEST(JsonParserTest, ParserIsReusable) {
  JsonParser parser(0);
  EXPECT_EQ(parser.Parse("[1,"), nullptr);
  EXPECT_NE(parser.error_code(), 0);
  std::unique_ptr<Value> value = parser.Parse("{\"k\":[1,2]}");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(parser.error_code(), 0);
  EXPECT_EQ(parser.error_line(), 0);
  const ValueDictionary* dictionary = nullptr;
  ASSERT_TRUE(value->AsDictionary(&dictionary));
  const ValueList* list = nullptr;
  ASSERT_TRUE(dictionary->LookupListForKey("k", &list));
  EXPECT_EQ(list->size(), 2u);
}

}  // namespace
}  // namespace base
