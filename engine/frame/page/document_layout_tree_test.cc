// A frame view laying out the boxes of the document it shows, 800 x 600, with the default sheet
// (its 8 px body margin): widths, heights and collapsing margins measured on real boxes.

#include "engine/frame/document_layout_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_dom_hooks.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

class DocumentLayoutTreeTest : public testing::Test {
 protected:
  DocumentLayoutTreeTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.style = GetStyleDomHooks(),
                   .layout = GetLayoutDomHooks(),
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    handle_.Install(runner_);
  }
  ~DocumentLayoutTreeTest() override { handle_.Remove(); }

  void SetUp() override {
    record_ = frames_.NewFrame("main");
    document()->Initialize();
    html_ = Add(document(), "html");
    body_ = Add(html_, "body");
    ASSERT_TRUE(fonts_.Install());
    view_ = std::make_unique<FrameView>(record_->frame, document());
    view_->Resize({800, 600});
  }
  void TearDown() override {
    fonts_.Restore();
    view_.reset();
    document()->TearDown();
    for (Node* node = html_; node != nullptr; node = TreeTraversal::NextWithin(node, html_)) {
      if (!node->IsElementNode()) continue;
      if (ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra()) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
    frames_.Clear();
    CollectGarbageNow();
    SetStyleResolutionEngineHooks(nullptr);
  }

  Document* document() const { return record_->document; }
  Element* Add(Node* parent, const char* tag, const char* style = nullptr) {
    Element* element = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
    if (style != nullptr) SetStyle(element, style);
    parent->AppendChild(element, &errors_);
    return element;
  }
  void SetStyle(Element* element, const char* style) {
    element->SetAttributeByName(StyleText("style"), StyleText(style), &errors_);
  }
  // Brings the document through style and layout.
  void Lay() {
    document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->UpdateLifecycleToState(kLifecycleLayoutClean);
    ASSERT_EQ(document()->lifecycle_state(), kLifecycleLayoutClean);
  }
  static BoxLayoutNode* Box(Element* element) {
    LayoutNode* node = element->GetLayoutNode();
    return node != nullptr && node->IsBox() ? static_cast<BoxLayoutNode*>(node) : nullptr;
  }
  // The border box in the view's space, in whole pixels (x, y, width, height).
  static std::string PageRect(Element* element) {
    BoxLayoutNode* box = Box(element);
    if (box == nullptr) return "no box";
    SubpixelLength x, y;
    for (LayoutNode* node = box; node != nullptr; node = node->Parent()) {
      if (!node->IsBox()) continue;
      x += static_cast<BoxLayoutNode*>(node)->FrameRect().x();
      y += static_cast<BoxLayoutNode*>(node)->FrameRect().y();
    }
    auto px = [](SubpixelLength v) {
      std::string text = std::to_string(v.ToInt());
      if (v.Raw() % 64 != 0) text += "+" + std::to_string(v.Raw() % 64) + "/64";
      return text;
    };
    return px(x) + "," + px(y) + " " + px(box->FrameRect().width()) + "x" +
           px(box->FrameRect().height());
  }

  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  ScopedDomServices services_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  BindingErrorState errors_;
  TestFrame* record_ = nullptr;
  runtime_base::TestFontFamilies fonts_;
  std::unique_ptr<FrameView> view_;
  Element* html_ = nullptr;
  Element* body_ = nullptr;
};

TEST_F(DocumentLayoutTreeTest, TheViewFillsTheFrameAndTheBodyKeepsItsMargin) {
  Add(body_, "div", "height:30px");
  Lay();
  auto* view = static_cast<LayoutView*>(document()->layout_view());
  EXPECT_EQ(view->FrameRect(), SubpixelRect::FromInt(0, 0, 800, 600));
  EXPECT_EQ(PageRect(body_), "8,8 784x30");
  // The body's margins do not collapse through the root element's box.
  EXPECT_EQ(PageRect(html_), "0,0 800x46");
  EXPECT_FALSE(view->NeedsLayout());
  // A new size lays the tree out again at the new width.
  view_->Resize({400, 300});
  Lay();
  EXPECT_EQ(PageRect(body_), "8,8 384x30");
  // The root's percentage height is of the viewport, also when only the height changes.
  SetStyle(html_, "height:100%");
  Lay();
  EXPECT_EQ(PageRect(html_), "0,0 400x300");
  view_->Resize({400, 500});
  Lay();
  EXPECT_EQ(PageRect(html_), "0,0 400x500");
}

