// Refreshing keyframe snapshots on a shown page: which animations a style change lists for a
// restart on the compositor (a zoom or viewport change for transform animations, a changed
// underlying value for keyframes without a value), and the first snapshots of models that never
// took any.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/animation/animation_update.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/keyframe.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/animation/keyframe_snapshot_refresh.h"
#include "engine/animation/style_animation_update.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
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

class KeyframeSnapshotRefreshTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    std::string html = "<!doctype html><body style='margin: 0'>";
    for (int i = 0; i < 8; ++i) {
      html += "<div id=e" + std::to_string(i) + " style='width: 10px; height: 10px'></div>";
    }
    ShowPage(html);
  }
  void TearDown() override {
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
    RenderedFrameTest::TearDown();
  }

  Document& document() { return *frame_->document(); }
  Element* At(int i) {
    return document().GetElementById(InternedString(("e" + std::to_string(i)).c_str()));
  }

  // A model of `id` with a keyframe for each text of `values` (offsets spread evenly from 0 to 1;
  // one text alone stands at 1, so the model gets a keyframe without a value at 0).
  static KeyframeModel* Model(int32_t id, const std::vector<const char*>& values) {
    KeyframeVector keyframes;
    for (size_t i = 0; i < values.size(); ++i) {
      auto keyframe = base::MakeRefCounted<StyleKeyframe>();
      keyframe->set_offset(values.size() == 1 ? 1.0 : double(i) / double(values.size() - 1));
      RefString text;
      MakeRefStringFromUtf8(&text, values[i], std::char_traits<char>::length(values[i]));
      (void)keyframe->SetStyleValueText(id, text, StyleParserContext::Default());
      keyframes.push_back(std::move(keyframe));
    }
    return KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
  }
  // A running 10 s animation of `model` on `element`.
  Animation* Start(Element* element, KeyframeModel* model) {
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    timing.iteration_duration = 10;
    auto* effect = KeyframeEffect::Create(element, model, timing, 0, nullptr);
    Animation* animation = Animation::CreateOnTimeline(effect, DocumentTimeline::Of(document()));
    BindingErrorState errors;
    animation->Play(&errors);
    animation->SetCurrentTime(1000);
    return animation;
  }
  // The style `css` (the inline style) gives `element`, not stored: its box keeps the old one.
  const ComputedStyle& Resolve(int i, const std::string& css) {
    Element* element = At(i);
    Run("document.getElementById('e" + std::to_string(i) + "').style.cssText = '" + css + "'");
    // Without the transition parts the resolution takes no snapshots itself.
    const StyleTransitionParts parts = CurrentStyleTransitionParts();
    SetStyleTransitionParts({});
    ComputedStyle* style =
        DomServices::Current().style->ResolveStyleFor(*element, element->ParentComputedStyle());
    SetStyleTransitionParts(parts);
    EXPECT_NE(style, nullptr);
    styles_.push_back(style);
    return *style;
  }
  // The animations of `element` CollectKeyframeRefreshes lists for its change to `css`.
  // With `animation_only`, the restyle counts as one only the element's animations asked for
  // (marked after the page's change, as an animation's own mark comes).
  std::vector<Animation*> Refreshes(int i, const std::string& css, bool viewport_changed = false,
                                    bool animation_only = false) {
    Element* element = At(i);
    const ComputedStyle& style = Resolve(i, css);
    ElementAnimationData* data = ElementAnimationData::From(*element);
    if (animation_only && data != nullptr) data->set_animation_style_change(true);
    AnimationUpdate update;
    CollectKeyframeRefreshes(update, element, *element, style, element->ParentComputedStyle(),
                             viewport_changed);
    if (animation_only && data != nullptr) data->set_animation_style_change(false);
    return update.keyframe_refreshes();
  }

  std::vector<ComputedStyle*> styles_;
};

TEST_F(KeyframeSnapshotRefreshTest, StyleChangesListTheAnimationsWhoseSnapshotsWentStale) {
  struct Case {
    const char* what;
    int32_t property;
    std::vector<const char*> keyframes;
    const char* change;
    bool viewport_changed;
    bool refreshed;
  } cases[] = {
      {"a zoom change re-snapshots a transform animation",
       kPropertyTransform,
       {"translateX(10px)", "translateX(20px)"},
       "zoom: 2",
       false,
       true},
      {"a zoom change leaves an opacity animation alone",
       kPropertyOpacity,
       {"0", "1"},
       "zoom: 2",
       false,
       false},
      {"a viewport change re-snapshots a transform animation",
       kPropertyTransform,
       {"translateX(10px)", "translateX(20px)"},
       "",
       true,
       true},
      {"a changed underlying value re-snapshots a keyframe without a value",
       kPropertyOpacity,
       {"1"},
       "opacity: 0.5",
       false,
       true},
      {"keyframes with values ignore the underlying value",
       kPropertyOpacity,
       {"0", "1"},
       "opacity: 0.5",
       false,
       false},
      {"an unrelated change re-snapshots nothing",
       kPropertyOpacity,
       {"1"},
       "width: 20px",
       false,
       false},
  };
  std::vector<Animation*> animations;
  for (size_t i = 0; i < std::size(cases); ++i) {
    animations.push_back(Start(At(int(i)), Model(cases[i].property, cases[i].keyframes)));
  }
  // The boxes' styles record the running animations.
  view_->RunFullLifecycle();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    std::vector<Animation*> listed = Refreshes(int(i), c.change, c.viewport_changed);
    EXPECT_EQ(listed,
              c.refreshed ? std::vector<Animation*>{animations[i]} : std::vector<Animation*>{});
  }
}

