#include "app/api/binding/script_value_conversion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

using ScriptValueConversionTest = ScriptEngineTest;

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

}  // namespace
}  // namespace app
