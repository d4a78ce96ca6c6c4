/*
 * Checks leaf navigation and the lookup of a box's line on three lines holding three, one and no
 * boxes, comparing the answers by address.
 */
#include "runtime_base/layout/line_boxes.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(LineBoxesTest, LeavesAreWalkedWithinTheirLineInVisualOrder) {
  LineBoxSequence lines;
  lines.mutable_lines().resize(3);
  // All resizing comes before the references and pointers below are taken: growing either vector
  // later could move the boxes and leave them dangling.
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
  // On a line with one box, that box is both ends.
  EXPECT_EQ(InlineBoxFirstLeaf(second), InlineBoxLastLeaf(second));
  EXPECT_EQ(InlineBoxFirstLeaf(empty), nullptr);
  EXPECT_EQ(InlineBoxLastLeaf(empty), nullptr);
  // A box of another line, a copy of a box and null have no neighbours here.
  const TextBox copy = *b;
  // The cast gives the list's elements one type, which a bare nullptr would prevent. The copy has
  // the same contents as b, so only a comparison by address can turn it away.
  for (const TextBox* stranger : {d, &copy, static_cast<const TextBox*>(nullptr)}) {
    EXPECT_EQ(InlineBoxNextLeaf(first, stranger), nullptr);
    EXPECT_EQ(InlineBoxPreviousLeaf(first, stranger), nullptr);
  }

  EXPECT_EQ(InlineBoxRootOfLine(lines, b), &first);
  EXPECT_EQ(InlineBoxRootOfLine(lines, d), &second);
  EXPECT_EQ(InlineBoxRootOfLine(lines, &copy), nullptr);
  EXPECT_EQ(InlineBoxRootOfLine(lines, nullptr), nullptr);
}

}  // namespace
}  // namespace runtime_base
