#include "win/kernel/command_line_to_argv.h"

#include <gtest/gtest.h>

namespace win {
namespace {

using Arguments = std::vector<std::u16string>;

TEST(CommandLineToArgvTest, Rules) {
  struct Case {
    const char16_t* text;
    Arguments expected;
  } cases[] = {
      {u"prog.exe \"a b\" c\\\\\\\"d", {u"prog.exe", u"a b", u"c\\\"d"}},
      {u"", {}},
      {u"\"C:\\Program Files\\x.exe\" y", {u"C:\\Program Files\\x.exe", u"y"}},
      {u"C:\\dir\\x.exe\t\ta  b", {u"C:\\dir\\x.exe", u"a", u"b"}},
      {u"p \"\" x", {u"p", u"", u"x"}},
      {u"p a\\\\b", {u"p", u"a\\\\b"}},
      {u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
      {u"p ab\"c d\"e", {u"p", u"abc de"}},
      {u"p \"unclosed arg", {u"p", u"unclosed arg"}},
      {u"p   ", {u"p"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
    EXPECT_EQ(CommandLineToArgv(c.text), c.expected);
  }
}

}  // namespace
}  // namespace win
