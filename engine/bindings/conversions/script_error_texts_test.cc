/*
 * Compares the built messages with whole sentences written out, so a change to a shared piece of
 * text or to number formatting shows up here. The bounds test runs a table through one builder,
 * and the second test takes one example of each of the other forms it covers.
 */
#include "engine/bindings/conversions/script_error_texts.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

// Each pair of bound kinds reads as its own words, and numbers read as script writes them.
TEST(ScriptErrorTextsTest, OutOfBoundsNamesTheBoundsAfterWhetherTheyAreIncluded) {
  // The bounds stay 0 and 1 while the value and kinds vary. The first four rows cover the four
  // pairs of kinds, and the values add a fraction, a negative fraction, zero, NaN and an infinity.
  struct Case {
    double value;
    int32_t lower_kind;
    int32_t upper_kind;
    const char* expected;
  } cases[] = {
      {1.5, kBoundIncluded, kBoundIncluded,
       "The level 1.5 is out of bounds: it must be from 0 to 1."},
      {-0.25, kBoundIncluded, kBoundExcluded,
       "The level -0.25 is out of bounds: it must be at least 0 and less than 1."},
      {0, kBoundExcluded, kBoundIncluded,
       "The level 0 is out of bounds: it must be more than 0 and at most 1."},
      {std::numeric_limits<double>::quiet_NaN(), kBoundExcluded, kBoundExcluded,
       "The level NaN is out of bounds: it must be more than 0 and less than 1."},
      {-std::numeric_limits<double>::infinity(), kBoundIncluded, kBoundIncluded,
       "The level -Infinity is out of bounds: it must be from 0 to 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(OutOfBoundsMessage("level", c.value, 0, c.lower_kind, 1, c.upper_kind), c.expected);
  }
  // A lower bound under one checks that bounds, like values, keep the zero before the point.
  EXPECT_EQ(OutOfBoundsMessage("rate", 0.5, 0.0625, kBoundIncluded, 16, kBoundIncluded),
            "The rate 0.5 is out of bounds: it must be from 0.0625 to 16.");
}

TEST(ScriptErrorTextsTest, MemberAndLimitTextsNameWhatWasGivenAndWhatIsAllowed) {
  EXPECT_EQ(DictionaryMemberMessage("FocusEventInit", "relatedTarget", kMemberMustBeGiven),
            "FocusEventInit.relatedTarget must be given.");
  EXPECT_EQ(DictionaryMemberTypeMessage("InputEventInit", "targetRanges", kMemberItemsOfTypePrefix,
                                        "StaticRange"),
            "InputEventInit.targetRanges must hold only objects of type 'StaticRange'.");
  EXPECT_EQ(NegativeValueMessage("maxLength", -3),
            "The maxLength -3 is negative: it must be 0 or more.");
  EXPECT_EQ(CrossedLimitMessage("minLength", 6, /*below=*/false, "maxLength", 5),
            "The minLength 6 is above the maxLength 5.");
  // rfind with position 0 can match only at the start, so this fixes the opening words and leaves
  // the list of known policies free to change.
  EXPECT_EQ(ReferrerPolicyRefusedMessage("sometimes")
                .rfind("The referrer policy 'sometimes' is not "
                       "known, so the document keeps",
                       0),
            0u);
}

}  // namespace
}  // namespace engine