TEST_F(DocumentLayoutTreeTest, InQuirksModeTheRootAndTheBodyFillTheViewport) {
  document()->SetCompatibilityMode(kQuirksMode);
  Element* div = Add(body_, "div", "height:30px");
  Lay();
  EXPECT_EQ(PageRect(html_), "0,0 800x600");
  // 600 less the body's own 8 px margins.
  EXPECT_EQ(PageRect(body_), "8,8 784x584");
  EXPECT_EQ(PageRect(div), "8,8 784x30");
  // Taller content still wins, beside the vertical scrollbar it brings (15 px).
  SetStyle(div, "height:1000px");
  Lay();
  EXPECT_EQ(PageRect(body_), "8,8 769x1000");
  EXPECT_EQ(PageRect(html_), "0,0 785x1016");
}

TEST_F(DocumentLayoutTreeTest, WidthsResolveAgainstTheContainingBlock) {
  struct Case {
    const char* style;
    const char* rect;
  } cases[] = {
      // Border box: 100 + 2 * 5 padding + 2 * 2 border, placed after body margin and its own.
      {"width:100px;padding:5px;border:2px solid;margin:10px", "18,10 114x14"},
      {"width:200px;height:1px;margin:auto", "300,8 200x1"},
      {"width:50%;height:1px", "8,8 392x1"},
      {"width:50%;height:1px;padding-left:25%", "8,8 588x1"},
      {"height:1px;margin:0 20px", "28,8 744x1"},
      // The minimum wins over a smaller maximum.
      {"width:300px;max-width:100px;min-width:200px;height:1px", "8,8 200x1"},
      {"width:300px;max-width:100px;height:1px", "8,8 100x1"},
      {"width:100px;padding:10px;box-sizing:border-box;height:1px", "8,8 100x20"},
      {"width:100px;height:1px;margin-left:auto", "692,8 100x1"},
  };
  for (const Case& c : cases) {
    Element* div = Add(body_, "div", c.style);
    Lay();
    EXPECT_EQ(PageRect(div), c.rect) << c.style;
    body_->RemoveChild(div, &errors_);
  }
  // The containing block's content width: its padding does not count.
  Element* outer = Add(body_, "div", "padding:0 100px;border-left:4px solid");
  Element* inner = Add(outer, "div", "width:50%;height:1px");
  Lay();
  EXPECT_EQ(PageRect(inner), "112,8 290x1");
}

TEST_F(DocumentLayoutTreeTest, OverConstrainedMarginsGiveTheSameEndMarginOnEveryLayout) {
  Element* outer = Add(body_, "div", "width:400px");
  Element* inner = Add(outer, "div", "width:300px;height:1px;margin:0 100px");
  for (int layout = 0; layout < 2; ++layout) {
    Lay();
    EXPECT_EQ(Box(inner)->FrameRect().x(), SubpixelLength::FromInt(100)) << layout;
    // 400 - 300 - 100 = 0, the first time as the next.
    EXPECT_EQ(Box(inner)->geometry().margins.right, SubpixelLength()) << layout;
    SetStyle(outer, layout == 0 ? "width:400px;padding-top:1px" : "width:400px");
  }
}

