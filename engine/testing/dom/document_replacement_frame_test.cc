// A frame that shows one laid-out page after another: the document it stops showing is torn
// down with it, its layout tree gone, so the collector may take its nodes; the new page lays out
// in a view of its own.

#include <string>

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/heap/gc_collection.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using DocumentReplacementFrameTest = RenderedFrameTest;

TEST_F(DocumentReplacementFrameTest, APageShownAfterAnotherTearsTheFirstDown) {
  ShowPage("<!doctype html><div id=a style='width:10px; height:10px'></div>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("document.getElementById('a').getBoundingClientRect().width"), "10");
  Document* first = frame_->document();
  ASSERT_NE(first->layout_view(), nullptr);
  ASSERT_NE(first->GetElementById(InternedString("a"))->GetLayoutNode(), nullptr);

  ShowPage("<!doctype html><div id=b style='width:20px; height:10px'></div>");
  ASSERT_NE(frame_->document(), first);
  // The first document no longer has a frame or a layout tree, nor do its elements have boxes.
  EXPECT_EQ(first->frame(), nullptr);
  EXPECT_EQ(first->layout_view(), nullptr);
  EXPECT_EQ(first->GetElementById(InternedString("a"))->GetLayoutNode(), nullptr);
  first = nullptr;
  // Nothing holds the first page now: collecting its nodes must find none with a box.
  EXPECT_TRUE(CollectGarbageNow());

  view_->RunFullLifecycle();
  EXPECT_EQ(Run("document.getElementById('b').getBoundingClientRect().width"), "20");
  EXPECT_EQ(Run("document.getElementById('a')"), "null");
}

TEST_F(DocumentReplacementFrameTest, AScriptsNavigationTearsTheDocumentItLeavesDown) {
  ShowPage("<!doctype html><div id=a style='width:10px; height:10px'></div>");
  view_->RunFullLifecycle();
  Document* first = frame_->document();
  ASSERT_NE(first->layout_view(), nullptr);
  frame_->NavigateTo(first, "https://a.example/next", false);
  ASSERT_NE(frame_->document(), first);
  EXPECT_EQ(first->layout_view(), nullptr);
  EXPECT_EQ(first->GetElementById(InternedString("a"))->GetLayoutNode(), nullptr);
  first = nullptr;
  view_.reset();
  EXPECT_TRUE(CollectGarbageNow());
}

}  // namespace
}  // namespace engine
