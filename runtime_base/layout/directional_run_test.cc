/*
 * Checks how a block's inline content is cut into directional runs, on small trees of nodes that
 * carry only flags and a style. The tests drive a resolver by hand or through the inline walk.
 * Embedding codes gather in it until they are committed, so a test commits before it reads the
 * context. Midpoints and runs also stay between calls, so most cases start with a new resolver.
 */
#include "runtime_base/layout/directional_run.h"

#include <memory>
#include <vector>

#include "gtest/gtest.h"

namespace runtime_base {
namespace {

class Node : public LayoutNodeBase {
 public:
  explicit Node(uint32_t flags) : LayoutNodeBase(nullptr) { SetFlagA(flags); }
};

// A block with inline boxes and text nodes, and the styles that set their unicode-bidi.
class DirectionalRunTest : public testing::Test {
 protected:
  void TearDown() override {
    // Backwards, because a child is made after its parent: each node leaves its parent's list
    // while both are alive, before the vector frees them.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
      if (LayoutNodeBase* parent = (*it)->parent()) parent->ChildListRemove(it->get());
    }
  }

  LayoutNodeBase* Make(LayoutNodeBase* parent, uint32_t flags, uint32_t unicode_bidi = 0,
                       bool rtl = false) {
    nodes_.push_back(std::make_unique<Node>(flags));
    LayoutNodeBase* node = nodes_.back().get();
    ComputedStyle* style = ComputedStyle::Create();
    // Word 2, bits 3 to 5 hold unicode-bidi; the tests pass 1 for embed, 2 for bidi-override and 3
    // for isolate.
    style->SetBits(2, 3, 3, unicode_bidi);
    style->SetRightToLeft(rtl);
    node->SetStyleReference(style);
    ComputedStyle::Release(style);
    if (parent != nullptr) parent->ChildListInsert(node, nullptr);
    return node;
  }
  LayoutNodeBase* Block() { return Make(nullptr, LayoutNodeBase::kIsBox); }
  LayoutNodeBase* Inline(LayoutNodeBase* parent, uint32_t unicode_bidi = 0, bool rtl = false) {
    return Make(parent, LayoutNodeBase::kInlineLevel, unicode_bidi, rtl);
  }
  LayoutNodeBase* Text(LayoutNodeBase* parent) {
    return Make(parent, LayoutNodeBase::kIsText | LayoutNodeBase::kInlineLevel);
  }

  static std::vector<std::pair<int32_t, int32_t>> Runs(const DirectionalRunResolver& resolver) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (DirectionalRun* run = resolver.first_run(); run != nullptr; run = run->next) {
      out.push_back({run->start, run->stop});
    }
    return out;
  }

 private:
  std::vector<std::unique_ptr<LayoutNodeBase>> nodes_;
};

TEST_F(DirectionalRunTest, LongTextIsCutIntoRunsOfAtMost65535) {
  LayoutNodeBase* block = Block();
  LayoutNodeBase* text = Text(block);
  DirectionalRunResolver resolver(block);
  // Two full runs end at 2 x 65535 = 131070 and the third takes the 18930 units left.
  resolver.AppendRunsForNode(text, 0, 150000);
  EXPECT_EQ(Runs(resolver), (std::vector<std::pair<int32_t, int32_t>>{
                                {0, 65535}, {65535, 131070}, {131070, 150000}}));
  EXPECT_EQ(resolver.run_count(), 3);
  EXPECT_EQ(150000 - 131070, 18930);
  // An empty range still makes one (empty) run.
  resolver.ClearRuns();
  resolver.AppendRunForNodeIfNeeded(text, 4, 4);
  EXPECT_EQ(Runs(resolver), (std::vector<std::pair<int32_t, int32_t>>{{4, 4}}));
}