TEST_F(DocumentLayoutTreeTest, HeightsFollowTheStyleOrTheContent) {
  Element* fixed = Add(body_, "div", "height:300px");
  Element* half = Add(fixed, "div", "height:50%;padding:5px");
  Element* auto_parent = Add(body_, "div");
  Element* auto_half = Add(auto_parent, "div", "height:50%");
  Element* filler = Add(auto_half, "div", "height:40px");
  Element* bounded = Add(body_, "div", "height:10px;min-height:25px;max-height:5px");
  Element* capped = Add(body_, "div", "max-height:15px");
  Add(capped, "div", "height:100px");
  Lay();
  // 50% of 300 px for the content box, plus padding.
  EXPECT_EQ(PageRect(half), "8,8 784x160");
  // In an auto-height block a percentage height is auto: the content decides.
  EXPECT_EQ(PageRect(auto_half), "8,308 784x40");
  EXPECT_EQ(PageRect(filler), "8,308 784x40");
  EXPECT_EQ(PageRect(auto_parent), "8,308 784x40");
  EXPECT_EQ(PageRect(bounded), "8,348 784x25");
  EXPECT_EQ(PageRect(capped), "8,373 784x15");
}

TEST_F(DocumentLayoutTreeTest, AdjoiningMarginsCollapse) {
  // Siblings with 30 and -10 px end 20 px apart.
  Element* first = Add(body_, "div", "height:10px;margin-bottom:30px");
  Element* second = Add(body_, "div", "height:10px;margin-top:-10px");
  // A self-collapsing child with 10 and 25 between siblings with 5 and 5 leaves one 25 px gap.
  Element* above = Add(body_, "div", "height:10px;margin-bottom:5px");
  Element* empty = Add(body_, "div", "margin-top:10px;margin-bottom:25px");
  Element* below = Add(body_, "div", "height:10px;margin-top:5px");
  // A first child's top margin collapses through a parent without border or padding; with a
  // border it stays inside.
  Element* parent = Add(body_, "div", "margin-top:4px");
  Element* first_child = Add(parent, "div", "height:10px;margin-top:20px");
  Element* bordered = Add(body_, "div", "border-top:1px solid;margin-top:0");
  Element* kept_inside = Add(bordered, "div", "height:10px;margin-top:20px");
  Lay();
  EXPECT_EQ(PageRect(first), "8,8 784x10");
  EXPECT_EQ(PageRect(second), "8,38 784x10");
  EXPECT_EQ(PageRect(above), "8,48 784x10");
  EXPECT_EQ(PageRect(empty), "8,68 784x0");
  EXPECT_EQ(PageRect(below), "8,83 784x10");
  EXPECT_EQ(Box(below)->FrameRect().y() - (Box(above)->FrameRect().MaxY()),
            SubpixelLength::FromInt(25));
  EXPECT_EQ(PageRect(parent), "8,113 784x10");
  EXPECT_EQ(PageRect(first_child), "8,113 784x10");
  EXPECT_EQ(static_cast<BlockFlowBox*>(Box(parent))->CollapsedMarginBefore(),
            SubpixelLength::FromInt(20));
  EXPECT_EQ(PageRect(bordered), "8,123 784x31");
  EXPECT_EQ(PageRect(kept_inside), "8,144 784x10");
}

TEST_F(DocumentLayoutTreeTest, HugeSizesSaturateInsteadOfWrapping) {
  Element* wide = Add(body_, "div", "width:100000000px;height:100000000px;padding:100000000px");
  Element* after = Add(body_, "div", "height:10px;margin-top:-100000000px");
  Element* last = Add(body_, "div", "height:10px;margin-top:100000000px");
  Lay();
  EXPECT_EQ(Box(wide)->FrameRect().width(), SubpixelLength::Max());
  EXPECT_EQ(Box(wide)->FrameRect().height(), SubpixelLength::Max());
  EXPECT_GE(Box(last)->FrameRect().y(), Box(after)->FrameRect().y());
  EXPECT_EQ(Box(body_)->FrameRect().height(), SubpixelLength::Max());
}

