/*
 * Answers questions about which text box comes where on a line, for a caller that holds a pointer
 * to a box or a position along the line. Neighbour and line lookups all go through one address
 * check, so a box counts only as the very element stored in the line's vector. The position
 * functions work in two steps: one picks the box nearest to x, the other turns x into a character
 * offset in that box.
 */
#include "runtime_base/layout/line_boxes.h"

#include <cstddef>
#include <functional>

namespace runtime_base {

namespace {

// The index of `box` among the line's boxes, or -1. Compared by address, so a copy of a box
// from elsewhere is not taken for it.
std::ptrdiff_t IndexOn(const RootLineBox& line, const TextBox* box) {
  // An empty line leaves at once, since its data pointer may be null.
  if (box == nullptr || line.text_boxes.empty()) return -1;
  const TextBox* first = line.text_boxes.data();
  // std::less orders pointers into unrelated arrays too, where the built-in < promises nothing;
  // the subtraction below is defined only once the range check has passed.
  const std::less<const TextBox*> before;
  if (before(box, first) || !before(box, first + line.text_boxes.size())) return -1;
  return box - first;
}

}  // namespace

const TextBox* InlineBoxFirstLeaf(const RootLineBox& line) {
  return line.text_boxes.empty() ? nullptr : &line.text_boxes.front();
}

const TextBox* InlineBoxLastLeaf(const RootLineBox& line) {
  return line.text_boxes.empty() ? nullptr : &line.text_boxes.back();
}

const TextBox* InlineBoxNextLeaf(const RootLineBox& line, const TextBox* box) {
  const std::ptrdiff_t index = IndexOn(line, box);
  if (index < 0 || index + 1 >= static_cast<std::ptrdiff_t>(line.text_boxes.size())) {
    return nullptr;
  }
  return &line.text_boxes[index + 1];
}

const TextBox* InlineBoxPreviousLeaf(const RootLineBox& line, const TextBox* box) {
  const std::ptrdiff_t index = IndexOn(line, box);
  // Covers both -1 (not on this line) and 0 (no box before it).
  return index <= 0 ? nullptr : &line.text_boxes[index - 1];
}

const RootLineBox* InlineBoxRootOfLine(const LineBoxSequence& lines, const TextBox* box) {
  for (const RootLineBox& line : lines.lines()) {
    if (IndexOn(line, box) >= 0) return &line;
  }
  return nullptr;
}

const TextBox* NearestLeafAtLineLeft(const RootLineBox& line, SubpixelLength x) {
  const TextBox* nearest = nullptr;
  SubpixelLength nearest_distance = SubpixelLength::Max();
  for (const TextBox& box : line.text_boxes) {
    if (x >= box.rect.x() && x < box.rect.MaxX()) return &box;
    const SubpixelLength distance = x < box.rect.x() ? box.rect.x() - x : x - box.rect.MaxX();
    // Strict, so of two equally near boxes the earlier wins. With boxes over [0, 10) and [10, 20),
    // x = 10 is at distance 0 from the first, yet the second spans it and is returned.
    if (distance < nearest_distance) {
      nearest = &box;
      nearest_distance = distance;
    }
  }
  return nearest;
}

int32_t TextBoxOffsetForX(const TextBox& box, SubpixelLength x) {
  const int32_t count = static_cast<int32_t>(box.character_edges.size());
  if (count == 0) {
    const SubpixelLength middle =
        box.rect.x() + SubpixelLength::FromRaw(box.rect.width().Raw() / 2);
    return x < middle ? box.start : box.start + box.length;
  }
  const bool right_to_left = (box.bidi_level & 1) != 0;
  // The advance from the box's start edge to x, in logical order.
  const SubpixelLength along = right_to_left ? box.rect.MaxX() - x : x - box.rect.x();
  int32_t best = 0;
  SubpixelLength best_distance = SubpixelLength::Max();
  for (int32_t i = 0; i < count; ++i) {
    const SubpixelLength edge = box.character_edges[i];
    const SubpixelLength distance = edge > along ? edge - along : along - edge;
    // Ties go to the earlier boundary.
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return box.start + best;
}

}  // namespace runtime_base
