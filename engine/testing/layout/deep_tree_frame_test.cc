// Trees far deeper than any page needs: a shown page builds, styles, lays out, paints, serialises,
// clones and drops a chain of elements of any depth without running out of native stack, and
// keeps every node of it. Boxes nested deeper than the layout's bound stay unlaid out.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/heap/gc_collection.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

constexpr int kChainDepth = 100000;
// Inline blocks still cost more per level past the bound (a box there is walked again on each
// layout of its parent), in time and, under the thread checker, in memory, so their chain is
// shorter; it still goes well past the bound.
constexpr int kInlineBlockChainDepth = 2000;

class DeepTreeFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& css, const std::string& body) {
    ShowPage(
        "<!doctype html><style>head { display: none } html, body, div { display: block }"
        " body { margin: 0 }"
        "div { min-height: 2px }" +
        css + "</style><body>" + body);
    Update();
  }
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  // The elements of the chain that starts at the body's first child, each its parent's first.
  std::vector<Element*> Chain() {
    std::vector<Element*> chain;
    for (Node* node = frame_->document()->Body()->firstChild();
         node != nullptr && node->IsElementNode(); node = node->firstChild()) {
      chain.push_back(static_cast<Element*>(node));
    }
    return chain;
  }
};

// The chain's style and depth: plain blocks, positioned boxes (each a layer of its own when
// painted), or floats and inline blocks, each as wide as its content (its preferred widths).
struct DeepChain {
  const char* name;
  const char* style;
  int depth;
};
// Shown by name, so that the tests' listed names stay the same from run to run.
void PrintTo(const DeepChain& chain, std::ostream* out) { *out << chain.name; }

class DeepChainFrameTest : public DeepTreeFrameTest,
                           public testing::WithParamInterface<DeepChain> {};

TEST_P(DeepChainFrameTest, AChainBuiltByScriptLaysOutPaintsSerialisesAndClones) {
#if defined(__SANITIZE_ADDRESS__)
  // The address checker's frames are several times larger than a plain build's: inline blocks
  // nested to layout's depth bound, each measured and laid out again inside its parent's lines,
  // need more native stack there than the main thread has. Plain builds run this case.
  if (std::string(GetParam().name) == "InlineBlocks") {
    GTEST_SKIP() << "inline blocks nested to the layout bound need more stack under the checker";
  }
#endif
  const int depth = GetParam().depth;
  Show(GetParam().style, "");
  ASSERT_EQ(Run("var top_ = document.createElement('div'); document.body.appendChild(top_);"
                "var n = top_; for (let i = 1; i < " +
                std::to_string(depth) +
                "; i++) {"
                "  const d = document.createElement('div'); n.appendChild(d); n = d; }"
                "n.textContent = 'deep'; 'built'"),
            "built");
  Update();
  // Every element has its box; those within the bound are laid out, the others keep no size.
  std::vector<Element*> chain = Chain();
  ASSERT_EQ(chain.size(), static_cast<size_t>(depth));
  auto width = [&](size_t i) {
    auto* box = static_cast<BoxLayoutNode*>(chain[i]->GetLayoutBox());
    return box != nullptr ? box->FrameRect().width().ToFloat() : -1;
  };
  const size_t bound = BlockFlowBox::kMaxLaidOutBlockDepth;
  EXPECT_GT(width(0), 0);
  EXPECT_GT(width(bound / 2), 0);
  EXPECT_EQ(width(depth - 1), 0);
  ASSERT_NE(PaintViewDocument(*view_), nullptr);
  // A point over the chain hits one of its laid-out boxes.
  HitTestResult hit =
      HitTestFrameAtContentPoint(*frame_, SubpixelPair::FromInt(400, 0), kHitTestReadOnly);
  ASSERT_NE(hit.inner_node(), nullptr);
  EXPECT_EQ(Utf8(hit.inner_node()->nodeName()), "DIV");

  EXPECT_EQ(Run("top_.outerHTML.length"), std::to_string(depth * 11 + 4));
  EXPECT_EQ(Run("var copy = top_.cloneNode(true); var d = 0;"
                "for (let c = copy; c.firstElementChild; c = c.firstElementChild) d++;"
                "d + ' ' + (copy.innerHTML === top_.innerHTML)"),
            std::to_string(depth - 1) + " true");
  // The copy shown instead of the original, then both dropped and collected.
  EXPECT_EQ(Run("top_.parentNode.replaceChild(copy, top_); 'swapped'"), "swapped");
  Update();
  EXPECT_EQ(Chain().size(), static_cast<size_t>(depth));
  EXPECT_EQ(Run("copy.parentNode.removeChild(copy); top_ = copy = n = null; 'gone'"), "gone");
  Update();
  (void)CollectGarbageNow();
}

INSTANTIATE_TEST_SUITE_P(
    Styles, DeepChainFrameTest,
    testing::Values(DeepChain{"Blocks", "div { padding-left: 1px }", kChainDepth},
                    DeepChain{"PositionedBoxes", "div { position: relative; left: 1px }", kChainDepth},
                    DeepChain{"Floats", "div { float: left; padding-left: 1px }", kChainDepth}
#if !defined(__SANITIZE_THREAD__)
                    // FIXME: under the thread checker this chain's layout grows its memory
                    // without end (past 20 GB at 2,000 levels; 80 MB in a plain build): left
                    // out there until that is understood.
                    ,
                    DeepChain{"InlineBlocks", "div { display: inline-block; padding-left: 1px }",
                              kInlineBlockChainDepth}
#endif
                    ),
    [](const testing::TestParamInfo<DeepChain>& info) { return std::string(info.param.name); });

// Markup of one start-tag round repeated: nested blocks, and rounds of vector graphics, a foreign
// object and mathematics.
struct DeepMarkup {
  const char* open;
  int rounds;
  int levels_per_round;
};
void PrintTo(const DeepMarkup& markup, std::ostream* out) {
  *out << markup.open << " x " << markup.rounds;
}

class DeepMarkupFrameTest : public DeepTreeFrameTest,
                            public testing::WithParamInterface<DeepMarkup> {};

TEST_P(DeepMarkupFrameTest, ParsesWholeAndReachesAFirstFrame) {
  const DeepMarkup& markup = GetParam();
  std::string body;
  for (int i = 0; i < markup.rounds; ++i) body += markup.open;
  body += "deep";
  Show("div { padding-left: 1px }", body);
  std::vector<Element*> chain = Chain();
  EXPECT_EQ(chain.size(), static_cast<size_t>(markup.rounds * markup.levels_per_round));
  ASSERT_NE(PaintViewDocument(*view_), nullptr);
  ASSERT_FALSE(chain.empty());
  ASSERT_NE(chain.back()->firstChild(), nullptr);
  EXPECT_TRUE(chain.back()->firstChild()->IsTextNode());
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepMarkupFrameTest,
                         testing::Values(DeepMarkup{"<div>", 40000, 1},
                                         DeepMarkup{"<svg><foreignObject><math>", 26667, 3}));

}  // namespace
}  // namespace engine
