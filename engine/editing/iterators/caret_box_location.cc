/*
 * Resolves a DOM or flat tree position to a text box, its line and a caret offset, then answers
 * questions about bidirectional runs by comparing the levels of boxes next to each other on that
 * line. Both Compute functions get the box from the caret box lookup and pass it through
 * FromCaretBox, which falls back to a bare layout node when no text box shows the caret. The edge
 * tests underlie the level, boundary and same-place queries, while the run walks step over the
 * line's leaf boxes directly. The geometry queries rebuild a position from the stored node and
 * offset and map its caret rectangle into the document.
 */
#include "engine/editing/iterators/caret_box_location.h"

#include <cmath>
#include <utility>

#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

using runtime_base::RootLineBox;
using runtime_base::SubpixelRect;
using runtime_base::TextBox;

namespace {

bool IsLineBreak(const TextBox* box) { return InlineBoxIsLineBreak(box); }
// A missing box counts as level 0, so the end of a line compares like plain left-to-right text.
int32_t LevelOf(const TextBox* box) { return box != nullptr ? box->bidi_level : 0; }

gfx2d::IntRect EnclosingIntRect(const gfx2d::FloatRect& bounds) {
  const int32_t left = static_cast<int32_t>(std::floor(bounds.x));
  const int32_t top = static_cast<int32_t>(std::floor(bounds.y));
  const int32_t right = static_cast<int32_t>(std::ceil(bounds.x + bounds.width));
  const int32_t bottom = static_cast<int32_t>(std::ceil(bounds.y + bounds.height));
  return {left, top, right - left, bottom - top};
}

// The child a position points at, by the given child walks; null for the anchor itself.
template <typename FirstChild, typename LastChild, typename ChildAt>
Node* PointedChild(Node* anchor, AnchorKind kind, int32_t offset, FirstChild first,
                   LastChild last, ChildAt at) {
  // The children of an anchor without layout are not looked at; LayoutOfPointed then yields null
  // as well.
  if (anchor == nullptr || anchor->GetLayoutNode() == nullptr) return nullptr;
  switch (kind) {
    case AnchorKind::Before:
    case AnchorKind::After:
      return nullptr;
    case AnchorKind::BeforeChildren:
      return first(anchor);
    case AnchorKind::AfterChildren:
      return last(anchor);
    case AnchorKind::Offset:
      break;
  }
  // An anchor without children, such as a text node, stands for itself: its offset does not select
  // a child.
  if (first(anchor) == nullptr) return nullptr;
  // The sign is tested before the cast because -1 would turn into a huge unsigned index. An offset
  // that finds no child, such as 3 among three children, selects the last one.
  Node* child = offset >= 0 ? at(anchor, static_cast<uint32_t>(offset)) : nullptr;
  return child != nullptr ? child : last(anchor);
}

// A child that has no layout of its own is represented by its anchor's layout node.
const LayoutNode* LayoutOfPointed(Node* anchor, Node* child) {
  if (child != nullptr && child->GetLayoutNode() != nullptr) return child->GetLayoutNode();
  return anchor != nullptr ? anchor->GetLayoutNode() : nullptr;
}

}  // namespace

const LayoutNode* LayoutObjectForPosition(const Position& position) {
  Node* anchor = position.AnchorNode();
  Node* child = PointedChild(
      anchor, position.Kind(), position.StoredOffset(), [](Node* n) { return n->firstChild(); },
      [](Node* n) { return n->lastChild(); }, [](Node* n, uint32_t i) { return n->ChildAt(i); });
  return LayoutOfPointed(anchor, child);
}

const LayoutNode* LayoutObjectForPositionInFlatTree(const FlatPosition& position) {
  Node* anchor = position.AnchorNode();
  Node* child = PointedChild(
      anchor, position.Kind(), position.StoredOffset(),
      [](Node* n) { return FlatTreeFirstChild(n); }, [](Node* n) { return FlatTreeLastChild(n); },
      [](Node* n, uint32_t i) { return FlatTreeChildAt(n, i); });
  return LayoutOfPointed(anchor, child);
}

