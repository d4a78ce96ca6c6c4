// Line boxes: what laying out a block's inline children leaves behind. A block keeps one
// RootLineBox per line, top to bottom; each holds the TextBoxes of the text on it in visual
// order, each with the glyphs it paints, and the InlineBoxFragments of the inline boxes the line
// shows parts of, with the rectangle each part's background and borders cover there.
//
//   for (const runtime_base::RootLineBox& line : block->line_boxes()->lines()) {
//     for (const runtime_base::TextBox& box : line.text_boxes) PaintGlyphs(box);
//   }
//
// Every position is in the block's own space (its border box's top-left at 0, 0), in 1/64 px.
// Main thread.

#ifndef RUNTIME_BASE_LAYOUT_LINE_BOX_SEQUENCE_H_
#define RUNTIME_BASE_LAYOUT_LINE_BOX_SEQUENCE_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/text_blob.h"
#include "runtime_base/fonts/font.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/layout/subpixel_length.h"

namespace runtime_base {

class LayoutNodeBase;

// The blob a text box's glyphs were last painted as, with what it was made from: the box's block
// at `block_offset` in tree coordinates, the font, the glyph list and the box's pen start and
// baseline then. Painting the box again where none of that changed reuses the blob (layout makes
// a box's glyph list once and never rewrites it in place, so the list's address and length
// stand for its glyphs). A copy
// starts empty (the key names the glyph list of the box it was made for); a move keeps it with
// the glyphs it moves with.
struct PaintedTextBlob {
  PaintedTextBlob() = default;
  PaintedTextBlob(const PaintedTextBlob&) {}
  PaintedTextBlob& operator=(const PaintedTextBlob&) {
    *this = PaintedTextBlob();
    return *this;
  }
  PaintedTextBlob(PaintedTextBlob&&) = default;
  PaintedTextBlob& operator=(PaintedTextBlob&&) = default;

  base::RefPtr<gfx2d::TextBlob> blob;
  SubpixelPair block_offset;
  std::shared_ptr<const Font> font;
  const void* glyphs = nullptr;
  size_t glyph_count = 0;
  SubpixelLength x;
  SubpixelLength baseline;
};

// The part of one text layout node's text that one line shows in one direction.
struct TextBox {
  // The text layout node whose collapsed text the box shows.
  LayoutNodeBase* node = nullptr;
  // Offset and length in the node's collapsed text.
  int32_t start = 0;
  uint16_t length = 0;
  // The bidi embedding level (even: left to right).
  uint8_t bidi_level = 0;
  // The box's rectangle: its advance wide, its font's ascent plus descent tall.
  SubpixelRect rect;
  // The y of the baseline the glyphs sit on.
  SubpixelLength baseline;
  // The glyphs in visual order, their advances and offsets in 1/64 px from the box's left edge.
  std::vector<ShapedGlyph> glyphs;
  std::shared_ptr<const Font> font;
  // The advance of the box's characters before each offset, in logical order: entry i is the
  // width of the first i characters, so there are length + 1 entries and the last is the box's
  // width. What a range of the box's characters covers is read from it (empty: not measured).
  std::vector<SubpixelLength> character_edges;

