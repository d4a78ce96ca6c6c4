// A WebVTT region's cue container in a laid-out page (800 x 600 viewport, 10px boxes): the
// scrolling steps move it up by at most one overflowing box each, and a box taken out of a region
// that never scrolled leaves the container where it was.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/media/cues/vtt_region.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class VttRegionFrameTest : public LaidOutPageTest {
 protected:
  // A region of `lines` lines shown inside the element `host`.
  VttRegion* ShowRegion(int32_t lines) {
    frame_ = NewFrame("https", "a.example");
    ShowTextPage(
        "<style>div { position: relative } .box { height: 10px }</style><div id=host></div>"
        "<div class=box id=b1></div><div class=box id=b2></div><div class=box id=b3></div>"
        "<div class=box id=b4></div><div class=box id=b5></div>");
    region_ = VttRegion::Create();
    BindingErrorState errors;
    region_->SetLines(lines, &errors);
    Element* host = ById("host");
    Element* display = host->document()->CreateElement(InternedString("div").string(), nullptr);
    host->AppendChild(display, &errors);
    region_->set_region_display_element(display);
    region_->PrepareDisplayTree();
    return region_.Get();
  }

  static std::string Style(Element* element, int32_t property) {
    PropertySet* style = element->InlineStyle();
    return style == nullptr ? std::string() : RefStringToUtf8(style->GetPropertyText(property));
  }

  GcRootHandle<VttRegion> region_;
};

TEST_F(VttRegionFrameTest, TheDisplayTreePlacesTheRegionAtItsAnchors) {
  frame_ = NewFrame("https", "a.example");
  ShowTextPage("<div id=host></div>");
  VttRegion* region = VttRegion::Create();
  region_ = region;
  BindingErrorState errors;
  region->SetWidth(40, &errors);
  region->SetViewportAnchorX(10, &errors);
  region->SetViewportAnchorY(90, &errors);
  Element* display = ById("host");
  region->set_region_display_element(display);
  region->PrepareDisplayTree();
  EXPECT_EQ(Style(display, kPropertyWidth), "40%");
  EXPECT_EQ(Style(display, kPropertyLeft), "10%");
  EXPECT_EQ(Style(display, kPropertyHeight), "15.99vh");
  // 90 - 100 x 15.99 / 100.
  EXPECT_EQ(Style(display, kPropertyTop).substr(0, 5), "74.01");
  ASSERT_NE(region->cue_container(), nullptr);
  EXPECT_EQ(region->cue_container()->parentNode(), display);
  EXPECT_EQ(Style(region->cue_container(), kPropertyTop), "0px");
}

TEST_F(VttRegionFrameTest, EachScrollStepMovesTheContainerUpByAtMostOneBox) {
  // One line is 5.33vh: about 32px, room for three boxes.
  VttRegion* region = ShowRegion(1);
  for (const char* id : {"b1", "b2", "b3"}) region->AppendCueBox(ById(id));
  EXPECT_EQ(region->current_top(), 0);
  EXPECT_FALSE(region->IsScrollTimerActive());
  region->AppendCueBox(ById("b4"));
  double first = region->current_top();
  EXPECT_LT(first, 0);
  EXPECT_GT(first, -10);
  EXPECT_TRUE(region->IsScrollTimerActive());
  // While the timer runs, a new box waits for it.
  region->AppendCueBox(ById("b5"));
  EXPECT_EQ(region->current_top(), first);
  region->OnScrollTimer();
  double second = region->current_top();
  EXPECT_LT(second, first);
  EXPECT_GE(second, first - 10);
  // Taking a box out moves the container down by the box, never below its place.
  region->DetachCueBox(ById("b5"));
  EXPECT_DOUBLE_EQ(region->current_top(), std::min(second + 10, 0.0));
}

TEST_F(VttRegionFrameTest, ABoxLeavingARegionThatNeverScrolledLeavesTheContainerInPlace) {
  VttRegion* region = ShowRegion(3);
  region->AppendCueBox(ById("b1"));
  ASSERT_EQ(region->current_top(), 0);
  region->DetachCueBox(ById("b1"));
  EXPECT_EQ(region->current_top(), 0);
}

}  // namespace
}  // namespace engine