TEST_F(DocumentLayoutTreeTest, LinesSetTheHeightAndTheFirstOneIsIndented) {
  // Test font: every character 10 px wide and the line 10 px tall at 10 px.
  Element* div = Add(body_, "div", "width:60px;padding:2px;font-size:10px;text-indent:20px");
  div->AppendChild(document()->CreateTextNode(StyleText("aa bb cc")), &errors_);
  Lay();
  const runtime_base::LineBoxSequence* lines = Box(div)->line_boxes();
  ASSERT_NE(lines, nullptr);
  // "aa bb" does not fit the 40 px the indent leaves on the first line; "bb cc" fits the next.
  ASSERT_EQ(lines->lines().size(), 2u);
  EXPECT_EQ(lines->lines()[0].rect, SubpixelRect::FromInt(22, 2, 20, 10));
  EXPECT_EQ(lines->lines()[1].rect, SubpixelRect::FromInt(2, 12, 50, 10));
  EXPECT_EQ(PageRect(div), "8,8 64x24");
}

TEST_F(DocumentLayoutTreeTest, RootsOfFormattingContextsKeepTheirChildrensMargins) {
  Element* root = Add(body_, "div", "display:flow-root");
  Element* inside = Add(root, "div", "height:10px;margin:20px 0");
  Element* clipping = Add(body_, "div", "overflow:hidden");
  Add(clipping, "div", "height:10px;margin-top:5px");
  // A block with a minimum height is not self-collapsing: its margins do not meet.
  Element* tall = Add(body_, "div", "min-height:1px;margin:10px 0");
  Element* after = Add(body_, "div", "height:10px;margin-top:10px");
  Lay();
  EXPECT_EQ(PageRect(root), "8,8 784x50");
  EXPECT_EQ(PageRect(inside), "8,28 784x10");
  EXPECT_EQ(PageRect(clipping), "8,58 784x15");
  EXPECT_EQ(PageRect(tall), "8,83 784x1");
  EXPECT_EQ(PageRect(after), "8,94 784x10");
}

TEST_F(DocumentLayoutTreeTest, RightToLeftBlocksPlaceChildrenFromTheRight) {
  SetStyle(body_, "direction:rtl");
  Element* div = Add(body_, "div", "width:100px;height:1px;margin-right:30px");
  Element* over = Add(body_, "div", "width:300px;height:1px;margin:0 100px");
  Lay();
  // Total 784 - (start 0 + margin 30) - width 100, after the body's 8 px.
  EXPECT_EQ(PageRect(div), "662,8 100x1");
  // Over-constrained in a right-to-left block: the left (end) margin gives way.
  EXPECT_EQ(PageRect(over), "392,9 300x1");
}

TEST_F(DocumentLayoutTreeTest, TheBodysMarginCollapsesWithItsFirstChildsAndItsLastChilds) {
  Element* div = Add(body_, "div", "height:10px;margin:20px 0 30px");
  Lay();
  EXPECT_EQ(PageRect(div), "8,20 784x10");
  EXPECT_EQ(PageRect(body_), "8,20 784x10");
  EXPECT_EQ(PageRect(html_), "0,0 800x60");
}

// A block whose every content pass asks for a widow adjustment, as a line layout that can never
// reach the line it chose would.
class AlwaysWidowBlock final : public BlockFlowBox {
 public:
  explicit AlwaysWidowBlock(Document* document) : BlockFlowBox(nullptr) {
    SetAnonymousDocument(document);
  }
  int passes = 0;

 protected:
  void LayOutContent(bool relayout_children) override {
    ++passes;
    BlockFlowBox::LayOutContent(relayout_children);
    SetWidowBreakLine(3);
  }
};

TEST_F(DocumentLayoutTreeTest, AWidowAdjustmentRetriesTheContentOnce) {
  Lay();
  auto* block = new AlwaysWidowBlock(document());
  ComputedStyle* style = ComputedStyle::CreateCopy(*Box(body_)->style());
  block->SetStyle(style);
  ComputedStyle::Release(style);
  Box(body_)->AddChild(block);
  Lay();
  EXPECT_EQ(block->passes, 2);
  EXPECT_FALSE(block->NeedsLayout());
  EXPECT_FALSE(block->HasWidowBreakLine());
}

// A block whose first content pass dirties its preferred widths, as content whose intrinsic
// width changed during layout would.
class WidthsChangingBlock final : public BlockFlowBox {
 public:
  explicit WidthsChangingBlock(Document* document) : BlockFlowBox(nullptr) {
    SetAnonymousDocument(document);
  }
  int passes = 0;
  int nested_passes = 0;

