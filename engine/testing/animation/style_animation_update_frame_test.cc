// Style-driven animations on a shown page: what a change of an element's animation lists puts
// into an animation update (animations to start, change, pause or cancel, matched by name and
// by how often the name came before), and what carrying the update out does to the element's
// running animations.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/animation/animation_update.h"
#include "engine/animation/effects/detached_effect.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/style_animation_update.h"
#include "engine/css/rules/style_rule.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

class StyleAnimationUpdateTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><style>"
        "@keyframes a { from { left: 10px } to { left: 110px } }"
        "@keyframes b { to { top: 50px } }"
        "</style><body style='margin: 0'>"
        "<div id=box style='position: absolute; width: 10px; height: 10px'></div>");
  }
  void TearDown() override {
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
    RenderedFrameTest::TearDown();
  }

  Document& document() { return *frame_->document(); }
  Element* Box() { return document().GetElementById(InternedString("box")); }
  ElementAnimationData* Data() { return ElementAnimationData::From(*Box()); }

  // Gives the box the style of `css` (added to its inline style) and runs a frame's lifecycle,
  // which carries the update out.
  void Show(const std::string& css) {
    Run("box.style.cssText = 'position: absolute; width: 10px; height: 10px; " + css + "'");
    view_->RunFullLifecycle();
  }
  // The update a change of the box to `css` computes against its running animations (the box
  // keeps its style).
  // With `animation_only`, the restyle counts as one only the box's animations asked for (marked
  // after the page's change, as an animation's own mark comes).
  std::unique_ptr<AnimationUpdate> Compute(const std::string& css, bool animation_only = false) {
    Run("box.style.cssText = 'position: absolute; width: 10px; height: 10px; " + css + "'");
    if (animation_only && Data() != nullptr) Data()->set_animation_style_change(true);
    ComputedStyle* style =
        DomServices::Current().style->ResolveStyleFor(*Box(), Box()->ParentComputedStyle());
    EXPECT_NE(style, nullptr);
    styles_.push_back(style);
    auto update = std::make_unique<AnimationUpdate>();
    ComputeStyleAnimationChanges(*update, Box(), *Box(), *style, Box()->ParentComputedStyle());
    return update;
  }

  // The running style animations as "name index" words.
  std::string Names() {
    std::string names;
    if (Data() == nullptr) return names;
    for (const StyleAnimationRecord& record : Data()->running_style_animations()) {
      if (!names.empty()) names += ' ';
      names += RefStringToUtf8(record.name.string()) + std::to_string(record.name_index);
    }
    return names;
  }
  std::vector<Animation*> Animations() {
    std::vector<Animation*> animations;
    if (Data() == nullptr) return animations;
    for (const StyleAnimationRecord& record : Data()->running_style_animations()) {
      animations.push_back(record.animation);
    }
    return animations;
  }
  static bool Cancelled(const Animation* animation) {
    return animation->DerivePlayState() == AnimationPlayState::kIdle;
  }

  std::vector<ComputedStyle*> styles_;
};

