#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::StyleColor;

// A document attached to a recording frame, whose root and body keep styles of the test's.
class RootStyleTest : public testing::Test {
 protected:
  RootStyleTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_, .layout = &layout_, .frame = &frames_}) {}

  void SetUp() override {
    document_ = frames_.NewFrame("a")->document;
    document_->Initialize();
    BindingErrorState errors;
    root_ = Make("html");
    document_->AppendChild(root_, &errors);
    body_ = Make("body");
    root_->AppendChild(body_, &errors);
    root_style_ = Keep(root_);
    body_style_ = Keep(body_);
    layout_.SetLayoutViewStyle(nullptr, runtime_base::ComputedStyle::Create());
    runtime_base::ComputedStyle::Release(layout_.view_style);
    layout_.view_style_sets = 0;
  }
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }

  Element* Make(const char* tag) {
    return document_->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
  }
  // A new style kept by `element` (the element holds the reference).
  ComputedStyle* Keep(Element* element) {
    ComputedStyle* style = runtime_base::ComputedStyle::Create();
    element->StoreNonAttachedStyle(style);
    return style;
  }
  ComputedStyle* View() { return layout_.view_style; }

  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
  Document* document_ = nullptr;
  Element* root_ = nullptr;
  Element* body_ = nullptr;
  ComputedStyle* root_style_ = nullptr;
  ComputedStyle* body_style_ = nullptr;
};

TEST_F(RootStyleTest, TheViewportTakesTheRootsBackgroundOrElseTheBodys) {
  constexpr uint32_t kRed = 0xFFFF0000;
  constexpr uint32_t kBlue = 0xFF0000FF;
  body_style_->MutableLayers()->color = StyleColor::FromArgb(kRed);
  EXPECT_FALSE(Document::HasBackground(*root_style_));
  document_->PropagateStyleToViewport(0);
  EXPECT_EQ(View()->layers().color, StyleColor::FromArgb(kRed));
  // A root colour of its own wins.
  root_style_->MutableLayers()->color = StyleColor::FromArgb(kBlue);
  document_->PropagateStyleToViewport(0);
  EXPECT_EQ(View()->layers().color, StyleColor::FromArgb(kBlue));
  // A translucent root colour is a background too; a fully transparent one is not.
  root_style_->MutableLayers()->color = StyleColor::FromArgb(0x01000000);
  EXPECT_TRUE(Document::HasBackground(*root_style_));
  root_style_->MutableLayers()->color = StyleColor::FromArgb(0x00FFFFFF);
  document_->PropagateStyleToViewport(0);
  EXPECT_EQ(View()->layers().color, StyleColor::FromArgb(kRed));
}

TEST_F(RootStyleTest, WritingModeAndDirectionComeFromTheBody) {
  body_style_->SetWritingMode(runtime_base::kVerticalRightToLeftWritingMode);
  body_style_->SetRightToLeft(true);
  document_->PropagateStyleToViewport(0);
  EXPECT_EQ(View()->GetWritingMode(), runtime_base::kVerticalRightToLeftWritingMode);
  EXPECT_TRUE(View()->IsRightToLeft());
}

TEST_F(RootStyleTest, OverflowComesFromTheViewportDefiningElementWithVisibleAsAuto) {
  constexpr int32_t kHidden = 1, kScroll = 2, kAuto = 3;
  // A visible root lets the body define the viewport.
  EXPECT_EQ(document_->ViewportDefiningElement(nullptr), body_);
  style_.overflow[body_style_] = {kHidden, 0};
  document_->PropagateStyleToViewport(0);
  EXPECT_EQ(style_.OverflowOf(View(), false), kHidden);
  EXPECT_EQ(style_.OverflowOf(View(), true), kAuto);
  // A root with overflow of its own defines it, and the body's is counted as not taken.
  style_.overflow[root_style_] = {kScroll, kScroll};
  EXPECT_EQ(document_->ViewportDefiningElement(nullptr), root_);
  document_->PropagateStyleToViewport(0);
  EXPECT_EQ(style_.OverflowOf(View(), false), kScroll);
  EXPECT_EQ(document_->FeatureUseCount(kBodyOverflowNotPropagatedFeature), 1);
}

TEST_F(RootStyleTest, UnchangedValuesLeaveTheViewStyleAsItIs) {
  body_style_->MutableLayers()->color = StyleColor::FromArgb(0xFF00FF00);
  document_->PropagateStyleToViewport(0);
  ComputedStyle* first = View();
  EXPECT_EQ(layout_.view_style_sets, 1);
  document_->PropagateStyleToViewport(5);
  EXPECT_EQ(View(), first);
  EXPECT_EQ(layout_.view_style_sets, 1);
  EXPECT_EQ(document_->viewport_style_updates(), 1u);
}

// The column gap and the snap destination follow the overflow source like the overflow does,
// and a change to either alone replaces the view's style.
TEST_F(RootStyleTest, ColumnGapAndSnapDestinationComeFromTheOverflowSource) {
  using runtime_base::ColumnData;
  using runtime_base::Length;
  auto set_values = [](ComputedStyle* style, float gap, float snap_x) {
    runtime_base::ExtraData* extra = style->MutableExtra();
    ColumnData* columns = ColumnData::MutableAccess(&extra->columns);
    columns->gap = gap;
    columns->flags &= ~4u;  // the gap is not normal
    extra->scroll_snap_destination = {Length::Fixed(snap_x), Length::Percent(50)};
  };
  set_values(body_style_, 24, 10);
  set_values(root_style_, 8, 30);
  document_->PropagateStyleToViewport(0);
  EXPECT_EQ(View()->extra().columns->gap, 24);
  EXPECT_EQ(View()->extra().columns->flags & 4u, 0u);
  EXPECT_EQ(View()->extra().scroll_snap_destination.first, Length::Fixed(10));
  EXPECT_EQ(View()->extra().scroll_snap_destination.second, Length::Percent(50));
  EXPECT_EQ(layout_.view_style_sets, 1);

  // The root defines the viewport once its overflow is not visible.
  style_.overflow[root_style_] = {1, 1};
  document_->PropagateStyleToViewport(0);
  EXPECT_EQ(View()->extra().columns->gap, 8);
  EXPECT_EQ(View()->extra().scroll_snap_destination.first, Length::Fixed(30));

  // Only the snap destination changes.
  root_style_->MutableExtra()->scroll_snap_destination.first = Length::Fixed(40);
  int sets = layout_.view_style_sets;
  document_->PropagateStyleToViewport(0);
  EXPECT_EQ(layout_.view_style_sets, sets + 1);
  EXPECT_EQ(View()->extra().scroll_snap_destination.first, Length::Fixed(40));
}

}  // namespace
}  // namespace engine
