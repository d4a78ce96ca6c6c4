// The overflow of boxes worked out again after a style change that lays nothing out, in a laid-out
// frame: which changes mark a box and the path above it, what each block answers its parent, and
// what a running page reads once a script changed a shadow or an outline. Text is 10px squares on
// 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/layout_invalidation.h"
#include "engine/layout/layout_view.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// The flag-word bits of a node whose own overflow, or a descendant's, is out of date.
constexpr uint32_t kSelfMark = 1u << 5;
constexpr uint32_t kChildMark = 1u << 6;

class OverflowAfterStyleChangeTest : public LaidOutPageTest {
 protected:
  // Each page replaces the one before in the same frame.
  void Load(const std::string& markup) { ShowTextPage(markup); }
  // Runs `script`, then the style update alone: the boxes take their new styles, and nothing is
  // laid out or refreshed yet.
  void ChangeStyle(const std::string& script) {
    Run(script);
    frame_->document()->RunStyleUpdate();
  }
  BlockContainerBox* Block(const std::string& id) {
    Element* element = ById(id);
    LayoutNode* box = element != nullptr ? element->GetLayoutBox() : nullptr;
    EXPECT_TRUE(box != nullptr && box->IsBlockContainer()) << id;
    return box != nullptr && box->IsBlockContainer() ? static_cast<BlockContainerBox*>(box)
                                                     : nullptr;
  }
  LayoutView* View() { return static_cast<LayoutView*>(frame_->document()->layout_view()); }
  std::string Ink(const std::string& id) {
    BlockContainerBox* block = Block(id);
    return block != nullptr ? RectText(block->InkOverflowRect()) : "none";
  }
  // Whether any node of `root`'s subtree (itself included) is still marked.
  static bool AnyMarked(const LayoutNode& root) {
    for (const LayoutNode* n = &root; n != nullptr;
         n = static_cast<const LayoutNode*>(n->NextInPreOrder(&root))) {
      if (n->HasFlagA(kSelfMark | kChildMark)) return true;
    }
    return false;
  }
};

TEST_F(OverflowAfterStyleChangeTest, AShadowMarksTheBoxAndThePathToTheRoot) {
  Load("<div id=outer><div id=middle><div id=t style='height:10px'></div></div></div>");
  ChangeStyle("t.style.boxShadow = '5px 5px 0 red'");
  EXPECT_EQ(Block("t")->flags_a() & (kSelfMark | kChildMark), kSelfMark);
  for (const char* id : {"middle", "outer"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Block(id)->flags_a() & (kSelfMark | kChildMark), kChildMark);
  }
  EXPECT_EQ(View()->flags_a() & (kSelfMark | kChildMark), kChildMark);
  EXPECT_FALSE(View()->NeedsLayout());

  // A change that lays the box out marks nothing: the layout rebuilds the overflow.
  Relayout();
  ASSERT_FALSE(AnyMarked(*View()));
  ChangeStyle("t.style.boxShadow = '9px 9px 0 red'; t.style.height = '20px'");
  EXPECT_FALSE(AnyMarked(*View()));
  EXPECT_TRUE(View()->NeedsLayout());
}

