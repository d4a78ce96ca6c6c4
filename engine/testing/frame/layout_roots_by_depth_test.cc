// The layout roots a frame view lays out, ordered by depth in a laid-out page: deepest first,
// built once until a root is added.

#include "engine/frame/layout_roots_by_depth.h"

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class LayoutRootsByDepthTest : public RenderedFrameTest {
 protected:
  LayoutNode* BoxOf(const char* id) {
    return frame_->document()->GetElementById(InternedString(id))->GetLayoutNode();
  }
};

TEST_F(LayoutRootsByDepthTest, RootsComeDeepestFirstAndTheOrderIsKeptUntilAnAdd) {
  ShowPage("<!doctype html><div id=a><div id=b><div id=c></div></div></div>");
  view_->RunFullLifecycle();
  LayoutRootsByDepth roots;
  EXPECT_TRUE(roots.Ordered().empty());
  EXPECT_EQ(roots.build_count(), 0u);
  roots.Add(BoxOf("a"));
  // The view, html, body, then a.
  ASSERT_EQ(roots.Ordered().size(), 1u);
  EXPECT_EQ(roots.Ordered()[0].node, BoxOf("a"));
  EXPECT_EQ(roots.Ordered()[0].depth, LayoutRootsByDepth::DepthOf(BoxOf("a")));
  EXPECT_EQ(roots.Ordered()[0].depth, 4u);
  roots.Add(BoxOf("c"));
  roots.Add(BoxOf("b"));
  roots.Add(BoxOf("c"));
  EXPECT_EQ(roots.size(), 3u);
  const uint32_t builds = roots.build_count();
  const std::vector<LayoutRootsByDepth::Entry>& ordered = roots.Ordered();
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0].node, BoxOf("c"));
  EXPECT_EQ(ordered[1].node, BoxOf("b"));
  EXPECT_EQ(ordered[2].node, BoxOf("a"));
  EXPECT_EQ(ordered[0].depth, 6u);
  // Asked again without a change: the same list, not rebuilt.
  EXPECT_EQ(&roots.Ordered(), &ordered);
  EXPECT_EQ(roots.build_count(), builds + 1);
  roots.Clear();
  EXPECT_TRUE(roots.IsEmpty());
  EXPECT_TRUE(roots.Ordered().empty());
}

}  // namespace
}  // namespace engine