TEST_F(DirectionalRunTest, ImplicitLevelsRiseByTheRunsClass) {
  struct Case {
    bool rtl_block;
    uint8_t direction;
    uint8_t level;
  };
  // From an even level R rises by 1 and EN and AN by 2; from an odd one L and EN rise by 1. ON
  // takes the context's class and stays at the base level, 0 or 1.
  const Case cases[] = {
      {false, kDirectionL, 0},  {false, kDirectionR, 1},  {false, kDirectionEN, 2},
      {false, kDirectionAN, 2}, {false, kDirectionON, 0}, {true, kDirectionR, 1},
      {true, kDirectionL, 2},   {true, kDirectionEN, 2},  {true, kDirectionON, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rtl " << c.rtl_block << " class " << int(c.direction));
    LayoutNodeBase* block = Make(nullptr, LayoutNodeBase::kIsBox, 0, c.rtl_block);
    DirectionalRunResolver resolver(block);
    resolver.set_current_direction(c.direction);
    // The run is not on the resolver's list, so the caller must free it.
    std::unique_ptr<DirectionalRun> run(resolver.CreateRun(0, 1, nullptr));
    EXPECT_EQ(run->level, c.level);
  }
}

TEST_F(DirectionalRunTest, EmbeddingsOpenAndCloseWithTheirInlineBoxes) {
  LayoutNodeBase* block = Block();
  LayoutNodeBase* outer = Inline(block, /*bidi-override*/ 2, /*rtl=*/true);
  LayoutNodeBase* inner = Inline(outer, /*embed*/ 1, /*rtl=*/false);
  DirectionalRunResolver resolver(block);
  resolver.EnterInline(outer);
  // Entering a box only queues its code; the context moves here, from 0 to 1, the next odd level,
  // as the box is right-to-left.
  EXPECT_TRUE(resolver.CommitExplicitEmbedding());
  EXPECT_EQ(resolver.context()->level(), 1u);
  EXPECT_TRUE(resolver.context()->override());
  resolver.EnterInline(inner);
  // A left-to-right embedding takes the next even level above 1, and the outer box's override does
  // not carry into it.
  resolver.CommitExplicitEmbedding();
  EXPECT_EQ(resolver.context()->level(), 2u);
  EXPECT_FALSE(resolver.context()->override());
  resolver.ExitInline(inner);
  resolver.ExitInline(outer);
  EXPECT_TRUE(resolver.CommitExplicitEmbedding());
  EXPECT_EQ(resolver.context()->level(), 0u);
  // Opening and closing in one batch changes nothing.
  resolver.EnterInline(outer);
  resolver.ExitInline(outer);
  EXPECT_FALSE(resolver.CommitExplicitEmbedding());
}

TEST_F(DirectionalRunTest, NestedEmbeddingsStopAtTheDeepestLevel) {
  LayoutNodeBase* block = Block();
  DirectionalRunResolver resolver(block);
  for (int i = 0; i < 63; ++i) resolver.AddEmbedding(kDirectionRLE);
  resolver.CommitExplicitEmbedding();
  // 1, 3, ... 123; the 63rd would be 125.
  EXPECT_EQ(resolver.context()->level(), 123u);
  // More closes than open levels: the surplus has to leave the base context in place.
  for (int i = 0; i < 70; ++i) resolver.AddEmbedding(kDirectionPDF);
  resolver.CommitExplicitEmbedding();
  EXPECT_EQ(resolver.context()->level(), 0u);
}

TEST_F(DirectionalRunTest, IsolatesAddNoEmbeddingsInside) {
  LayoutNodeBase* block = Block();
  LayoutNodeBase* isolate = Inline(block, /*isolate*/ 3, true);
  LayoutNodeBase* nested = Inline(isolate, /*isolate*/ 3, true);
  LayoutNodeBase* embed = Inline(nested, /*embed*/ 1, true);
  EXPECT_TRUE(DirectionalRunResolver::IsIsolatedInline(isolate));
  EXPECT_FALSE(DirectionalRunResolver::IsIsolatedInline(embed));
  DirectionalRunResolver resolver(block);
  resolver.EnterInline(isolate);
  resolver.EnterInline(nested);
  // Outside an isolate this right-to-left embed would raise the level to 1; with the isolate count
  // at 2 it queues nothing, so the commit reports no change.
  resolver.EnterInline(embed);
  EXPECT_EQ(resolver.isolate_count(), 2u);
  EXPECT_FALSE(resolver.CommitExplicitEmbedding());
  resolver.ExitInline(embed);
  resolver.ExitInline(nested);
  resolver.ExitInline(isolate);
  EXPECT_EQ(resolver.isolate_count(), 0u);
  EXPECT_FALSE(resolver.CommitExplicitEmbedding());
}

TEST_F(DirectionalRunTest, MidpointsLeaveOutTheRangesBetweenThem) {
  LayoutNodeBase* block = Block();
  LayoutNodeBase* text = Text(block);
  LayoutNodeBase* other = Text(block);
  {
    // Skip (3, 6]: runs [0, 4) and [6, 10).
    DirectionalRunResolver resolver(block);
    // The first midpoint of a pair names the last unit kept and the second the first unit kept
    // again: 3 stops a run at 4 and 6 starts the next, so units 4 and 5 make no run.
    resolver.AddMidpoint(text, 3);
    resolver.AddMidpoint(text, 6);
    resolver.AppendRunsForNode(text, 0, 10);
    EXPECT_EQ(Runs(resolver), (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {6, 10}}));
  }
  {
    // The largest offset ends the node before any of its text; the next node's midpoint
    // resumes there.
    DirectionalRunResolver resolver(block);
    resolver.AddMidpoint(text, UINT32_MAX);
    resolver.AddMidpoint(other, 2);
    resolver.AppendRunsForNode(text, 0, 10);
    EXPECT_EQ(resolver.run_count(), 0);
    // The skip opened in the first node is still in force here, so nodes must be appended in
    // content order; the midpoint at 2 ends it and leaves [2, 5).
    resolver.AppendRunsForNode(other, 0, 5);
    EXPECT_EQ(Runs(resolver), (std::vector<std::pair<int32_t, int32_t>>{{2, 5}}));
  }
  {
    // Floating and out-of-flow nodes make no runs.
    DirectionalRunResolver resolver(block);
    // The range passed below is not empty, so it is the floating flag that keeps a run from being
    // made.
    LayoutNodeBase* floating = Make(block, LayoutNodeBase::kFloating | LayoutNodeBase::kIsBox);
    resolver.AppendRunsForNode(floating, 0, 1);
    EXPECT_EQ(resolver.run_count(), 0);
  }
}