TEST_F(StyleAnimationUpdateTest, NamesAreMatchedByHowOftenTheyCameBefore) {
  Show("animation: a 1s, b 1s, a 1s");
  ASSERT_EQ(Names(), "a0 b0 a1");
  const std::vector<Animation*> before = Animations();

  struct Case {
    const char* list;
    size_t started;
    std::vector<uint64_t> cancelled;
  };
  const Case cases[] = {
      // The same animations in another order: both named a keep their indexes, b stays.
      {"a 1s, a 1s, b 1s", 0, {}},
      // The second a is gone.
      {"b 1s, a 1s", 0, {2}},
      // A third a is new; so is c, whose rule does not exist: it starts nothing.
      {"a 1s, b 1s, a 1s, a 1s, c 1s", 1, {}},
      {"none", 0, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::unique_ptr<AnimationUpdate> update = Compute(std::string("animation: ") + c.list);
    EXPECT_EQ(update->new_animations().size(), c.started);
    EXPECT_EQ(update->cancelled_animations(), c.cancelled);
    EXPECT_TRUE(update->updated_animations().empty());
    for (uint64_t position : c.cancelled) {
      EXPECT_TRUE(update->suppressed_animations().Contains(before[position]));
    }
  }

  Show("animation: a 1s, a 1s, b 1s");
  EXPECT_EQ(Names(), "a0 b0 a1");
  EXPECT_EQ(Animations(), before);
  Show("animation: b 1s, a 1s");
  EXPECT_EQ(Names(), "a0 b0");
  EXPECT_TRUE(Cancelled(before[2]));
  EXPECT_FALSE(Cancelled(before[0]));
}

TEST_F(StyleAnimationUpdateTest, APlayStateChangeAloneIsOnePauseToggle) {
  Show("animation: a 1s linear");
  Animation* animation = Animations().at(0);
  std::unique_ptr<AnimationUpdate> update = Compute("animation: a 1s linear paused");
  EXPECT_EQ(update->pause_toggles(), std::vector<uint64_t>{0});
  EXPECT_TRUE(update->updated_animations().empty());
  EXPECT_TRUE(update->new_animations().empty());
  EXPECT_TRUE(update->cancelled_animations().empty());

  Show("animation: a 1s linear paused");
  EXPECT_EQ(Animations(), std::vector<Animation*>{animation});
  EXPECT_TRUE(animation->paused());
  Show("animation: a 1s linear running");
  EXPECT_FALSE(animation->paused());
}

TEST_F(StyleAnimationUpdateTest, ADurationChangeContinuesFromTheCurrentTime) {
  Show("animation: a 1s linear");
  Animation* animation = Animations().at(0);
  animation->SetCurrentTime(250);
  std::unique_ptr<AnimationUpdate> update = Compute("animation: a 2s linear");
  ASSERT_EQ(update->updated_animations().size(), 1u);
  const AnimationChange& change = update->updated_animations()[0];
  EXPECT_EQ(change.index, 0u);
  EXPECT_EQ(change.animation, animation);
  ASSERT_NE(change.effect, nullptr);
  EXPECT_NEAR(change.effect->inherited_time(), 0.25, 1e-9);
  EXPECT_EQ(change.timing.iteration_duration, 2);
  // The changed animation's values do not enter the style; the new effect's do.
  EXPECT_TRUE(update->suppressed_animations().Contains(animation));

  Show("animation: a 2s linear");
  EXPECT_EQ(Animations(), std::vector<Animation*>{animation});
  EXPECT_EQ(animation->effect()->timing().iteration_duration, 2);
  EXPECT_EQ(Data()->running_style_animations()[0].timing.iteration_duration, 2);
  EXPECT_NEAR(animation->CurrentTime(), 250, 1e-6);
}

TEST_F(StyleAnimationUpdateTest, AnEditedRuleUpdatesEveryAnimationUsingIt) {
  Show("animation: a 1s, b 1s, a 2s");
  KeyframesRule* rule = Data()->running_style_animations()[0].keyframes_rule;
  ASSERT_NE(rule, nullptr);
  EXPECT_TRUE(Compute("animation: a 1s, b 1s, a 2s")->updated_animations().empty());
  rule->IncrementVersion();
  std::unique_ptr<AnimationUpdate> update = Compute("animation: a 1s, b 1s, a 2s");
  ASSERT_EQ(update->updated_animations().size(), 2u);
  EXPECT_EQ(update->updated_animations()[0].index, 0u);
  EXPECT_EQ(update->updated_animations()[1].index, 2u);
  EXPECT_EQ(update->updated_animations()[1].rule_version, rule->version());

  Show("animation: a 1s, b 1s, a 2s");
  EXPECT_EQ(Data()->running_style_animations()[2].rule_version, rule->version());
  EXPECT_TRUE(Compute("animation: a 1s, b 1s, a 2s")->updated_animations().empty());
}

TEST_F(StyleAnimationUpdateTest, DisplayNoneCancelsEveryAnimation) {
  Show("animation: a 1s, b 1s");
  const std::vector<Animation*> before = Animations();
  std::unique_ptr<AnimationUpdate> update = Compute("animation: a 1s, b 1s; display: none");
  EXPECT_EQ(update->cancelled_animations(), (std::vector<uint64_t>{0, 1}));
  EXPECT_TRUE(update->new_animations().empty());

  Show("animation: a 1s, b 1s; display: none");
  EXPECT_EQ(Names(), "");
  EXPECT_TRUE(Cancelled(before[0]));
  EXPECT_TRUE(Cancelled(before[1]));
}

TEST_F(StyleAnimationUpdateTest, AnAnimationOnlyChangeExaminesNoList) {
  Show("animation: a 1s linear");
  std::unique_ptr<AnimationUpdate> update = Compute("animation: none", /*animation_only=*/true);
  EXPECT_TRUE(update->cancelled_animations().empty());
  EXPECT_TRUE(update->new_animations().empty());
  // The running animation's values still reach the style.
  EXPECT_NE(
      update->animation_interpolations().Find(AnimatedPropertyKey::ForProperty(kPropertyLeft)),
      nullptr);
  Data()->set_animation_style_change(false);
}

TEST_F(StyleAnimationUpdateTest, APageChangeAfterAnAnimationsMarkIsNoLongerAnimationOnly) {
  Show("animation: a 1s linear");
  // The animation's tick marks the box first; the page then changes its lists before the frame.
  Box()->SetNeedsAnimationStyleRecalc();
  ASSERT_TRUE(Data()->animation_style_change());
  std::unique_ptr<AnimationUpdate> update = Compute("animation: b 1s");
  EXPECT_FALSE(Data()->animation_style_change());
  EXPECT_EQ(update->new_animations().size(), 1u);
  EXPECT_EQ(update->cancelled_animations().size(), 1u);
}

TEST_F(StyleAnimationUpdateTest, CancellingTheSecondAndFourthKeepsTheFirstAndThird) {
  Show("animation: a 1s, b 1s, a 2s, b 2s");
  ASSERT_EQ(Names(), "a0 b0 a1 b1");
  const std::vector<Animation*> before = Animations();
  EXPECT_EQ(Compute("animation: a 1s, a 2s")->cancelled_animations(),
            (std::vector<uint64_t>{1, 3}));
  Show("animation: a 1s, a 2s");
  EXPECT_EQ(Names(), "a0 a1");
  EXPECT_EQ(Animations(), (std::vector<Animation*>{before[0], before[2]}));
  EXPECT_TRUE(Cancelled(before[1]));
  EXPECT_TRUE(Cancelled(before[3]));
  EXPECT_TRUE(Data()->pending_update().IsEmpty());
}

TEST_F(StyleAnimationUpdateTest, APausedNewAnimationIsMadePlayedPausedAndSampledInOneCommit) {
  Show("animation: a 1s linear paused");
  ASSERT_EQ(Animations().size(), 1u);
  Animation* animation = Animations()[0];
  EXPECT_TRUE(animation->paused());
  EXPECT_EQ(RefStringToUtf8(animation->id()), "a");
  EXPECT_FALSE(Data()->samples().empty());
  EXPECT_EQ(Run("getComputedStyle(box).left"), "10px");
  EXPECT_TRUE(Data()->pending_update().IsEmpty());
  // The update applied last stays as the previous animation values.
  EXPECT_NE(Data()->previous_animation_interpolations().Find(
                AnimatedPropertyKey::ForProperty(kPropertyLeft)),
            nullptr);
}

TEST_F(StyleAnimationUpdateTest, LeavingTheTreeStopsEverything) {
  Show("animation: a 1s, b 1s");
  const std::vector<Animation*> before = Animations();
  ElementAnimationData* data = Data();
  Run("box.remove()");
  EXPECT_TRUE(data->running_style_animations().empty());
  EXPECT_EQ(data->running_transitions().size(), 0u);
  EXPECT_TRUE(data->pending_update().IsEmpty());
  for (Animation* animation : before) EXPECT_TRUE(Cancelled(animation));
}

}  // namespace
}  // namespace engine