  // The blob painting made of the glyphs last (see PaintedTextBlob). Main thread.
  mutable PaintedTextBlob painted;
};

// One part of an inline box (an inline-level box that is not atomic: a span, a link) on one
// line. Lines give an inline box's start edge (its margin, border and padding on the side its
// direction starts from) room where the box starts, and its end edge room where it ends, so a box
// broken across lines has its start edge on its first line only and its end edge on its last.
// A line holds one part of a box for each visually contiguous stretch of what the box shows
// there: bidi reordering may set text of other boxes between two stretches of its text. Of a
// box's parts on a line, the one furthest to its start side (the left-most from left to right)
// takes its start edge when the line holds it, and the one furthest to its end side its end edge.
struct InlineBoxFragment {
  const LayoutNodeBase* node = nullptr;
  // The part's border box: across what it holds, out to its border edges on the sides that
  // hold the box's start or end edge; as tall as the content area of the box's own font (its
  // ascent and descent about the box's baseline), grown by its top and bottom borders and
  // padding.
  SubpixelRect rect;
  // How deep the box sits: 1 for a box directly in the block.
  int32_t depth = 0;
  // Whether the part holds the box's start edge and its end edge.
  bool first = false;
  bool last = false;
};

// One line: its extent with leading, its baseline, the text boxes on it and the pieces of the
// inline boxes it shows.
struct RootLineBox {
  // The line's rectangle: from the start of the line to the end of its content (spaces hanging
  // at its end are not counted; the edges of inline boxes are), from line top to line bottom.
  SubpixelRect rect;
  SubpixelLength baseline;
  SubpixelLength line_top() const { return rect.y(); }
  SubpixelLength line_bottom() const { return rect.MaxY(); }
  // Selections cover the whole line.
  SubpixelLength selection_top() const { return line_top(); }
  SubpixelLength selection_bottom() const { return line_bottom(); }
  SubpixelLength logical_height() const { return rect.height(); }
  std::vector<TextBox> text_boxes;
  // The line was laid out with its nodes' first-line styles (LayoutNodeBase::FirstLineStyle):
  // its text paints in their colours and decorations.
  bool first_line_style = false;
  // The parts of the inline boxes on the line, from left to right, each box's part before the
  // parts of the boxes inside it.
  std::vector<InlineBoxFragment> inline_boxes;
  // The block-level box inside inline boxes that the line holds alone, if any: what it paints
  // comes between the lines before it and those after it.
  const LayoutNodeBase* block_box = nullptr;
  // The ellipsis a cut line ends with (TruncateLineWithEllipsis), painted after its text in the
  // style of the text box it follows; it stands for no characters (length 0).
  std::optional<TextBox> ellipsis;
};

// What the layout of a block's lines leaves beside them to tell, when the block is laid out
// again, whether they still stand as they are (each line layout reads only the records it makes).
// The sequence drops it whenever its lines are changed or cleared.
class LineLayoutRecord {
 public:
  virtual ~LineLayoutRecord() = default;
};

// The lines a block laid out last, and an index of them by layout node: the text boxes of one
// text node and the parts of one inline box, found without a walk of every line. The index is
// made from the lines on the first question that needs it and dropped by `mutable_lines` and
// `Clear`, so a caller that changes the lines through the reference `mutable_lines` gave must not
// ask the index again before it is done.
class LineBoxSequence {
 public:
  LineBoxSequence();
  // A copy has the lines, and makes an index of its own when asked.
  LineBoxSequence(const LineBoxSequence& other);
  LineBoxSequence& operator=(const LineBoxSequence& other);
  ~LineBoxSequence();

  const std::vector<RootLineBox>& lines() const { return lines_; }
  std::vector<RootLineBox>& mutable_lines() {
    DropIndex();
    layout_record_.reset();
    return lines_;
  }
  bool empty() const { return lines_.empty(); }
  void Clear() {
    lines_.clear();
    DropIndex();
    layout_record_.reset();
  }

  // The record the layout of the lines left (null: none, or the lines changed since).
  LineLayoutRecord* layout_record() const { return layout_record_.get(); }
  void set_layout_record(std::unique_ptr<LineLayoutRecord> record) {
    layout_record_ = std::move(record);
  }
  // Takes the record away (for its storage), leaving none.
  std::unique_ptr<LineLayoutRecord> TakeLayoutRecord() { return std::move(layout_record_); }

  // Calls `visit(const TextBox&)` for each text box showing `node`, line by line from the top
  // and in each line's order, as a walk of every line would meet them.
  template <typename Visit>
  void ForEachTextBoxOf(const LayoutNodeBase* node, Visit visit) const;
  // The same for the parts of the inline box `node` (`visit(const InlineBoxFragment&)`).
  template <typename Visit>
  void ForEachInlineBoxPartOf(const LayoutNodeBase* node, Visit visit) const;