 protected:
  void LayOutContent(bool relayout_children) override {
    ++passes;
    if (BlockFlowBox::NestedRelayoutCount() > 0) ++nested_passes;
    BlockFlowBox::LayOutContent(relayout_children);
    if (passes == 1) SetFlagA(kPreferredWidthsDirty);
  }
};

TEST_F(DocumentLayoutTreeTest, PreferredWidthsDirtiedDuringLayoutCauseOneSecondPass) {
  Lay();
  auto* block = new WidthsChangingBlock(document());
  ComputedStyle* style = ComputedStyle::CreateCopy(*Box(body_)->style());
  block->SetStyle(style);
  ComputedStyle::Release(style);
  Box(body_)->AddChild(block);
  block->SetFlagA(LayoutNode::kPreferredWidthsDirty, false);
  Lay();
  EXPECT_EQ(block->passes, 2);
  EXPECT_EQ(block->nested_passes, 1);
  EXPECT_EQ(BlockFlowBox::NestedRelayoutCount(), 0);
}

// A block that notes the layout states around its content passes.
class StateReadingBlock final : public BlockFlowBox {
 public:
  explicit StateReadingBlock(Document* document) : BlockFlowBox(nullptr) {
    SetAnonymousDocument(document);
  }
  struct Seen {
    const BoxLayoutNode* box;
    bool width_changed;
    const BoxLayoutNode* outer_box;
  };
  std::vector<Seen> seen;

 protected:
  void LayOutContent(bool relayout_children) override {
    const auto* view = static_cast<const LayoutView*>(GetDocument()->layout_view());
    const LayoutPassState* state = view->current_layout_pass_state();
    seen.push_back({state->box, state->logical_width_changed,
                    state->previous != nullptr ? state->previous->box : nullptr});
    BlockFlowBox::LayOutContent(relayout_children);
  }
};

TEST_F(DocumentLayoutTreeTest, EachContentPassRunsInsideAStateOfItsBlock) {
  Lay();
  auto* block = new StateReadingBlock(document());
  ComputedStyle* style = ComputedStyle::CreateCopy(*Box(body_)->style());
  block->SetStyle(style);
  ComputedStyle::Release(style);
  Box(body_)->AddChild(block);
  Lay();
  // The first layout gives the block its width; the state around covers the body's pass.
  ASSERT_EQ(block->seen.size(), 1u);
  EXPECT_EQ(block->seen[0].box, block);
  EXPECT_TRUE(block->seen[0].width_changed);
  EXPECT_EQ(block->seen[0].outer_box, Box(body_));
  // A layout at the same width reports no change, and no state outlives the layout.
  block->MarkNeedsLayout(layout_reason::kStyleChange);
  Lay();
  ASSERT_EQ(block->seen.size(), 2u);
  EXPECT_FALSE(block->seen[1].width_changed);
  auto* view = static_cast<LayoutView*>(document()->layout_view());
  EXPECT_EQ(view->current_layout_pass_state(), nullptr);

  // A nested state keeps the pagination of the one it covers; a box with no view pushes nothing.
  LayoutPassState outer;
  outer.flags = LayoutPassState::kPaginated;
  EnterLayoutPassState(&outer, *view, false);
  LayoutPassState inner;
  EnterLayoutPassState(&inner, *Box(body_), true);
  EXPECT_EQ(view->current_layout_pass_state(), &inner);
  EXPECT_EQ(inner.previous, &outer);
  EXPECT_NE(inner.flags & LayoutPassState::kPaginated, 0);
  BlockFlowBox detached(nullptr);
  LayoutPassState alone;
  EnterLayoutPassState(&alone, detached, false);
  EXPECT_EQ(alone.previous, nullptr);
  EXPECT_EQ(view->current_layout_pass_state(), &inner);
  LeaveLayoutPassState(&alone, detached);
  EXPECT_DEATH(LeaveLayoutPassState(&outer, *view), "reverse order");
  LeaveLayoutPassState(&inner, *Box(body_));
  LeaveLayoutPassState(&outer, *view);
  EXPECT_EQ(view->current_layout_pass_state(), nullptr);
}