// Climbs from the position's layout node through its parents. Nodes skipped here are never
// compared, so passing an anonymous `layout_object` gives false even when it is an ancestor.
bool LayoutObjectContainsPosition(const LayoutNode* layout_object, const Position& position) {
  if (layout_object == nullptr) return false;
  for (const LayoutNode* at = LayoutObjectForPosition(position); at != nullptr;
       at = at->Parent()) {
    if (at->IsAnonymous() || at->GetNode() == nullptr) continue;
    if (at == layout_object) return true;
  }
  return false;
}

CaretBoxLocation CaretBoxLocation::FromCaretBox(const Position& position,
                                                const LayoutNode* fallback, const TextBox* box,
                                                const RootLineBox* line, const LayoutNode* block,
                                                int32_t offset) {
  (void)position;
  (void)block;
  // The line is dropped together with the box, so both neighbours of such a location are null and
  // its levels are 0.
  if (box == nullptr) return CaretBoxLocation(fallback, nullptr, nullptr, offset);
  // The layout node comes from the box, not from the position, because the box that shows the
  // caret may belong to another node than the one pointed at.
  return CaretBoxLocation(static_cast<const LayoutNode*>(box->node), box, line, offset);
}

CaretBoxLocation CaretBoxLocation::Compute(const Position& position, Affinity affinity) {
  if (position.IsNull()) return CaretBoxLocation();
  const int32_t primary = PrimaryDirectionOf(position.AnchorNode());
  const CaretBox caret = InlineBoxForCaret(position, affinity, primary);
  return FromCaretBox(position, LayoutObjectForPosition(position), caret.box, caret.line,
                      caret.block, caret.offset);
}

CaretBoxLocation CaretBoxLocation::ComputeInFlatTree(const FlatPosition& position,
                                                     Affinity affinity) {
  if (position.IsNull()) return CaretBoxLocation();
  const int32_t primary = PrimaryDirectionOf(position.AnchorNode());
  const CaretBox caret = InlineBoxForCaretInFlatTree(position, affinity, primary);
  return FromCaretBox(DomTreePositionOf(position), LayoutObjectForPositionInFlatTree(position),
                      caret.box, caret.line, caret.block, caret.offset);
}

const TextBox* CaretBoxLocation::LeftNeighbour() const {
  if (!left_known_) {
    // A separate flag records that the lookup was done, since null is a valid answer and must not
    // trigger the search again.
    left_known_ = true;
    left_ = box_ != nullptr && line_ != nullptr ? runtime_base::InlineBoxPreviousLeaf(*line_, box_)
                                                 : nullptr;
    if (IsLineBreak(left_)) left_ = nullptr;
  }
  return left_;
}

const TextBox* CaretBoxLocation::RightNeighbour() const {
  if (!right_known_) {
    right_known_ = true;
    right_ = box_ != nullptr && line_ != nullptr ? runtime_base::InlineBoxNextLeaf(*line_, box_)
                                                  : nullptr;
    if (IsLineBreak(right_)) right_ = nullptr;
  }
  return right_;
}

// In a right-to-left box the leftmost offset is the maximum: one covering offsets 3 to 6 has its
// left edge at 6. Where minimum and maximum coincide, the caret is at both edges at once.
bool CaretBoxLocation::AtLeftEdge() const {
  return box_ != nullptr && caret_offset_ == TextBoxCaretLeftmostOffset(*box_);
}

bool CaretBoxLocation::AtRightEdge() const {
  return box_ != nullptr && caret_offset_ == TextBoxCaretRightmostOffset(*box_);
}

// Between a level 0 box on the left and a level 1 box on the right, a caret at the first box's
// right edge has level 0 on its left and 1 on its right.
int32_t CaretBoxLocation::LevelOnLeft() const {
  if (box_ == nullptr) return 0;
  if (AtLeftEdge()) return LevelOf(LeftNeighbour());
  return LevelOf(box_);
}

int32_t CaretBoxLocation::LevelOnRight() const {
  if (box_ == nullptr) return 0;
  if (AtRightEdge()) return LevelOf(RightNeighbour());
  return LevelOf(box_);
}

// `box` must be non-null and lie on this location's line, which the new location keeps; its
// neighbours are looked up afresh.
CaretBoxLocation CaretBoxLocation::AtLeftEdgeOf(const TextBox* box) const {
  return CaretBoxLocation(static_cast<const LayoutNode*>(box->node), box, line_,
                          TextBoxCaretLeftmostOffset(*box));
}

