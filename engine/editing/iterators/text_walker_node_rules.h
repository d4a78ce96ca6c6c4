// The node rules the range text walker and the backward text walker share, so that both read the
// same structure into the same characters: which nodes stand for a newline (line breaks, blocks,
// table rows) or a tab (later table cells), which elements supply alternative text, what style
// hides, where a walk meets a form control, and ClippedContentStack, the bit stack of "inside a
// box that clips everything away" both keep for the nodes they enter.
//
//   if (NodeCallsForNewline(node, /*inside_built_in_input=*/false)) ...
//   ClippedContentStack clipped;
//   clipped.SetUpForNode(node, TextWalkTree::kNodeTree);
//
// Internal to the text walkers (engine/editing/iterators). Every test is side-effect free and
// reads the node and layout trees as they are: callers bring layout up to date. Main thread.

#ifndef ENGINE_EDITING_ITERATORS_TEXT_WALKER_NODE_RULES_H_
#define ENGINE_EDITING_ITERATORS_TEXT_WALKER_NODE_RULES_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "runtime_base/layout/collapsed_text.h"

namespace runtime_base {
class ComputedStyle;
}  // namespace runtime_base

namespace engine {

class LayoutNode;
class Node;
class TextLayoutNode;

// The tree a walk goes through: the node tree (a shadow root's children are its own tree) or the
// flat tree (shadow trees composed in place of their hosts' children).
enum class TextWalkTree { kNodeTree, kFlatTree };

Node* WalkParent(const Node* node, TextWalkTree tree);
Node* WalkNextSibling(const Node* node, TextWalkTree tree);
Node* WalkPreviousSibling(const Node* node, TextWalkTree tree);
Node* WalkFirstChild(const Node* node, TextWalkTree tree);
Node* WalkLastChild(const Node* node, TextWalkTree tree);
// The child at `index` (null when there is none or the index is negative).
Node* WalkChildAt(const Node* node, int32_t index, TextWalkTree tree);
// The node's last offset: its data length, else its number of children in `tree`.
int32_t WalkOffsetLength(const Node* node, TextWalkTree tree);

// Whether the layout node's style lets it be seen (visibility visible; true without a style).
bool HasVisibleStyle(const LayoutNode* layout_node);

// A table cell by its box or, while tables lay out as blocks, by its tag.
bool IsTableCellNode(const Node* node);
// An HTML img element (its children are never read).
bool IsImageElement(const Node* node);
// Headings and paragraphs: a large bottom margin reads as an empty line after them.
bool IsHeadingOrParagraphElement(const Node* node);
// Elements read as replaced content whatever their layout node: img, canvas, video, iframe.
bool HasReplacedContentTag(const Node* node);
// A box laid out as replaced content: sized as replaced, or atomic inline-level without being a
// block container or table.
bool IsReplacedLayoutNode(const LayoutNode* layout_node);

// The white-space value of a layout node's style (normal without a style).
runtime_base::WhiteSpace WhiteSpaceOfText(const LayoutNode* layout_node);
// Whether `c` collapses under `style` (normal without a style): a space or tab unless white space
// is preserved (pre, pre-wrap), a newline only under normal and nowrap.
bool IsCollapsibleWhitespace(const runtime_base::ComputedStyle* style, char16_t c);
// The ::first-letter box before a text that a first letter was taken from, or null; and the text
// inside it.
LayoutNode* FirstLetterBoxOf(const TextLayoutNode* text);
const TextLayoutNode* FirstLetterTextOf(const TextLayoutNode* text);

// An img element, or an input whose type is image.
bool SupportsAlternativeText(const Node* node);
// The element's alt attribute (empty when it has none).
std::u16string AlternativeTextOf(const Node* node);

// Whether the node lies in the built-in shadow tree of an input element.
bool InBuiltInInputShadowTree(const Node* node);
// Whether the node is a form control or lies inside one (its ancestors up to its tree scope's
// root).
bool IsFormControlOrInsideOne(const Node* node);

// A line break (a line-break layout node, or a br element without one) reads as a newline, except
// inside an input's built-in shadow tree unless `inside_built_in_input` says to read it there too.
bool NodeCallsForNewline(const Node* node, bool inside_built_in_input);
// Whether text walkers read a newline before and after the node: block-level boxes (not table
// cells, floats, out-of-flow boxes, ruby text, the body's own box or ruby annotations), table rows
// of tables that are not inline, and without a layout node a fixed list of block tags.
bool NodeCallsForNewlinesAround(const Node* node);
// NodeCallsForNewlinesAround, and a node after it (a following sibling of it or of an ancestor,
// up to a shadow root) is laid out.
bool NodeCallsForNewlineAfter(const Node* node, TextWalkTree tree);
// Whether a laid-out cell comes before `cell` in its row.
bool LayoutTableCellBefore(const Node* cell, TextWalkTree tree);
// Whether the row before `cell`'s row has a laid-out cell in its column.
bool LayoutTableCellAbove(const Node* cell);
// A laid-out table cell with a laid-out cell before it in its row: a tab stands before its text.
bool NodeCallsForTab(const Node* node, TextWalkTree tree);

// Whether a node's box clips its overflow and has no width or no height (the layout view aside):
// nothing inside it shows, except what escapes the clip by absolute or fixed positioning.
bool FullyClipsContents(const Node* node);

// One bit per open level of a walk: whether that node is fully clipped. The first 32 levels live
// inline; deeper walks grow a vector.
class ClippedContentStack {
 public:
  // Pushes true for a node that clips all its content away, and for a node inside such a node
  // that does not escape its clip (an absolutely or fixed positioned box escapes it).
  void Push(const Node* node);
  void Pop() {
    if (count_ > 0) --count_;
  }
  bool Top() const { return count_ > 0 && Bit(count_ - 1); }
  int32_t Count() const { return count_; }
  // Pushes the node's ancestors in `tree` from the topmost down, then the node.
  void SetUpForNode(const Node* node, TextWalkTree tree = TextWalkTree::kNodeTree);

 private:
  static constexpr int32_t kBitsPerWord = 32;
  bool Bit(int32_t i) const;
  void PushBit(bool bit);

  int32_t count_ = 0;
  uint32_t first_word_ = 0;
  // Words for levels 32 and up.
  std::vector<uint32_t> more_words_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_TEXT_WALKER_NODE_RULES_H_
