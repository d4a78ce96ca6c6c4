#include "app/api/binding/script_value_conversion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

using ScriptValueConversionTest = ScriptEngineTest;

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST_F(ScriptValueConversionTest, WideStringListsAreAllOrNothing) {
  struct Case {
    const char* source;
    bool converts;
    std::vector<std::u16string> list;
  };
  const std::vector<std::u16string> kBefore = {u"previous"};
  const Case kCases[] = {
      {"[]", true, {}},
      {"['a', 'b\\u00e9', '']", true, {u"a", u"b\u00e9", u""}},
      {"['a', 2]", false, kBefore},
      {"['a', new String('b')]", false, kBefore},
      {"[, 'hole']", false, kBefore},
      {"'not an array'", false, kBefore},
      {"({length: 1, 0: 'a'})", false, kBefore},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    v8::Local<v8::Value> value = Run(std::string("(") + c.source + ")");
    ASSERT_FALSE(value.IsEmpty()) << LastErrorMessage();
    std::vector<std::u16string> list = kBefore;
    EXPECT_EQ(ScriptArrayToWideStringList(isolate(), value, &list), c.converts);
    EXPECT_EQ(list, c.list);
  }
}

TEST_F(ScriptValueConversionTest, StringsBecomeTheirUtf8BytesWhateverTheirRepresentation) {
  struct Case {
    const char* source;
    std::string utf8;
  };
  const Case kCases[] = {
      {"'plain'", "plain"},
      {"''", ""},
      {"'caf\\u00e9 \\u0080\\u00ff'", "caf\xc3\xa9 \xc2\x80\xc3\xbf"},  // Latin-1 text
      {"'a\\u20ac\\u00e9'", "a\xe2\x82\xac\xc3\xa9"},                   // two-byte text
      {"'\\ud83d\\ude00'", "\xf0\x9f\x98\x80"},
      {"'x\\ud800y'", "x\xef\xbf\xbdy"},  // an unpaired surrogate
      {"'n\\u0000l'", std::string("n\0l", 3)},
      {"'ab'.repeat(40) + '\\u00e9'", Repeated("ab", 40) + "\xc3\xa9"},  // a joined string
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    v8::Local<v8::Value> value = Run(c.source);
    ASSERT_FALSE(value.IsEmpty()) << LastErrorMessage();
    std::string text = "a previous content that is longer than every case";
    ASSERT_TRUE(ScriptValueToUtf8String(value, &text));
    EXPECT_EQ(text, c.utf8);
  }
}

}  // namespace
}  // namespace app
