// The boxes that depend on a box: a scroll container lets its snap areas go.

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class LayoutBoxDependentsTest : public RenderedFrameTest {
 protected:
  BoxLayoutNode* Box(const char* id) {
    return static_cast<BoxLayoutNode*>(
        frame_->document()->GetElementById(InternedString(id))->GetLayoutNode());
  }
};

TEST_F(LayoutBoxDependentsTest, ReleasingTheSetLetsEveryAreaGo) {
  ShowPage(
      "<!doctype html><div id=s style='height:50px; overflow:scroll'>"
      "<div id=a style='scroll-snap-coordinate:0 0'></div>"
      "<div id=b style='scroll-snap-coordinate:0 0'></div></div><div id=plain></div>");
  view_->RunFullLifecycle();
  ASSERT_EQ(Box("s")->SnapAreaCount(), 2u);
  ASSERT_EQ(Box("a")->SnapContainer(), Box("s"));
  Box("s")->ReleaseDependentSet();
  EXPECT_EQ(Box("s")->SnapAreaCount(), 0u);
  EXPECT_EQ(Box("a")->SnapContainer(), nullptr);
  EXPECT_EQ(Box("b")->SnapContainer(), nullptr);
  // Nothing left to release, and a box without any set, are left alone.
  Box("s")->ReleaseDependentSet();
  Box("plain")->ReleaseDependentSet();
  EXPECT_EQ(Box("plain")->rare_data(), nullptr);
  // The areas register again with their next style change.
  Box("a")->UpdateSnapRegistration();
  EXPECT_EQ(Box("a")->SnapContainer(), Box("s"));
}

}  // namespace
}  // namespace engine