TEST_F(DirectionalRunTest, TheWalkVisitsTargetsAndReportsInlineBoxes) {
  LayoutNodeBase* block = Block();
  LayoutNodeBase* a = Text(block);
  LayoutNodeBase* span = Inline(block, /*embed*/ 1, true);
  LayoutNodeBase* b = Text(span);
  LayoutNodeBase* empty = Inline(block);
  LayoutNodeBase* c = Text(block);

  std::vector<LayoutNodeBase*> seen;
  bool end_of_inline = false;
  for (LayoutNodeBase* n = InlineWalkerInit(block, nullptr); n != nullptr;
       n = NextInlineNode(block, n, nullptr, false, &end_of_inline)) {
    seen.push_back(n);
  }
  // Without empty inlines asked for, only the empty one is reported among inline boxes.
  EXPECT_EQ(seen, (std::vector<LayoutNodeBase*>{a, b, empty, c}));

  seen.clear();
  std::vector<bool> ends;
  // Must start false and be kept between calls: a box is passed as the current node both on entry
  // and on leaving, and this flag tells the two apart.
  end_of_inline = false;
  for (LayoutNodeBase* n = InlineWalkerInit(block, nullptr); n != nullptr;
       n = NextInlineNode(block, n, nullptr, true, &end_of_inline)) {
    seen.push_back(n);
    ends.push_back(end_of_inline);
  }
  EXPECT_EQ(seen, (std::vector<LayoutNodeBase*>{a, span, b, span, empty, empty, c}));
  // True marks the second visit of a box: span closes after b, while the empty box opens and
  // closes in adjacent steps.
  EXPECT_EQ(ends, (std::vector<bool>{false, false, false, true, false, true, false}));

  // The resolver follows the walk into the embedding and out of it.
  DirectionalRunResolver resolver(block);
  end_of_inline = false;
  for (LayoutNodeBase* n = InlineWalkerInit(block, &resolver); n != nullptr;
       n = NextInlineNode(block, n, &resolver, false, &end_of_inline)) {
    // Commits at every node, since the walk queues codes on the way: span is not returned here,
    // yet entering it raises b to level 1 and leaving it brings c back to 0.
    resolver.CommitExplicitEmbedding();
    if (n == b) {
      EXPECT_EQ(resolver.context()->level(), 1u);
    }
    if (n == c) {
      EXPECT_EQ(resolver.context()->level(), 0u);
    }
  }
}

}  // namespace
}  // namespace runtime_base