// A border-box block's content width moves with its containing block's width even when nothing
// set its own availability flag: the state of the block laying it out says whether that width
// changed. A content-box block, or no change around it, answers from its flag alone.
TEST_F(DocumentLayoutTreeTest, ABorderBoxBlockSeesItsContainingBlocksWidthChange) {
  Lay();
  struct Case {
    const char* what;
    bool border_box;
    bool outer_width_changed;
    bool expected;
  } cases[] = {
      {"border-box, containing block widened", true, true, true},
      {"border-box, containing block kept its width", true, false, false},
      {"content-box, containing block widened", false, true, false},
  };
  auto* view = static_cast<LayoutView*>(document()->layout_view());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* block = new BlockFlowBox(nullptr);
    block->SetAnonymousDocument(document());
    ComputedStyle* style = ComputedStyle::CreateCopy(*Box(body_)->style());
    if (c.border_box) style->MutableSize()->flags |= 2;
    block->SetStyle(style);
    ComputedStyle::Release(style);
    Box(body_)->AddChild(block);
    block->TakeWidthAvailabilityChange();
    LayoutPassState outer;
    EnterLayoutPassState(&outer, *Box(body_), c.outer_width_changed);
    EXPECT_EQ(block->TakeWidthAvailabilityChange(), c.expected);
    // The block's own state does not stand for its containing block's.
    LayoutPassState own;
    EnterLayoutPassState(&own, *block, false);
    EXPECT_EQ(block->TakeWidthAvailabilityChange(), c.expected);
    LeaveLayoutPassState(&own, *block);
    LeaveLayoutPassState(&outer, *Box(body_));
    // Outside any layout there is no state to read.
    EXPECT_FALSE(block->TakeWidthAvailabilityChange());
    EXPECT_EQ(view->current_layout_pass_state(), nullptr);
    LayoutNode::Destroy(Box(body_)->RemoveChild(block));
  }
}

TEST_F(DocumentLayoutTreeTest, LayingOutOutsideTheLayoutStateTraps) {
  Add(body_, "div");
  Lay();
  auto* view = static_cast<LayoutView*>(document()->layout_view());
  view->MarkNeedsLayout(layout_reason::kStyleChange);
  EXPECT_EQ(document()->lifecycle_state(), kLifecycleLayoutClean);
  EXPECT_DEATH(view->Layout(), "only while its document is in layout");
}

TEST_F(DocumentLayoutTreeTest, TextAmongBlockChildrenTraps) {
  Element* outer = Add(body_, "div");
  Add(outer, "div");
  Lay();
  // Text linked straight into a block whose children are blocks (past the wrapping AddChild
  // does) is a broken tree.
  auto* block = static_cast<BlockFlowBox*>(Box(outer));
  ASSERT_FALSE(block->ChildrenInline());
  auto* text = new TextLayoutNode(nullptr, u"x");
  block->ChildListInsert(text, nullptr);
  block->MarkNeedsLayout(layout_reason::kStyleChange);
  document()->SetLifecycleState(kLifecycleLayoutRunning);
  EXPECT_DEATH(block->Layout(), "the children of a block with block children are boxes");
  block->ChildListRemove(text);
  LayoutNode::Destroy(text);
  document()->SetLifecycleState(kLifecycleLayoutClean);
}

TEST(FrameHtmlHooksTest, StartUpInstallsTheLayoutHooksBesideTheFrameHooks) {
  DomServices saved = DomServices::Current();
  InstallFrameHtmlHooks();
  EXPECT_EQ(DomServices::Current().layout, GetLayoutDomHooks());
  UninstallFrameHtmlHooks();
  EXPECT_EQ(DomServices::Current().layout, DomServices::Inert().layout);
  DomServices::Current() = saved;
}

}  // namespace
}  // namespace engine
