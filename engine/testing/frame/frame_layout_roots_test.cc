// What a frame view lays out when it is asked for less than the whole page: deferred roots are
// laid out ahead only while their height follows their content, and each request for layout is
// traced (while its category is on) with the frame and the node it came for.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class FrameLayoutRootsTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    ShowPage(
        "<!doctype html><style>body { margin: 0; font-size: 10px; line-height: 10px }</style>" +
        markup);
    Update();
  }
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  LayoutNode* Box(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    return element != nullptr ? element->GetLayoutNode() : nullptr;
  }
  // Marks the node itself for layout, leaving its ancestors clean, as a layout root is.
  static void MarkAlone(LayoutNode* node) { node->SetFlagA(LayoutNode::kNeedsSelfLayout); }
};

constexpr char kRoots[] =
    "<div id=auto><p>text</p></div>"
    "<div id=fixed style='height:20px'>text</div>"
    "<div style='height:100px'><div id=percent style='height:50%'>text</div></div>"
    "<div id=outside style='position:absolute'>text</div>"
    "<div id=clean>text</div>"
    "<div id=subtree>text</div>";

TEST_F(FrameLayoutRootsTest, OnlyDirtyInFlowRootsSizedByTheirContentAreLaidOutEarly) {
  Load(kRoots);
  struct Case {
    const char* id;
    bool dirty;
    bool early;
  };
  const Case cases[] = {
      {"auto", true, true},     {"fixed", true, false},  {"percent", true, false},
      {"outside", true, false}, {"clean", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LayoutNode* node = Box(c.id);
    ASSERT_NE(node, nullptr);
    if (c.dirty) MarkAlone(node);
    EXPECT_EQ(view_->DeferredRootNeedsEarlyLayout(node), c.early);
    node->ClearNeedsLayout();
  }
}

TEST_F(FrameLayoutRootsTest, ASubtreeLayoutTakesInOnlyTheDeferredRootsThatNeedAnEarlyLayout) {
  Load(kRoots);
  LayoutNode* subtree = Box("subtree");
  LayoutNode* automatic = Box("auto");
  LayoutNode* fixed = Box("fixed");
  MarkAlone(subtree);
  MarkAlone(automatic);
  MarkAlone(fixed);
  view_->ScheduleSubtreeRelayout(subtree);
  view_->AddDeferredRoot(fixed);
  view_->AddDeferredRoot(automatic);
  const int32_t layouts = view_->layout_count();
  TraceReader trace;
  trace.Start("kiln.layout,kiln.layout.statistics");
  view_->UpdateLayoutIfNeeded();
  const std::string events = trace.Finish();
  // The subtree layout took the subtree root and the auto root alone.
  EXPECT_NE(events.find("\"roots\":2"), std::string::npos) << events;
  EXPECT_FALSE(subtree->NeedsLayout());
  EXPECT_FALSE(automatic->NeedsLayout());
  // The fixed-height root was left to a layout of the whole tree, which followed at once; the
  // list keeps no root.
  EXPECT_EQ(view_->layout_count() - layouts, 2);
  EXPECT_FALSE(fixed->NeedsLayout());
  EXPECT_TRUE(view_->deferred_roots().IsEmpty());
}

TEST_F(FrameLayoutRootsTest, RootsDroppedForAWholeLayoutAreStillLaidOutByIt) {
  Load(kRoots);
  LayoutNode* subtree = Box("subtree");
  LayoutNode* fixed = Box("fixed");
  MarkAlone(subtree);
  view_->ScheduleSubtreeRelayout(subtree);
  MarkAlone(fixed);
  view_->AddDeferredRoot(fixed);  // not laid out early: its height is its own
  // The whole tree is laid out instead: the subtree root list is emptied.
  view_->SetNeedsLayoutOnLayoutRoot();
  EXPECT_TRUE(view_->subtree_roots().IsEmpty());
  Update();
  EXPECT_FALSE(subtree->NeedsLayout());
  EXPECT_FALSE(fixed->NeedsLayout());
  EXPECT_FALSE(view_->NeedsLayout());
}

TEST_F(FrameLayoutRootsTest, RequestsForLayoutAreTracedWithTheFrameAndTheNode) {
  Load(kRoots);
  {
    TraceReader trace;
    trace.Start("kiln.layout");  // the invalidation category stays off
    view_->Resize({600, 400});
    Update();
    EXPECT_EQ(trace.Finish().find("ScheduleRelayout"), std::string::npos);
  }
  TraceReader trace;
  trace.Start("kiln.layout.invalidation");
  view_->Resize({700, 400});
  Update();
  LayoutNode* subtree = Box("subtree");
  MarkAlone(subtree);
  view_->ScheduleSubtreeRelayout(subtree);
  Update();
  const std::string events = trace.Finish();
  for (const char* expected :
       {"\"name\":\"LayoutInvalidated\"", "\"name\":\"ScheduleRelayout\"",
        "\"name\":\"ScheduleSubtreeRelayout\"", "\"reason\":\"layout root invalidated\"",
        "\"nodeName\":\"#document\"", "\"frame\":\"0x"}) {
    EXPECT_NE(events.find(expected), std::string::npos) << expected << "\n" << events;
  }
  // The node names are those of nodes, never of layout classes.
  EXPECT_EQ(events.find("LayoutView"), std::string::npos) << events;
  // No script was running: no stack is written.
  EXPECT_EQ(events.find("stackTrace"), std::string::npos) << events;
}

}  // namespace
}  // namespace engine
