// The ancestor filter of a style recalculation walk on a shown page: the walk only links the
// elements it enters, and they go onto the filter when an element below them is resolved, so a
// walk that resolves nothing below them pushes nothing, and one that does still sees the whole
// path.

#include <string>

#include <gtest/gtest.h>

#include "engine/css/style_dom_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/frame/frame_view.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class LazyAncestorFilterTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><style>.on span { color: rgb(0, 9, 0) }</style>"
        "<div id=a><div><div><span id=s>x</span><i>y</i></div></div></div>");
  }
  StyleDomHooks& Hooks() { return *static_cast<StyleDomHooks*>(DomServices::Current().style); }
  uint64_t PushesFor(const std::string& script) {
    uint64_t before = Hooks().filter_pushes();
    Run(script);
    view_->RunFullLifecycle();
    return Hooks().filter_pushes() - before;
  }
};

TEST_F(LazyAncestorFilterTest, OnlyAWalkThatResolvesBelowAnElementPushesIt) {
  // The changed element itself is resolved under its two ancestors (the root and the body); an
  // independently inherited value alone reaches its descendants without resolving them, so the
  // three elements around the span are never pushed.
  EXPECT_LE(PushesFor("a.style.pointerEvents = 'none'"), 2u);
  EXPECT_EQ(Run("getComputedStyle(s).pointerEvents"), "none");
  // A class that a descendant rule reads resolves the descendants, with the filter describing
  // their whole path.
  EXPECT_GT(PushesFor("a.className = 'on'"), 0u);
  EXPECT_EQ(Run("getComputedStyle(s).color"), "rgb(0, 9, 0)");
}

}  // namespace
}  // namespace engine
