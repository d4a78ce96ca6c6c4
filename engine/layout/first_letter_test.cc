#include "engine/layout/first_letter.h"

#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FirstLetterTest, LengthTakesLeadingSpacesAndPunctuationAroundOneLetter) {
  struct Case {
    std::u16string text;
    uint32_t length;
  } cases[] = {
      {u"Hello", 1},
      {u"  Hello", 3},
      {u"\"Hello", 2},
      {u"\"H\"ello", 3},
      {u"...", 0},         // no letter before the end
      {u"( x", 0},         // a space after the punctuation
      {u"", 0},
      {u"\u00A0Hi", 2},    // a no-break space is a space
      {u"-x", 1},          // a dash is no punctuation here: it is the letter
      {u"\u00ABA\u00BB!", 4},  // quotation marks on both sides, then more punctuation
      {u"\u2003A", 2},     // a space of the white-space bidi class
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.text.begin(), test.text.end()));
    EXPECT_EQ(FirstLetterLength(test.text), test.length);
  }
}

}  // namespace
}  // namespace engine
