#include "runtime_base/layout/line_box_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runtime_base {
namespace {

TEST(LineBoxesTest, LeavesAreWalkedWithinTheirLineInVisualOrder) {
  LineBoxSequence lines;
  lines.mutable_lines().resize(3);
  lines.mutable_lines()[0].text_boxes.resize(3);
  lines.mutable_lines()[1].text_boxes.resize(1);  // the last line stays empty
  const RootLineBox& first = lines.lines()[0];
  const RootLineBox& second = lines.lines()[1];
  const RootLineBox& empty = lines.lines()[2];
  const TextBox* a = &first.text_boxes[0];
  const TextBox* b = &first.text_boxes[1];
  const TextBox* c = &first.text_boxes[2];
  const TextBox* d = &second.text_boxes[0];

  EXPECT_EQ(InlineBoxFirstLeaf(first), a);
  EXPECT_EQ(InlineBoxLastLeaf(first), c);
  EXPECT_EQ(InlineBoxNextLeaf(first, a), b);
  EXPECT_EQ(InlineBoxNextLeaf(first, c), nullptr);  // never onto the next line
  EXPECT_EQ(InlineBoxPreviousLeaf(first, b), a);
  EXPECT_EQ(InlineBoxPreviousLeaf(first, a), nullptr);
  EXPECT_EQ(InlineBoxFirstLeaf(second), InlineBoxLastLeaf(second));
  EXPECT_EQ(InlineBoxFirstLeaf(empty), nullptr);
  EXPECT_EQ(InlineBoxLastLeaf(empty), nullptr);
  // A box of another line, a copy of a box and null have no neighbours here.
  const TextBox copy = *b;
  for (const TextBox* stranger : {d, &copy, static_cast<const TextBox*>(nullptr)}) {
    EXPECT_EQ(InlineBoxNextLeaf(first, stranger), nullptr);
    EXPECT_EQ(InlineBoxPreviousLeaf(first, stranger), nullptr);
  }

  EXPECT_EQ(InlineBoxRootOfLine(lines, b), &first);
  EXPECT_EQ(InlineBoxRootOfLine(lines, d), &second);
  EXPECT_EQ(InlineBoxRootOfLine(lines, &copy), nullptr);
  EXPECT_EQ(InlineBoxRootOfLine(lines, nullptr), nullptr);
}

// The index the lines keep of the text boxes and inline box parts of each node, against a walk of
// every line: for lines too few to be indexed and lines enough, and after the lines change.

// Stand-ins for layout nodes: only their addresses are compared.
LayoutNodeBase* NodeAt(int32_t i) {
  return reinterpret_cast<LayoutNodeBase*>(static_cast<intptr_t>(16 * (i + 1)));
}

// Lines holding `boxes` text boxes and as many inline box parts, their nodes taken in turn from
// `nodes` in a fixed mixed order; each box's start says where it is.
LineBoxSequence MakeLines(int32_t boxes, int32_t nodes) {
  LineBoxSequence sequence;
  std::vector<RootLineBox>& lines = sequence.mutable_lines();
  for (int32_t i = 0; i < boxes; ++i) {
    if (i % 7 == 0) lines.emplace_back();
    TextBox box;
    box.node = NodeAt((i * 5 + i / 3) % nodes);
    box.start = i;
    lines.back().text_boxes.push_back(std::move(box));
    InlineBoxFragment part;
    part.node = NodeAt((i * 3) % nodes);
    part.depth = i;
    lines.back().inline_boxes.push_back(part);
  }
  return sequence;
}

// What the sequence answers for `node`, and what a walk of every line finds: the starts of its
// text boxes and the depths of its parts, in order.
std::string Answer(const LineBoxSequence& lines, const LayoutNodeBase* node) {
  std::string text;
  lines.ForEachTextBoxOf(node,
                         [&](const TextBox& box) { text += std::to_string(box.start) + " "; });
  text += "|";
  lines.ForEachInlineBoxPartOf(
      node, [&](const InlineBoxFragment& part) { text += " " + std::to_string(part.depth); });
  return text;
}

std::string Walked(const LineBoxSequence& lines, const LayoutNodeBase* node) {
  std::string text;
  for (const RootLineBox& line : lines.lines()) {
    for (const TextBox& box : line.text_boxes) {
      if (box.node == node) text += std::to_string(box.start) + " ";
    }
  }
  text += "|";
  for (const RootLineBox& line : lines.lines()) {
    for (const InlineBoxFragment& part : line.inline_boxes) {
      if (part.node == node) text += " " + std::to_string(part.depth);
    }
  }
  return text;
}

TEST(LineBoxSequenceTest, TheBoxesOfANodeAreThoseAWalkOfEveryLineMeets) {
  struct Case {
    int32_t boxes;
    int32_t nodes;
  } cases[] = {{0, 1}, {5, 3}, {31, 4}, {32, 40}, {200, 9}, {500, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boxes << " boxes of " << c.nodes << " nodes");
    LineBoxSequence lines = MakeLines(c.boxes, c.nodes);
    // One node more than the lines show: it has no boxes.
    for (int32_t n = 0; n <= c.nodes; ++n)
      EXPECT_EQ(Answer(lines, NodeAt(n)), Walked(lines, NodeAt(n)));
    // Lines changed after a question: the answers follow the change, and so do a copy's.
    if (!lines.empty()) lines.mutable_lines().front().text_boxes.front().node = NodeAt(1);
    lines.mutable_lines().emplace_back();
    TextBox added;
    added.node = NodeAt(0);
    added.start = 9999;
    lines.mutable_lines().back().text_boxes.push_back(std::move(added));
    const LineBoxSequence copy = lines;
    for (int32_t n = 0; n <= c.nodes; ++n) {
      EXPECT_EQ(Answer(lines, NodeAt(n)), Walked(lines, NodeAt(n)));
      EXPECT_EQ(Answer(copy, NodeAt(n)), Walked(lines, NodeAt(n)));
    }
    EXPECT_NE(Answer(lines, NodeAt(0)).find("9999"), std::string::npos);
    lines.Clear();
    EXPECT_EQ(Answer(lines, NodeAt(0)), "|");
  }
}

}  // namespace
}  // namespace runtime_base