TEST_F(KeyframeSnapshotRefreshTest, NothingDuringAnAnimationOnlyChangeOrWithoutABox) {
  Element* element = At(0);
  Start(element, Model(kPropertyTransform, {"translateX(10px)", "translateX(20px)"}));
  Element* boxless = At(1);
  Start(boxless, Model(kPropertyTransform, {"translateX(10px)", "translateX(20px)"}));
  Run("document.getElementById('e1').style.display = 'none'");
  view_->RunFullLifecycle();
  ElementAnimationData* data = ElementAnimationData::From(*element);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(Refreshes(0, "zoom: 2", true, /*animation_only=*/true).empty());
  EXPECT_EQ(Refreshes(0, "zoom: 2", true).size(), 1u);
  EXPECT_TRUE(Refreshes(1, "display: none; zoom: 2", true).empty());
}

TEST_F(KeyframeSnapshotRefreshTest, ModelsTakeTheirFirstSnapshotsOnce) {
  Element* element = At(0);
  KeyframeModel* model = Model(kPropertyOpacity, {"0.25", "1"});
  Start(element, model);
  EXPECT_TRUE(model->needs_compositor_snapshot());
  const ComputedStyle& style = Resolve(0, "opacity: 0.5");
  AnimationUpdate update;
  RefreshAllKeyframeSnapshots(*element, update, style, element->ParentComputedStyle());
  EXPECT_FALSE(model->needs_compositor_snapshot());
  const PropertyKeyframeVector* group =
      model->GroupFor(AnimatedPropertyKey::ForProperty(kPropertyOpacity));
  ASSERT_NE(group, nullptr);
  for (const auto& keyframe : *group) {
    SnapshotRef snapshot = keyframe->CompositorSnapshot();
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(snapshot->Kind(), kSnapshotNumber);
  }
  EXPECT_DOUBLE_EQ(
      static_cast<const SnapshotNumber&>(*group->front()->CompositorSnapshot()).value(), 0.25);
  // Only the models of style keyframes take snapshots from styles.
  EXPECT_EQ(KeyframeModelOfAnimation(nullptr), nullptr);
}

TEST_F(KeyframeSnapshotRefreshTest, AViewportResizeReSnapshotsThroughTheResolver) {
  struct Case {
    const char* what;
    bool resize;
    // A recalculation restyles the element between the resize and the resolution.
    bool restyled_since;
    bool refreshed;
  } cases[] = {
      {"a resize since the last recalculation", true, false, true},
      {"no resize", false, false, false},
      {"a resize an earlier recalculation restyled the element after", true, true, false},
  };
  std::vector<Animation*> animations;
  for (size_t i = 0; i < std::size(cases); ++i) {
    animations.push_back(
        Start(At(int(i)), Model(kPropertyTransform, {"translateX(10px)", "translateX(20px)"})));
  }
  view_->RunFullLifecycle();
  int width = 800;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    Element* element = At(int(i));
    const std::string id = "document.getElementById('e" + std::to_string(i) + "')";
    view_->RunFullLifecycle();
    if (c.resize) view_->Resize(ViewSize{width += 50, 600});
    if (c.restyled_since) {
      Run(id + ".style.width = '11px'");
      view_->RunFullLifecycle();
    }
    // The element's style resolved as the recalculation resolves it, with every part of the
    // animation update in place.
    Run(id + ".style.height = '12px'");
    ComputedStyle* style =
        DomServices::Current().style->ResolveStyleFor(*element, element->ParentComputedStyle());
    ASSERT_NE(style, nullptr);
    styles_.push_back(style);
    ElementAnimationData* data = ElementAnimationData::From(*element);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->pending_update().keyframe_refreshes(),
              c.refreshed ? std::vector<Animation*>{animations[i]} : std::vector<Animation*>{});
  }
}

}  // namespace
}  // namespace engine
