// The base style an element's animation record keeps on a shown page: the style before the
// animated values applied, which a restyle caused only by the element's animations starts from
// (collecting no rule and cascading nothing), and which goes once anything else restyles the
// element or its parent's style changes.

#include <string>

#include <gtest/gtest.h>

#include "engine/animation/element_animation_data.h"
#include "engine/css/computed/computed_style_values.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_statistics.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

class AnimationBaseStyleTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    // Paused half way: `left` shows 60px while the rules give `auto`.
    ShowPage(
        "<!doctype html><style>"
        "@keyframes a { from { left: 10px } to { left: 110px } }"
        "#box { position: absolute; width: 10px; height: 10px;"
        "       animation: a 1s linear -0.5s paused }"
        "#other::before { content: 'x'; position: absolute;"
        "               animation: a 1s linear -0.25s paused }"
        "</style><body style='margin: 0; color: rgb(1, 2, 3)'>"
        "<div id=box></div><div id=other></div>");
  }

  Document& document() { return *frame_->document(); }
  Element* Box() { return document().GetElementById(InternedString("box")); }
  ElementAnimationData* Data() { return ElementAnimationData::From(*Box()); }
  // The ::before node of the other element (kind 3 in the node tree's numbering).
  Element* Before() {
    return document().GetElementById(InternedString("other"))->PseudoElementNodeOf(3);
  }
  uint32_t Statistic(StyleStatistics::Counter counter) {
    return document().style_engine()->resolution_engine()->statistics().Get(counter);
  }
  // A restyle that only the box's animations ask for, carried out.
  void AnimationOnlyFrame() {
    Box()->SetNeedsAnimationStyleRecalc();
    view_->RunFullLifecycle();
  }
  static std::string ValueText(const ComputedStyle* style, int32_t property) {
    const StyleValue* value = style != nullptr ? StyleValueForProperty(property, *style) : nullptr;
    return value != nullptr ? RefStringToUtf8(value->ToText()) : "(none)";
  }
};

TEST_F(AnimationBaseStyleTest, TheKeptBaseHoldsTheCascadedValueNotTheAnimatedOne) {
  ASSERT_EQ(Run("getComputedStyle(box).left"), "60px");
  ASSERT_NE(Data(), nullptr);
  // A full restyle keeps no base.
  EXPECT_EQ(Data()->base_style(), nullptr);
  AnimationOnlyFrame();
  ASSERT_NE(Data()->base_style(), nullptr);
  EXPECT_EQ(ValueText(Data()->base_style(), kPropertyLeft), "auto");
  EXPECT_EQ(Run("getComputedStyle(box).left"), "60px");
}

TEST_F(AnimationBaseStyleTest, ASecondAnimationOnlyRestyleStartsFromTheBaseAndCascadesNothing) {
  AnimationOnlyFrame();
  ASSERT_NE(Data()->base_style(), nullptr);
  const uint32_t used = Statistic(StyleStatistics::kBaseStylesUsed);
  const uint32_t applied = Statistic(StyleStatistics::kMatchedPropertyApplied);
  const uint32_t hits = Statistic(StyleStatistics::kMatchedPropertyCacheHits);
  AnimationOnlyFrame();
  EXPECT_EQ(Statistic(StyleStatistics::kBaseStylesUsed), used + 1);
  EXPECT_EQ(Statistic(StyleStatistics::kMatchedPropertyApplied), applied);
  EXPECT_EQ(Statistic(StyleStatistics::kMatchedPropertyCacheHits), hits);
  // The animated value still reaches the style, and the base keeps the cascaded one.
  EXPECT_EQ(Run("getComputedStyle(box).left"), "60px");
  EXPECT_EQ(ValueText(Data()->base_style(), kPropertyLeft), "auto");
}

TEST_F(AnimationBaseStyleTest, APageChangeDropsTheBaseAndCascadesAgain) {
  AnimationOnlyFrame();
  ASSERT_NE(Data()->base_style(), nullptr);
  Run("box.style.top = '7px'");
  view_->RunFullLifecycle();
  EXPECT_EQ(Data()->base_style(), nullptr);
  EXPECT_EQ(Run("getComputedStyle(box).top"), "7px");
  EXPECT_EQ(Run("getComputedStyle(box).left"), "60px");
}

TEST_F(AnimationBaseStyleTest, AParentRestyledInTheSameFrameIsInheritedFrom) {
  AnimationOnlyFrame();
  ASSERT_NE(Data()->base_style(), nullptr);
  // The box's animations and its parent's colour change in one frame: the kept base was made
  // under the parent's old style and must not hide the new colour.
  Run("document.body.style.color = 'rgb(4, 5, 6)'");
  Box()->SetNeedsAnimationStyleRecalc();
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("getComputedStyle(box).color"), "rgb(4, 5, 6)");
  EXPECT_EQ(Run("getComputedStyle(box).left"), "60px");
}

TEST_F(AnimationBaseStyleTest, APseudoElementNodeKeepsAndUsesItsOwnBase) {
  ASSERT_NE(Before(), nullptr);
  ElementAnimationData* data = ElementAnimationData::From(*Before());
  ASSERT_NE(data, nullptr);
  auto animation_only_frame = [&] {
    Before()->SetNeedsAnimationStyleRecalc();
    view_->RunFullLifecycle();
  };
  animation_only_frame();
  ASSERT_NE(data->base_style(), nullptr);
  EXPECT_EQ(ValueText(data->base_style(), kPropertyLeft), "auto");
  const uint32_t used = Statistic(StyleStatistics::kBaseStylesUsed);
  animation_only_frame();
  EXPECT_EQ(Statistic(StyleStatistics::kBaseStylesUsed), used + 1);
  // A quarter of the way: 10px + 25px.
  ASSERT_NE(Before()->CurrentComputedStyle(), nullptr);
  EXPECT_EQ(ValueText(Before()->CurrentComputedStyle(), kPropertyLeft), "35px");
  EXPECT_EQ(ValueText(Before()->CurrentComputedStyle(), kPropertyContent), "\"x\"");
}

}  // namespace
}  // namespace engine