// What a block answers its parent, and what the blocks on the way hold afterwards.
TEST_F(OverflowAfterStyleChangeTest, EachBlockTellsItsParentWhetherItsOverflowReachesIt) {
  enum Call { kSelf, kOutOfFlow };
  struct Case {
    const char* name;
    const char* markup;
    const char* script;
    const char* changed;  // the element whose style changes
    bool marks;           // whether the change marks its box
    const char* asked;    // the block asked (empty: the view)
    Call call;
    bool lay_out_first;  // the asked block is marked for layout before it is asked
    bool answer;
    const char* ink_of;  // the block whose ink overflow is then read
    const char* ink;
  } cases[] = {
      {"a block whose shadow changes",
       "<div id=p style='width:100px'><div id=t "
       "style='width:50px;height:20px'></div></div>",
       "t.style.boxShadow = '80px 0 0 red'", "t", true, "t", kSelf, false, true, "t", "0,0 130x20"},
      {"its parent takes the shadow into its own ink overflow",
       "<div id=p style='width:100px;"
       "height:40px'><div id=t style='width:50px;height:20px'></div></div>",
       "t.style.boxShadow = '80px 0 0 red'", "t", true, "p", kSelf, false, true, "p", "0,0 130x40"},
      {"an outline reaches out on every side", "<div id=t style='width:50px;height:20px'></div>",
       "t.style.outline = '3px solid red'", "t", true, "t", kSelf, false, true, "t", "-3,-3 56x26"},
      {"an outline's colour reaches no further",
       "<div id=t style='outline:2px solid red;"
       "width:50px;height:20px'></div>",
       "t.style.outlineColor = 'blue'", "t", false, "t", kSelf, false, false, "t", "-2,-2 54x24"},
      // A clipping block keeps what its children paint to itself; what it paints beyond its own
      // border box still reaches its parent.
      {"a clipping block whose child's shadow changes",
       "<div id=t style='overflow:hidden;"
       "width:50px;height:20px'><div id=c style='height:10px'></div></div>",
       "c.style.boxShadow = '0 40px 0 red'", "c", true, "t", kSelf, false, false, "t", "0,0 50x20"},
      {"a clipping block whose own outline changes",
       "<div id=t style='overflow:hidden;"
       "width:50px;height:20px'></div>",
       "t.style.outline = '4px solid red'", "t", true, "t", kSelf, false, true, "t", "-4,-4 58x28"},
      // A block waiting for layout leaves its overflow to the layout.
      {"a block marked for layout", "<div id=t style='width:50px;height:20px'></div>",
       "t.style.boxShadow = '80px 0 0 red'", "t", true, "t", kSelf, true, false, "t", "0,0 50x20"},
      // Inline children: the boxes on the lines, inside inline boxes too, are reached.
      {"an inline block inside an inline box",
       "<div id=t style='width:100px'>a<span>b<span "
       "id=ib style='display:inline-block;width:10px;height:10px'></span></span></div>",
       "ib.style.boxShadow = '0 0 0 30px red'", "ib", true, "t", kSelf, false, true, "t",
       "-10,-30 110x70"},
      {"a float among inline content",
       "<div id=t style='width:100px;height:10px'>a<div id=f "
       "style='float:left;width:10px;height:10px'></div></div>",
       "f.style.boxShadow = '0 40px 0 red'", "f", true, "t", kSelf, false, true, "t", "0,0 100x50"},
      // Out-of-flow boxes are reached through the block they are placed against; a fixed one's
      // overflow does not reach the view's.
      {"an absolute box below a static block",
       "<div id=t style='position:relative;width:100px;"
       "height:50px'><div><div id=a style='position:absolute;width:10px;height:10px'></div>"
       "</div></div>",
       "a.style.boxShadow = '0 100px 0 red'", "a", true, "t", kOutOfFlow, false, true, "a",
       "0,0 10x110"},
      {"a fixed box",
       "<div style='width:100px;height:50px'><div id=x style='position:fixed;"
       "width:10px;height:10px'></div></div>",
       "x.style.boxShadow = '0 100px 0 red'", "x", true, "", kOutOfFlow, false, false, "x",
       "0,0 10x110"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.markup);
    ChangeStyle(c.script);
    BlockContainerBox* changed = Block(c.changed);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->HasFlagA(kSelfMark), c.marks);
    BlockContainerBox* asked = *c.asked != '\0' ? Block(c.asked) : View();
    ASSERT_NE(asked, nullptr);
    if (c.lay_out_first) asked->MarkNeedsLayout(layout_reason::kStyleChange);
    const bool answer = c.call == kSelf ? asked->RefreshOverflowForStyle()
                                        : asked->RefreshOutOfFlowOverflowForStyle();
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(Ink(c.ink_of), c.ink);
    // The walk clears the marks it follows; the changed box's is gone either way.
    EXPECT_FALSE(changed->HasFlagA(kSelfMark | kChildMark));
    if (c.call == kSelf) {
      EXPECT_FALSE(AnyMarked(*asked));
    }
  }
}

