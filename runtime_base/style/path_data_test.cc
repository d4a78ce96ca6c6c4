#include "runtime_base/style/path_data.h"

#include "gtest/gtest.h"

namespace runtime_base {
namespace {

TEST(PathDataTest, ParsesCommandsAndWritesThemBack) {
  struct Case {
    const char16_t* text;
    const char* expected;  // null: refused
  } cases[] = {
      {u"", ""},
      {u"M 0 0 L 10 10 Z", "M 0 0 L 10 10 Z"},
      {u"m1,2 3,4", "m 1 2 l 3 4"},
      {u"M0 0h10v-5.5e1z", "M 0 0 h 10 v -55 z"},
      {u"M0 0 A 5 5 0 1 0 10 10", "M 0 0 A 5 5 0 1 0 10 10"},
      {u"M0 0 a5 5 0 1110 10", "M 0 0 a 5 5 0 1 1 10 10"},
      {u"M0 0 C1 2 3 4 5 6 S1 2 3 4 Q1 2 3 4 T5 6",
       "M 0 0 C 1 2 3 4 5 6 S 1 2 3 4 Q 1 2 3 4 T 5 6"},
      {u"L 10 10", nullptr},
      {u"M 0", nullptr},
      {u"M 0 0 X 1", nullptr},
      {u"M 0 0 A 5 5 0 2 0 10 10", nullptr},
      {u"M 0 0 Z 1 2", nullptr},
      {u"M 1e999 0", nullptr},
      {u"M 0 0,,1 1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected != nullptr ? c.expected : "(refused)");
    PathData* stream = nullptr;
    bool ok = BuildPathDataFromString(c.text, &stream);
    ASSERT_EQ(ok, c.expected != nullptr);
    if (!ok) {
      EXPECT_EQ(stream, nullptr);
      continue;
    }
    EXPECT_EQ(stream->ToText(), c.expected);
    PathData::Release(stream);
  }
}

TEST(PathDataTest, EqualStreamsShareNothingButCompareEqual) {
  PathData* a = nullptr;
  PathData* b = nullptr;
  ASSERT_TRUE(BuildPathDataFromString(u"M 1 2", &a));
  ASSERT_TRUE(BuildPathDataFromString(u"M1,2", &b));
  EXPECT_TRUE(a->Equals(*b));
  PathData::Retain(a);
  PathData::Release(a);
  PathData::Release(a);
  PathData::Release(b);
}

}  // namespace
}  // namespace runtime_base
