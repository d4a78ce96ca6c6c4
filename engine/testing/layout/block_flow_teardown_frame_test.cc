// Block boxes of a document being torn down: removing a child only unlinks it, with none of the
// merging and unwrapping of anonymous blocks that keep a live tree tidy (the whole tree goes).
// In a live tree the anonymous blocks follow their parent's style as it changes.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_tree_dump.h"
#include "engine/layout/text_layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

template <typename Box>
Box* Styled(Box* box, uint32_t display) {
  ComputedStyle* style = CreateInitialStyle();
  SetDisplayKind(style, display);
  box->SetStyle(style);
  ComputedStyle::Release(style);
  return box;
}

using BlockFlowTeardownFrameTest = LaidOutPageTest;

TEST_F(BlockFlowTeardownFrameTest, RemovalDuringTeardownOnlyUnlinks) {
  frame_ = NewFrame("https", "a.example");
  ShowTextPage("<p>x</p>");
  Document* document = frame_->document();
  for (const bool tearing_down : {false, true}) {
    SCOPED_TRACE(tearing_down);
    BlockFlowBox* root = Styled(BlockFlowBox::CreateAnonymous(document), kDisplayBlock);
    root->AddChild(Styled(new TextLayoutNode(nullptr, u"a"), kDisplayInline));
    BlockFlowBox* block = Styled(new BlockFlowBox(nullptr), kDisplayBlock);
    root->AddChild(block);
    root->AddChild(Styled(new TextLayoutNode(nullptr, u"b"), kDisplayInline));
    const int32_t state = document->lifecycle_state();
    if (tearing_down) document->SetLifecycleState(kLifecycleTeardownRunning);
    LayoutNode::Destroy(root->RemoveChild(block));
    document->SetLifecycleState(state);
    if (tearing_down) {
      // The two anonymous blocks stay as they were.
      EXPECT_FALSE(root->ChildrenInline());
      EXPECT_EQ(DumpLayoutTree(*root),
                "BlockFlowBox anonymous rect=0,0 0x0\n"
                "  BlockFlowBox anonymous rect=0,0 0x0\n"
                "    TextLayoutNode \"a\"\n"
                "  BlockFlowBox anonymous rect=0,0 0x0\n"
                "    TextLayoutNode \"b\"\n");
    } else {
      // In a live tree they merge, and as no block child is left the text is inline again.
      EXPECT_TRUE(root->ChildrenInline());
      EXPECT_EQ(DumpLayoutTree(*root),
                "BlockFlowBox anonymous rect=0,0 0x0\n"
                "  TextLayoutNode \"a\"\n"
                "  TextLayoutNode \"b\"\n");
    }
    LayoutNode::Destroy(root);
  }
}

TEST_F(BlockFlowTeardownFrameTest, AnonymousBlocksFollowTheirParentsNewStyle) {
  frame_ = NewFrame("https", "a.example");
  // "aa" sits in an anonymous block before the paragraph.
  ShowTextPage("<div id=d style='width:100px'>aa<p id=p style='margin:0'>bb</p></div>");
  EXPECT_EQ(Rect("p"), "0,10 100x10");
  Run("d.style.textAlign = 'right'; d.style.lineHeight = '20px'");
  Relayout();
  // The wrapper's line is 20px tall now, and its text stands at the right.
  EXPECT_EQ(Rect("p"), "0,20 100x20");
  EXPECT_EQ(HitAt(85, 10), "\"aa\" in d");
  EXPECT_EQ(HitAt(5, 10), "d");
}

}  // namespace
}  // namespace engine