// A running page: a script changes shadows and outlines and reads the scroll sizes; the overflow
// is worked out again without a layout, and what scrolling reaches stays what the boxes reach
// (shadows and outlines are painted, not scrolled to).
TEST_F(OverflowAfterStyleChangeTest, AScriptsShadowAndOutlineChangesRefreshOverflowWithoutLayout) {
  Load(
      "<div id=scroller style='overflow:auto;width:100px;height:50px'>"
      "<div id=inner style='width:150px;height:80px'></div></div>"
      "<div id=plain style='width:100px;height:40px'><div id=child "
      "style='width:50px;height:20px'></div></div>");
  const std::string sizes =
      "[scroller.scrollWidth, scroller.scrollHeight, plain.scrollWidth, plain.scrollHeight,"
      " document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight].join()";
  const std::string before = Run(sizes);
  EXPECT_EQ(before, "150,80,100,40,800,600");
  const int32_t layouts = view_->layout_count();
  const int32_t refreshes = view_->overflow_refresh_count();

  EXPECT_EQ(Run("child.style.boxShadow = '80px 0 0 red'; child.style.outline = '5px solid blue';"
                "inner.style.boxShadow = '0 0 0 20px red';" +
                sizes),
            before);
  EXPECT_EQ(view_->layout_count(), layouts);
  EXPECT_EQ(view_->overflow_refresh_count(), refreshes + 1);
  EXPECT_FALSE(AnyMarked(*View()));
  // The child paints 80px to its right and its outline 5px around it; its parent's ink overflow
  // holds both. The scroller clips what its child paints.
  EXPECT_EQ(Ink("child"), "-5,-5 135x30");
  EXPECT_EQ(Ink("plain"), "-5,-5 135x45");
  EXPECT_EQ(Ink("inner"), "-20,-20 190x120");
  EXPECT_EQ(Ink("scroller"), "0,0 100x50");

  // Taking the shadow away shrinks the overflow again, still without a layout.
  EXPECT_EQ(Run("child.style.boxShadow = 'none';" + sizes), before);
  EXPECT_EQ(view_->layout_count(), layouts);
  EXPECT_EQ(Ink("plain"), "-5,-5 105x45");

  // A change that moves boxes lays the page out, and the sizes follow.
  EXPECT_EQ(Run("inner.style.width = '300px';" + sizes), "300,80,100,40,800,600");
  EXPECT_EQ(view_->layout_count(), layouts + 1);

  // The frame's own update refreshes the overflow as well.
  Run("child.style.outline = 'none'");
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->layout_count(), layouts + 1);
  EXPECT_EQ(Ink("plain"), "0,0 100x40");
}

TEST_F(OverflowAfterStyleChangeTest, TheClientAreaEndsAfterTheBorderBeforeAndTheClientHeight) {
  // 3px borders, 5px padding, 20px of content: the client area ends 3 + 5 + 20 + 5 below the
  // border edge. A horizontal scrollbar takes its thickness off the client area; in a vertical
  // writing mode the block direction runs from right to left, across the width.
  Load(
      "<div id=plain style='border:3px solid;padding:5px;height:20px'></div>"
      "<div id=bar style='border:3px solid;padding:5px;height:40px;overflow-x:scroll'></div>"
      "<div id=side style='writing-mode:vertical-rl;border:2px solid;border-right-width:7px;"
      "padding:1px;width:30px;height:10px'></div>");
  view_->RunFullLifecycle();
  struct Case {
    const char* id;
    int expected;
  } cases[] = {{"plain", 33}, {"bar", 3 + 50 - 15}, {"side", 7 + 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BlockContainerBox* block = Block(c.id);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->ClientAreaLogicalBottom().ToInt(), c.expected);
  }
}

// A scrolled box keeps showing the same content when zoomed: its offset scales with the zoom,
// also past the range its layout at the old zoom left (that layout is not done again first).
TEST_F(OverflowAfterStyleChangeTest, AZoomedScrollerScalesItsOffsetBeyondTheOldRange) {
  Load(
      "<div id=s style='overflow:auto; width:50px; height:50px'>"
      "<div style='height:100px'></div></div>");
  Run("s.scrollTop = 40");
  ASSERT_EQ(Block("s")->ScrollOffset().y(), runtime_base::SubpixelLength::FromInt(40));
  Run("s.style.zoom = '2'");
  Relayout();
  EXPECT_EQ(Block("s")->ScrollOffset().y(), runtime_base::SubpixelLength::FromInt(80));
  // Zoomed out again, the offset shrinks back with it.
  Run("s.style.zoom = '1'");
  Relayout();
  EXPECT_EQ(Block("s")->ScrollOffset().y(), runtime_base::SubpixelLength::FromInt(40));
}

}  // namespace
}  // namespace engine