CaretBoxLocation CaretBoxLocation::AtRightEdgeOf(const TextBox* box) const {
  return CaretBoxLocation(static_cast<const LayoutNode*>(box->node), box, line_,
                          TextBoxCaretRightmostOffset(*box));
}

// Walks left while the levels stay at or above `level`. On a line with levels 0, 1, 2, 1, 0,
// starting from the 2 with `level` 1, it takes in the 1 before it, stops at the 0 and returns the
// left edge of that 1.
CaretBoxLocation CaretBoxLocation::LeftBoundaryOfRun(int32_t level) const {
  if (box_ == nullptr || LevelOf(box_) < level || line_ == nullptr) return CaretBoxLocation();
  const TextBox* last = box_;
  for (const TextBox* left = runtime_base::InlineBoxPreviousLeaf(*line_, last);
       left != nullptr && !IsLineBreak(left) && LevelOf(left) >= level;
       left = runtime_base::InlineBoxPreviousLeaf(*line_, left)) {
    last = left;
  }
  return AtLeftEdgeOf(last);
}

CaretBoxLocation CaretBoxLocation::RightBoundaryOfRun(int32_t level) const {
  if (box_ == nullptr || LevelOf(box_) < level || line_ == nullptr) return CaretBoxLocation();
  const TextBox* last = box_;
  for (const TextBox* right = runtime_base::InlineBoxNextLeaf(*line_, last);
       right != nullptr && !IsLineBreak(right) && LevelOf(right) >= level;
       right = runtime_base::InlineBoxNextLeaf(*line_, right)) {
    last = right;
  }
  return AtRightEdgeOf(last);
}

// A boundary can be seen from either side: from the left edge of the run's first box, or from the
// right edge of the lower box just before it. Mode 1 ignores `level` and compares the two touching
// boxes only.
bool CaretBoxLocation::IsAtLeftBoundaryOfRun(int32_t mode, int32_t level) const {
  if (box_ == nullptr) return false;
  const int32_t own = LevelOf(box_);
  if (AtLeftEdge()) {
    const TextBox* left = LeftNeighbour();
    if (mode == 1) return left == nullptr || LevelOf(left) < own;
    // The null test is needed besides the level test: with `level` 0 a missing neighbour also has
    // level 0, which is not below it, yet the line's end still bounds the run.
    return own >= level && (left == nullptr || LevelOf(left) < level);
  }
  if (AtRightEdge()) {
    const TextBox* right = RightNeighbour();
    if (mode == 1) return right != nullptr && LevelOf(right) > own;
    // The caret's own box must be below `level`. With own level 0, right level 1 and `level` 1 a
    // run starts here; with own level 1 the run already includes this box, so there is no
    // boundary.
    return right != nullptr && own < level && LevelOf(right) >= level;
  }
  return false;
}

// Mirrors the left test: the right edge of the run's last box, or the left edge of the lower box
// that follows it.
bool CaretBoxLocation::IsAtRightBoundaryOfRun(int32_t mode, int32_t level) const {
  if (box_ == nullptr) return false;
  const int32_t own = LevelOf(box_);
  if (AtRightEdge()) {
    const TextBox* right = RightNeighbour();
    if (mode == 1) return right == nullptr || LevelOf(right) < own;
    return own >= level && (right == nullptr || LevelOf(right) < level);
  }
  if (AtLeftEdge()) {
    const TextBox* left = LeftNeighbour();
    if (mode == 1) return left != nullptr && LevelOf(left) > own;
    return left != nullptr && own < level && LevelOf(left) >= level;
  }
  return false;
}

bool CaretBoxLocation::IsSameVisualPlace(const CaretBoxLocation& a, const CaretBoxLocation& b) {
  if (a.layout_object_ == b.layout_object_ && a.box_ == b.box_ &&
      a.caret_offset_ == b.caret_offset_) {
    return true;
  }
  if (a.box_ == nullptr || b.box_ == nullptr) return false;
  // Touching edges can carry different offsets. If a left-to-right box covers 0 to 3 and a
  // right-to-left box after it covers 3 to 6, offset 3 in the first and 6 in the second are the
  // same spot.
  if (a.AtLeftEdge() && b.AtRightEdge() && a.LeftNeighbour() == b.box_) return true;
  if (a.AtRightEdge() && b.AtLeftEdge() && a.RightNeighbour() == b.box_) return true;
  return false;
}

