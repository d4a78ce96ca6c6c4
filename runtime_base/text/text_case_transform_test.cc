#include "runtime_base/text/text_case_transform.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime_base {
namespace {

TEST(TextCaseTransformTest, EachTransformMapsCharactersInPlace) {
  struct Case {
    std::u16string text;
    uint32_t transform;
    std::u16string shown;
  };
  const Case kCases[] = {
      {u"dry ice", kTextTransformCapitalize, u"Dry Ice"},
      // Digits and apostrophes keep a word going; other punctuation starts a new one.
      {u"o'neil 3rd-floor", kTextTransformCapitalize, u"O'neil 3rd-Floor"},
      {u"mixed Case", kTextTransformUppercase, u"MIXED CASE"},
      {u"MIXED Case", kTextTransformLowercase, u"mixed case"},
      {u"Left Alone", kTextTransformNone, u"Left Alone"},
      {u"unknown", 7, u"unknown"},
      // The dotless i has an uppercase of one unit; the sharp s's two-letter one is not applied.
      {u"\u0131stra\u00df", kTextTransformUppercase, u"ISTRA\u00df"},
      // A letter outside the basic plane (Deseret) keeps both of its units.
      {u"\U00010428x", kTextTransformUppercase, u"\U00010400X"},
      {u"", kTextTransformUppercase, u""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TransformTextCase(c.text, c.transform), c.shown) << c.transform;
  }
}

}  // namespace
}  // namespace runtime_base
