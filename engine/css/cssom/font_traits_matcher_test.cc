/*
 * Checks the face comparison with a table of wanted, first and second traits, and then the
 * synthesis flags, the traits made from a description and the weight preference with single
 * expectations. The table goes through weight, style and stretch in turn, and some pairs appear in
 * both orders to show that the answer follows the faces and not their position.
 */
#include "engine/css/cssom/font_traits_matcher.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Takes classes, not CSS weights: Traits(0, 6) is a normal 700 face, packed as (6 << 2) | (5 << 6)
// = 344. The default stretch keeps stretch distance at zero, so style and weight decide.
constexpr uint32_t Traits(uint32_t style, uint32_t weight, uint32_t stretch = kFontStretchNormal) {
  return MakeFontTraits(style, weight, stretch);
}

TEST(FontTraitsMatcherTest, StretchThenStyleThenWeightDecide) {
  constexpr uint32_t kNormal = kFontStyleNormal;
  constexpr uint32_t kOblique = kFontStyleOblique;
  constexpr uint32_t kItalic = kFontStyleItalic;
  struct Case {
    uint32_t wanted, a, b;
    // False also covers a tie, since the comparison is strict: two faces of class 3 both score 9,
    // and neither is better.
    bool a_better;
  } cases[] = {
      // Weight alone: bold wanted, 6 over 3 and over 8; 400 tries 500 before 300; 500 tries 400.
      {Traits(kNormal, 6), Traits(kNormal, 6), Traits(kNormal, 3), true},
      {Traits(kNormal, 6), Traits(kNormal, 3), Traits(kNormal, 6), false},
      {Traits(kNormal, 6), Traits(kNormal, 7), Traits(kNormal, 5), true},
      {Traits(kNormal, 3), Traits(kNormal, 4), Traits(kNormal, 2), true},
      {Traits(kNormal, 3), Traits(kNormal, 2), Traits(kNormal, 5), true},
      {Traits(kNormal, 4), Traits(kNormal, 3), Traits(kNormal, 5), true},
      {Traits(kNormal, 1), Traits(kNormal, 0), Traits(kNormal, 2), true},
      {Traits(kNormal, 3), Traits(kNormal, 3), Traits(kNormal, 3), false},
      // Style: italic over oblique over normal for italic; oblique over italic for oblique.
      {Traits(kItalic, 3), Traits(kItalic, 0), Traits(kOblique, 3), true},
      {Traits(kItalic, 3), Traits(kOblique, 0), Traits(kNormal, 3), true},
      {Traits(kOblique, 3), Traits(kItalic, 3), Traits(kOblique, 3), false},
      {Traits(kNormal, 3), Traits(kOblique, 3), Traits(kItalic, 3), true},
      // Stretch decides before style and weight.
      {Traits(kNormal, 3, 5), Traits(kItalic, 8, 6), Traits(kNormal, 3, 3), true},
      {Traits(kNormal, 3, 5), Traits(kNormal, 3, 9), Traits(kItalic, 0, 4), false},
      // At equal stretch distance the direction widths are tried in decides, whichever face
      // comes first: narrower up to normal, wider above it.
      {Traits(kNormal, 3, 5), Traits(kItalic, 0, 4), Traits(kNormal, 3, 6), true},
      {Traits(kNormal, 3, 5), Traits(kNormal, 3, 6), Traits(kItalic, 0, 4), false},
      {Traits(kNormal, 3, 3), Traits(kNormal, 3, 2), Traits(kNormal, 3, 4), true},
      {Traits(kNormal, 3, 7), Traits(kNormal, 3, 8), Traits(kNormal, 3, 6), true},
      {Traits(kNormal, 3, 7), Traits(kNormal, 3, 6), Traits(kNormal, 3, 8), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontTraitsMatcher::IsBetterCandidate(c.wanted, c.a, c.b), c.a_better)
        << std::hex << c.wanted << " " << c.a << " " << c.b;
  }
}

TEST(FontTraitsMatcherTest, SynthesisAndDescriptionTraits) {
  // Classes 4 and 5 are the weights 500 and 600, the two sides of the bold threshold.
  EXPECT_EQ(SyntheticStyleFlags(Traits(0, 4), Traits(0, 5)), kSyntheticBoldFlag);
  EXPECT_EQ(SyntheticStyleFlags(Traits(0, 5), Traits(0, 8)), 0u);
  EXPECT_EQ(SyntheticStyleFlags(Traits(0, 3), Traits(2, 3)), kSyntheticItalicFlag);
  EXPECT_EQ(SyntheticStyleFlags(Traits(1, 3), Traits(2, 3)), 0u);
  EXPECT_EQ(FontTraitsOf({{}, 12, 700, true}), Traits(2, 6));
  EXPECT_EQ(FontTraitsOf({{}, 12, 1000, false}), Traits(0, 8));
  // 449 / 100.0 rounds to 4, which is class 3 after subtracting one; 450 would round to class 4.
  EXPECT_EQ(FontTraitsOf({{}, 12, 449, false}), Traits(0, 3));
  EXPECT_EQ(FontTraitsMatcher::WeightPreference(9, 0), 0);
}

}  // namespace
}  // namespace engine
