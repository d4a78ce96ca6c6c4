// The animation and transition list longhands write the style's computed lists, read back by
// the computed values: units become seconds, lists keep their length, keywords and timing
// functions round-trip, inherit copies the parent's lists and initial restores the defaults.

#include <string>
#include <vector>

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/values/property_set.h"
#include "gtest/gtest.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

// Sends declaration text through the parser, the match list and the resolution engine, then
// compares the text computed from the resulting style. Conversion, storage and reading back are
// thus tested together, and a failure may lie in any of these steps. The fixture keeps the
// resolved styles until the test ends, so a parent stays valid while its children are resolved and
// read.
const PropertySet* Declarations(const std::string& text) {
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(StyleText(text), nullptr);
  return set;
}

class AnimationListAppliersTest : public testing::Test {
 protected:
  ~AnimationListAppliersTest() override {
    // The destructor body runs before the members are destroyed, so the styles are released while
    // the engine still exists.
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }
  // Resolves `text` as the author declarations of a style without an element. The start index is
  // set before the declarations are appended and the origin boundary is added after them, so that
  // they lie between the two.
  ComputedStyle* Resolve(const std::string& text, ComputedStyle* parent = nullptr) {
    MatchedDeclarationList list;
    list.SetAuthorStartIndex();
    list.Append(Declarations(text), kLinkMatchAll, kAllowedAllProperties);
    list.AddOriginBoundary();
    ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, parent, {});
    // The fixture takes over the release, so tests must not release a style that they get from
    // here.
    styles_.push_back(style);
    return style;
  }
  static std::string Text(int32_t property, const ComputedStyle& style) {
    return StyleTextUtf8(ComputedTextForProperty(property, style));
  }

  StyleResolutionEngine engine_{nullptr};
  std::vector<ComputedStyle*> styles_;
};

TEST_F(AnimationListAppliersTest, DeclaredListsReadBackFromTheComputedStyle) {
  // `property` is the longhand read back and need not be the one declared. Some rows declare a
  // shorthand, and others read a list nobody declared, such as 0s for the duration when only a
  // name is given.
  struct Case {
    const char* declarations;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"animation-name: spin, slide", kPropertyAnimationName, "spin, slide"},
      {"animation-name: spin", kPropertyAnimationDuration, "0s"},
      {"animation-duration: 2s, 250ms", kPropertyAnimationDuration, "2s, 0.25s"},
      {"animation-iteration-count: infinite, 2.5", kPropertyAnimationIterationCount,
       "infinite, 2.5"},
      {"animation-direction: alternate-reverse", kPropertyAnimationDirection, "alternate-reverse"},
      {"animation-fill-mode: both, none", kPropertyAnimationFillMode, "both, none"},
      {"animation-play-state: paused", kPropertyAnimationPlayState, "paused"},
      {"animation-timing-function: linear, steps(3, start), cubic-bezier(0.1, 0.2, 0.3, 0.4)",
       kPropertyAnimationTimingFunction,
       "linear, steps(3, start), cubic-bezier(0.1, 0.2, 0.3, 0.4)"},
      {"animation: 3s ease-in 1s 2 reverse both paused fade", kPropertyAnimationName, "fade"},
      {"animation: 3s ease-in 1s 2 reverse both paused fade", kPropertyAnimationDelay, "1s"},
      {"transition-duration: 0.5s, 250ms", kPropertyTransitionDuration, "0.5s, 0.25s"},
      {"transition-property: opacity, left", kPropertyTransitionProperty, "opacity, left"},
      {"transition: width 100ms linear", kPropertyTransitionTimingFunction, "linear"},
      {"transition-delay: 1s", kPropertyTransitionProperty, "all"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.expected) << c.declarations;
  }
  // A style without declarations holds no record and reads the defaults.
  ComputedStyle* plain = Resolve("color: red");
  // Checks the absence of the record itself, since the text would read "none" with a default
  // record as well.
  EXPECT_FALSE(plain->extra().animations);
  EXPECT_EQ(Text(kPropertyAnimationName, *plain), "none");
}

// The child inherits from two records and also declares a duration of its own, which shows that
// copying one list leaves the others in the same record alone.
TEST_F(AnimationListAppliersTest, InheritAndInitial) {
  ComputedStyle* parent = Resolve("animation-name: outer; transition-duration: 4s");
  ComputedStyle* child = Resolve(
      "animation-name: inherit; transition-duration: inherit; animation-duration: 1s", parent);
  EXPECT_EQ(Text(kPropertyAnimationName, *child), "outer");
  EXPECT_EQ(Text(kPropertyTransitionDuration, *child), "4s");
  EXPECT_EQ(Text(kPropertyAnimationDuration, *child), "1s");
  // Lists do not inherit on their own.
  ComputedStyle* other = Resolve("color: red", parent);
  EXPECT_EQ(Text(kPropertyAnimationName, *other), "none");
  // The parent's name is "outer", so reading "none" shows that initial neither keeps the earlier
  // "spin" nor takes the parent's list.
  ComputedStyle* reset = Resolve("animation-name: spin; animation-name: initial", parent);
  EXPECT_EQ(Text(kPropertyAnimationName, *reset), "none");
}

// Two styles that differ only in their easing are different styles.
TEST_F(AnimationListAppliersTest, AnEasingChangeAloneIsAChange) {
  ComputedStyle* ease = Resolve("animation-name: spin; animation-timing-function: ease");
  ComputedStyle* linear = Resolve("animation-name: spin; animation-timing-function: linear");
  ComputedStyle* same = Resolve("animation-name: spin; animation-timing-function: ease");
  // The names are equal, so the inequality can come only from the timing functions. A comparison
  // of the animation records that skipped them would make this fail.
  EXPECT_FALSE(ease->extra_ref() == linear->extra_ref());
  // The counterpart check: equal declarations resolved by separate calls must still compare equal.
  EXPECT_TRUE(ease->extra_ref() == same->extra_ref());
}

}  // namespace
}  // namespace engine
