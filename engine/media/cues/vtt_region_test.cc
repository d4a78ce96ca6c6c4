/*
 * Checks a region's default values, the range checks of its setters, the parsing of settings text
 * and the appending of cue boxes. The fixture installs the HTML element hooks and holds one rooted
 * region for each test, while the parsing test makes a new region for each row. Scroll steps and
 * their timer are not asserted here.
 */
#include "engine/media/cues/vtt_region.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

class VttRegionTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // Installed after the base set-up and removed before the base teardown, so the hooks are in
    // place for as long as a test creates elements.
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    region_ = VttRegion::Create();
  }
  void TearDown() override {
    // The root is dropped first, while the DOM environment that the region's elements belong to
    // still exists.
    region_ = nullptr;
    scope_.reset();
    DomTest::TearDown();
  }
  std::unique_ptr<ScopedDomServices> scope_;
  GcRootHandle<VttRegion> region_;
};

TEST_F(VttRegionTest, ANewRegionHasTheDefaults) {
  VttRegion* region = region_.Get();
  EXPECT_TRUE(region->id().IsEmpty());
  EXPECT_EQ(region->width(), 100);
  EXPECT_EQ(region->lines(), 3);
  EXPECT_EQ(region->region_anchor_x(), 0);
  EXPECT_EQ(region->region_anchor_y(), 100);
  EXPECT_EQ(region->viewport_anchor_x(), 0);
  EXPECT_EQ(region->viewport_anchor_y(), 100);
  EXPECT_TRUE(region->ScrollValue().IsEmpty());
}

TEST_F(VttRegionTest, SettersRefuseValuesOutOfRange) {
  const struct {
    void (VttRegion::*set)(double, BindingErrorState*);
    double value;
    bool accepted;
  } kCases[] = {
      {&VttRegion::SetWidth, 100, true},          {&VttRegion::SetWidth, 100.5, false},
      {&VttRegion::SetWidth, -0.1, false},        {&VttRegion::SetRegionAnchorX, 0, true},
      {&VttRegion::SetViewportAnchorY, 101, false},
  };
  for (const auto& test : kCases) {
    // A new error state for each row, so a code raised by one row cannot be taken for the result
    // of the next.
    BindingErrorState errors;
    (region_.Get()->*test.set)(test.value, &errors);
    EXPECT_EQ(errors.code(), test.accepted ? 0 : kIndexSizeErrorCode) << test.value;
  }
  // The width was accepted at 100 and then refused at 100.5 and -0.1, so this also shows that a
  // refusal changes nothing.
  EXPECT_EQ(region_->width(), 100);
  BindingErrorState errors;
  region_->SetLines(0, &errors);
  EXPECT_EQ(errors.code(), 0);
  region_->SetLines(-1, &errors);
  EXPECT_EQ(errors.code(), kIndexSizeErrorCode);
  // Still the 0 accepted above, not the refused -1.
  EXPECT_EQ(region_->lines(), 0);
  EXPECT_FALSE(region_->SetScrollValue(Str("x")));
  EXPECT_TRUE(region_->ScrollValue().IsEmpty());
  EXPECT_TRUE(region_->SetScrollValue(Str("up")));
  EXPECT_TRUE(region_->ScrollValue().EqualsCString("up"));
}

// The rows mix good and bad pieces to show that each stands alone: "id=a-->b width=40%" loses the
// id but keeps the width. Form feed and line feed separate settings just as a space does, and a
// colon does not replace '='.
TEST_F(VttRegionTest, SettingsTextIsReadSettingBySetting) {
  const struct {
    const char* text;
    const char* id;
    double width;
    int32_t lines;
    float viewport_x;
    bool scroll;
  } kCases[] = {
      {"id=fred width=40% lines=5 viewportanchor=10%,90% scroll=up", "fred", 40, 5, 10, true},
      {"id=a-->b width=40%", "", 40, 3, 0, false},
      {"idx=1", "", 100, 3, 0, false},
      {"width=50%x lines=4a scroll=down", "", 100, 3, 0, false},
      {"lines=7\fscroll=up\nwidth=20%", "", 20, 7, 0, true},
      {"id:fred width:30%", "", 100, 3, 0, false},
      {"junk lines=2 lines=6", "", 100, 6, 0, false},
      {"viewportanchor=10%,200% regionanchor=1%", "", 100, 3, 0, false},
  };
  for (const auto& test : kCases) {
    // Starting from a new region makes a refused setting show up as its default, such as width 100
    // or 3 lines.
    VttRegion* region = VttRegion::Create();
    region->ParseSettings(Str(test.text));
    EXPECT_EQ(RefStringToUtf8(region->id()), test.id) << test.text;
    EXPECT_EQ(region->width(), test.width) << test.text;
    EXPECT_EQ(region->lines(), test.lines) << test.text;
    // In the last row the x part, 10%, is valid but y is 200%, so x must stay 0: a pair is taken
    // whole or not at all.
    EXPECT_EQ(region->viewport_anchor_x(), test.viewport_x) << test.text;
    EXPECT_EQ(region->scroll(), test.scroll) << test.text;
  }
}

TEST_F(VttRegionTest, ABoxIsAppendedOnce) {
  VttRegion* region = region_.Get();
  // The element must be set before the display tree is prepared, or no container is created and
  // appending does nothing.
  region->set_region_display_element(NewElement("div"));
  region->PrepareDisplayTree();
  Element* box = NewElement("div");
  region->AppendCueBox(box);
  region->AppendCueBox(box);
  EXPECT_EQ(region->cue_container()->firstChild(), box);
  // Being the first child without a sibling proves that the second append added nothing.
  EXPECT_EQ(box->nextSibling(), nullptr);
  // Offering the container to itself must be ignored, leaving it under the region element.
  region->AppendCueBox(region->cue_container());
  EXPECT_EQ(region->cue_container()->parentNode(), region->region_display_element());
}

}  // namespace
}  // namespace engine
