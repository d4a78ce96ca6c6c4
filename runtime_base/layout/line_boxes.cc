#include "runtime_base/layout/line_boxes.h"

#include <cstddef>
#include <functional>

namespace runtime_base {

namespace {

// The index of `box` among the line's boxes, or -1. Compared by address, so a copy of a box
// from elsewhere is not taken for it.
std::ptrdiff_t IndexOn(const RootLineBox& line, const TextBox* box) {
  if (box == nullptr || line.text_boxes.empty()) return -1;
  const TextBox* first = line.text_boxes.data();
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
  return index <= 0 ? nullptr : &line.text_boxes[index - 1];
}

const RootLineBox* InlineBoxRootOfLine(const LineBoxSequence& lines, const TextBox* box) {
  for (const RootLineBox& line : lines.lines()) {
    if (IndexOn(line, box) >= 0) return &line;
  }
  return nullptr;
}

}  // namespace runtime_base
