// What a running page counts of the style properties its documents declare and animate, and the
// page its view's top strip reports to.

#include <gtest/gtest.h>

#include <string>

#include "base/metrics/histogram.h"
#include "base/metrics/sample_store.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/settings/feature_use_recorder.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"

namespace engine {
namespace {

int32_t SampleCount(const char* histogram, uint32_t property) {
  return base::LinearBucketHistogram::GetOrCreate(histogram, 1, kPropertyHistogramBuckets,
                                                  kPropertyHistogramBuckets + 1,
                                                  base::kReportingFlag)
      ->CopySamples()
      ->GetCount(MapToFeatureId(property));
}

constexpr char kCountingPage[] =
    "<style>"
    "@keyframes fade { from { opacity: 0 } to { opacity: 1; left: 4px } }"
    "@keyframes unused { to { top: 1px } }"
    "div { color: red; animation-name: fade }"
    "</style>"
    "<div style='margin-left: 2px; --gap: 1px'>a</div><div>b</div>";

// Each property the page's sheet and style attributes declare is counted once for the load,
// however many elements use it; the properties of the keyframes an element's animation names are
// counted as animated, those of keyframes no animation names are not; the default style sheet's
// declarations (display for a div) are not the page's. A new load counts afresh.
TEST_F(EnginePageTest, ThePropertiesAPageDeclaresAndAnimatesAreCountedOncePerLoad) {
  const int32_t color_before = SampleCount(kPropertyHistogram, kPropertyColor);
  const int32_t opacity_before = SampleCount(kAnimatedPropertyHistogram, kPropertyOpacity);
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    Commit(kCountingPage);
    ASSERT_NE(view_->PaintContents(nullptr), nullptr);
    FeatureUseRecorder& recorder = MainInProcessFrame()->page()->feature_use_recorder();
    struct Case {
      int32_t property;
      bool declared;
      bool animated;
    };
    const Case cases[] = {
        {kPropertyColor, true, false},      {kPropertyAnimationName, true, false},
        {kPropertyMarginLeft, true, false}, {kPropertyVariable, true, false},
        {kPropertyOpacity, true, true},     {kPropertyLeft, true, true},
        {kPropertyTop, true, false},        {kPropertyDisplay, false, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.property);
      EXPECT_EQ(recorder.IsPropertyCounted(static_cast<uint32_t>(c.property)), c.declared);
      EXPECT_EQ(recorder.IsAnimatedPropertyCounted(static_cast<uint32_t>(c.property)), c.animated);
    }
    // Two elements, several style resolutions: one sample per load.
    ASSERT_NE(view_->PaintContents(nullptr), nullptr);
    EXPECT_EQ(SampleCount(kPropertyHistogram, kPropertyColor), color_before + load);
    EXPECT_EQ(SampleCount(kAnimatedPropertyHistogram, kPropertyOpacity), opacity_before + load);
  }
}

// Script that writes a style attribute or a style sheet later in the load declares for the page;
// the object model's own declarations (style.setProperty) are parsed for no document and count
// nothing.
// window[name] counts what it found: a child frame of that name (a same-origin one only as
// found), or the elements the name names.
TEST_F(EnginePageTest, NamedWindowPropertiesCountWhatTheyFind) {
  struct Case {
    const char* what;
    const char* name;
    bool frame;
    bool element;
  } cases[] = {
      {"a child frame", "kid", true, false},
      {"an element by id", "lone", false, true},
      {"two elements by id", "twin", false, true},
      {"nothing", "missing", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Commit(
        "<iframe name=kid srcdoc='inside'></iframe><p id=lone></p><p id=twin></p>"
        "<p id=twin></p>");
    FeatureUseRecorder& recorder = MainInProcessFrame()->page()->feature_use_recorder();
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), std::string("typeof window.") + c.name),
              c.frame || c.element ? "object" : "undefined");
    EXPECT_EQ(recorder.IsCounted(1871), c.frame);
    EXPECT_FALSE(recorder.IsCounted(1872));
    EXPECT_EQ(recorder.IsCounted(1824), c.element);
  }
}

TEST_F(EnginePageTest, StyleTextThatScriptWritesIsCountedWhenItIsParsed) {
  Commit("<div id=d>a</div>");
  FeatureUseRecorder& recorder = MainInProcessFrame()->page()->feature_use_recorder();
  EXPECT_FALSE(recorder.IsPropertyCounted(kPropertyOpacity));
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "var d = document.getElementById('d');"
                       "d.setAttribute('style', 'opacity: 0.5');"
                       "var s = document.createElement('style');"
                       "s.textContent = 'div { top: 3px }';"
                       "document.head.appendChild(s);"
                       "d.style.setProperty('left', '4px');"
                       "getComputedStyle(d).opacity + ' ' + getComputedStyle(d).top + ' ' +"
                       "    d.style.left"),
            "0.5 3px 4px");
  EXPECT_TRUE(recorder.IsPropertyCounted(kPropertyOpacity));
  EXPECT_TRUE(recorder.IsPropertyCounted(kPropertyTop));
  EXPECT_FALSE(recorder.IsPropertyCounted(kPropertyLeft));
}

// The strip at the top of the main view reports to the page; nothing gives it a height yet, so
// the view keeps its whole height.
TEST_F(EnginePageTest, TheTopStripOfTheViewBelongsToThePage) {
  Commit("<p>a</p>");
  InProcessFrame* frame = MainInProcessFrame();
  ASSERT_NE(frame->view(), nullptr);
  EXPECT_EQ(frame->view()->top_bar().page(), frame->page());
  EXPECT_EQ(frame->view()->top_bar().height(), 0);
  EXPECT_EQ(frame->view()->VisibleContentSize().height, view_->height());
}

}  // namespace
}  // namespace engine
