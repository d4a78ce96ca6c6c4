// Lengths that appliers store for a zoomed element: every absolute length is zoomed exactly once,
// whether it comes alone, inside a calculation, in a shadow, a filter, a transform or an indent;
// font-relative lengths come zoomed with the font and are not zoomed again; page sizes are not
// zoomed at all.

#include <string>
#include <vector>

#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::Length;

class ZoomedLengthsTest : public testing::Test {
 protected:
  ~ZoomedLengthsTest() override {
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }
  const ComputedStyle& Resolve(const std::string& text) {
    MutablePropertySet* set = MutablePropertySet::Create(0);
    set->ParseDeclarationList(StyleText(text), nullptr);
    MatchedDeclarationList list;
    list.SetAuthorStartIndex();
    list.Append(set, kLinkMatchAll, kAllowedAllProperties);
    list.AddOriginBoundary();
    ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, nullptr, {});
    styles_.push_back(style);
    return *style;
  }

  StyleResolutionEngine engine_{nullptr};
  std::vector<ComputedStyle*> styles_;
};

// Pixels of a fixed length, or -1 for any other kind.
float Pixels(const Length& length) { return length.IsFixed() ? length.Value() : -1; }

TEST_F(ZoomedLengthsTest, AbsoluteLengthsAreZoomedOnce) {
  struct Case {
    const char* declarations;
    float (*read)(const ComputedStyle&);
    float expected;
  } cases[] = {
      {"zoom: 2; width: 10px", [](const ComputedStyle& s) { return Pixels(s.size().width); }, 20},
      {"zoom: 2; width: 1in", [](const ComputedStyle& s) { return Pixels(s.size().width); }, 192},
      // Font-relative lengths come from the zoomed font size (16px at zoom 2 is 32px).
      {"zoom: 2; width: 1em", [](const ComputedStyle& s) { return Pixels(s.size().width); }, 32},
      {"zoom: 2; margin-left: calc(5px + 5px)",
       [](const ComputedStyle& s) { return Pixels(s.box().margins[runtime_base::kLeftSide]); }, 20},
      {"zoom: 2; text-indent: 6px",
       [](const ComputedStyle& s) { return Pixels(s.inherited_extra().text_indent); }, 12},
      {"zoom: 2; text-shadow: 3px 4px 5px",
       [](const ComputedStyle& s) { return s.inherited_extra().text_shadows->shadows[0].y; }, 8},
      {"zoom: 2; box-shadow: 1px 1px 5px 6px",
       [](const ComputedStyle& s) { return s.extra().box_shadows->shadows[0].spread; }, 12},
      {"zoom: 2; filter: blur(3px)",
       [](const ComputedStyle& s) {
         return static_cast<float>(s.extra().filter->operations[0].amount);
       },
       6},
      {"zoom: 2; transform: translate(calc(10px + 5px), 2px)",
       [](const ComputedStyle& s) { return Pixels(s.extra().transform->operations[0].x); }, 30},
      {"zoom: 2; transform: translateZ(4px)",
       [](const ComputedStyle& s) {
         return static_cast<float>(s.extra().transform->operations[0].numbers[0]);
       },
       8},
      {"zoom: 2; transform: perspective(50px)",
       [](const ComputedStyle& s) {
         return static_cast<float>(s.extra().transform->operations[0].numbers[0]);
       },
       100},
      // A page box is measured on paper: zoom does not enlarge it.
      {"zoom: 2; size: 100px", [](const ComputedStyle& s) { return s.extra().page_width; }, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(Resolve(c.declarations)), c.expected) << c.declarations;
  }
}

// ex and ch read the primary face, which is chosen at the zoomed font size: alone they are zoomed
// already, and inside a calculation (which sums unzoomed lengths and zooms the sum) they must not
// be zoomed a second time.
TEST_F(ZoomedLengthsTest, FaceMetricLengthsAreZoomedOnceInsideACalculation) {
  runtime_base::PrimaryFontMetricsProvider previous = runtime_base::SetPrimaryFontMetricsProvider(
      [](const runtime_base::FontSelectionSpec& spec, runtime_base::PrimaryFaceMetrics* metrics) {
        metrics->has_x_height = true;
        metrics->x_height = spec.computed_size / 4;
        metrics->zero_width = spec.computed_size / 2;
        return true;
      });
  struct Case {
    const char* declarations;
    float width;
  } cases[] = {
      // 16px at zoom 2 is a 32px face: an 8px x-height and a 16px zero.
      {"zoom: 2; width: 2ex", 16},
      {"zoom: 2; width: calc(2ex)", 16},
      {"zoom: 2; width: calc(2ex + 1px)", 18},
      {"zoom: 2; width: calc(1ch + 1ex)", 24},
      {"zoom: 2; width: calc(3 * 1ch - 2px)", 44},
      {"zoom: 0.5; width: calc(2ex + 4px)", 6},
      {"width: calc(2ex + 1ch)", 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pixels(Resolve(c.declarations).size().width), c.width) << c.declarations;
  }
  runtime_base::SetPrimaryFontMetricsProvider(previous);
}

}  // namespace
}  // namespace engine