Position CaretBoxLocation::LeftPosition() const {
  const TextBox* box = box_;
  int32_t offset = caret_offset_;
  if (!AtLeftEdge()) {
    box = LeftNeighbour();
    if (box == nullptr) return Position();
    offset = TextBoxCaretRightmostOffset(*box);
  }
  if (box == nullptr) return Position();
  Node* node = static_cast<const LayoutNode*>(box->node)->GetNode();
  return node != nullptr ? Position::FromNodeAndOffset(node, offset) : Position();
}

Position CaretBoxLocation::RightPosition() const {
  const TextBox* box = box_;
  int32_t offset = caret_offset_;
  if (!AtRightEdge()) {
    box = RightNeighbour();
    if (box == nullptr) return Position();
    offset = TextBoxCaretLeftmostOffset(*box);
  }
  if (box == nullptr) return Position();
  Node* node = static_cast<const LayoutNode*>(box->node)->GetNode();
  return node != nullptr ? Position::FromNodeAndOffset(node, offset) : Position();
}

gfx2d::IntRect CaretBoxLocation::AbsoluteCaretRect() const {
  if (layout_object_ == nullptr) return gfx2d::IntRect();
  const LayoutNode* layout_node = nullptr;
  Node* node = layout_object_->GetNode();
  if (node == nullptr) return gfx2d::IntRect();
  PositionWithAffinity at{Position::FromNodeAndOffset(node, caret_offset_),
                          Affinity::kDownstream};
  // Without a box the stored offset came from the original position, whose anchor may be the
  // parent of this node, so it cannot be used as an offset here.
  if (box_ == nullptr) at.position = Position(node, AnchorKind::Before);
  const SubpixelRect local = CaretRectInLayoutNode(at, &layout_node);
  const gfx2d::IntRect snapped = runtime_base::PixelSnappedRect(local);
  // The test runs on the snapped size, so a rectangle that snaps to no width or height is reported
  // as empty.
  if (snapped.width <= 0 || snapped.height <= 0 || layout_node == nullptr) {
    return gfx2d::IntRect();
  }
  runtime_base::GeometryMappingState mapping =
      runtime_base::GeometryMappingState::ToDocument(*layout_node);
  // Content moves against the scroll offset: with the block scrolled by 30, a caret at 100 in its
  // contents is mapped from 70.
  mapping.AddOffset(runtime_base::SubpixelPoint{} - layout_node->ContentsScrollOffset());
  // The mapping may turn the rectangle into a general quad, so its bounding box is taken before
  // rounding outwards.
  return EnclosingIntRect(mapping.MapQuad(SubpixelRect::FromIntRect(snapped)).BoundingBox());
}

void CaretBoxLocation::SelectionBoundEdge(SelectionBoundEdgeRecord* out, bool is_start) const {
  *out = SelectionBoundEdgeRecord();
  if (layout_object_ == nullptr) return;
  const gfx2d::IntRect rect = AbsoluteCaretRect();
  const runtime_base::ComputedStyle* style = layout_object_->style();
  const uint32_t mode = style != nullptr ? style->GetWritingMode() : 0;
  // Note: the points stay in document coordinates; the caret's scroll container is the document
  // itself until boxes that scroll report their own bounds.
  if (mode == runtime_base::kHorizontalWritingMode) {
    // Horizontal text uses the caret's left side from top to bottom: a rectangle at (10, 20) sized
    // 1 by 16 gives (10, 20) and (10, 36).
    out->first = {rect.x, rect.y};
    out->second = {rect.x, rect.y + rect.height};
  } else {
    out->first = {rect.x, rect.y};
    out->second = {rect.x + rect.width, rect.y};
    // In vertical text the edge runs along the caret's top side, and a start bound reverses it: a
    // rectangle at (10, 20) sized 16 by 1 gives (26, 20) then (10, 20).
    if (is_start) std::swap(out->first, out->second);
  }
  out->vertical_right_to_left = mode == runtime_base::kVerticalRightToLeftWritingMode;
}

}  // namespace engine