 private:
  // Optimization: lines holding fewer boxes than this are walked; an index pays only when many
  // nodes of one block are asked about.
  static constexpr size_t kIndexedBoxCount = 64;
  struct NodeIndex;
  // The index, made when the lines hold at least kIndexedBoxCount boxes; null otherwise.
  const NodeIndex* Index() const;
  void DropIndex();
  // The text boxes and the inline box parts of `node`, in line order (the index must exist).
  std::pair<const TextBox* const*, const TextBox* const*> IndexedTextBoxes(
      const LayoutNodeBase* node) const;
  std::pair<const InlineBoxFragment* const*, const InlineBoxFragment* const*> IndexedParts(
      const LayoutNodeBase* node) const;

  std::vector<RootLineBox> lines_;
  mutable std::unique_ptr<NodeIndex> index_;
  // A copy starts without one: it stands for the lines it was made with, in their block.
  std::unique_ptr<LineLayoutRecord> layout_record_;
  // Whether the lines were counted and found too few for an index (reset with the index).
  mutable bool index_declined_ = false;
};

template <typename Visit>
void LineBoxSequence::ForEachTextBoxOf(const LayoutNodeBase* node, Visit visit) const {
  if (Index() != nullptr) {
    auto [first, last] = IndexedTextBoxes(node);
    for (; first != last; ++first) visit(**first);
    return;
  }
  for (const RootLineBox& line : lines_) {
    for (const TextBox& box : line.text_boxes) {
      if (box.node == node) visit(box);
    }
  }
}

template <typename Visit>
void LineBoxSequence::ForEachInlineBoxPartOf(const LayoutNodeBase* node, Visit visit) const {
  if (Index() != nullptr) {
    auto [first, last] = IndexedParts(node);
    for (; first != last; ++first) visit(**first);
    return;
  }
  for (const RootLineBox& line : lines_) {
    for (const InlineBoxFragment& part : line.inline_boxes) {
      if (part.node == node) visit(part);
    }
  }
}

// Leaf navigation over the boxes of a line, in visual order, for caret and selection movement.
// The leaves of a line are its text boxes. A box that is not on the given line has no neighbours
// there, and the answers are null at either end of the line.
const TextBox* InlineBoxFirstLeaf(const RootLineBox& line);
const TextBox* InlineBoxLastLeaf(const RootLineBox& line);
const TextBox* InlineBoxNextLeaf(const RootLineBox& line, const TextBox* box);
const TextBox* InlineBoxPreviousLeaf(const RootLineBox& line, const TextBox* box);
// The line of `lines` that holds `box`; null when none does.
const RootLineBox* InlineBoxRootOfLine(const LineBoxSequence& lines, const TextBox* box);
// The leaves of `line` in logical order: by the tree order of their layout nodes, and by start
// offset among the boxes of one node.
std::vector<const TextBox*> LeafBoxesInLogicalOrder(const RootLineBox& line);
// The first and the last leaf of `line` in logical order whose layout node `has_node` accepts
// (the caller's test for a box that shows a node of its own); null when none does.
using LeafNodeTest = bool (*)(const LayoutNodeBase* node);
const TextBox* InlineBoxLogicalStartWithNode(const RootLineBox& line, LeafNodeTest has_node);
const TextBox* InlineBoxLogicalEndWithNode(const RootLineBox& line, LeafNodeTest has_node);
// The leaf of `line` nearest to `x` along the line: the one that spans it, else the nearer of the
// first and last ones it lies beyond (null for a line without leaves). With `accept`, only the
// leaves whose layout node it accepts count (null when it accepts none).
const TextBox* NearestLeafAtLineLeft(const RootLineBox& line, SubpixelLength x,
                                     LeafNodeTest accept = nullptr);
// The offset, in the box's node's collapsed text, of the character boundary of `box` nearest to
// `x` (in the line's space): from box.start to box.start + box.length; right-to-left boxes count
// from their right edge. Offsets inside one user-perceived character (a surrogate pair, a flag,
// a letter with its combining marks) are never answered.
int32_t TextBoxOffsetForX(const TextBox& box, SubpixelLength x);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_LINE_BOX_SEQUENCE_H_
