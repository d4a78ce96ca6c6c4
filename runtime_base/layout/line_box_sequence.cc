#include "runtime_base/layout/line_box_sequence.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/text/text_boundary_iterator.h"
#include "runtime_base/layout/layout_node_base.h"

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

// The ancestors of `node` from the root down to it.
std::vector<const LayoutNodeBase*> PathFromRoot(const LayoutNodeBase* node) {
  std::vector<const LayoutNodeBase*> path;
  for (; node != nullptr; node = node->parent()) path.push_back(node);
  std::reverse(path.begin(), path.end());
  return path;
}

// Whether `a` comes before `b` in tree order (an ancestor before its descendants).
bool PrecedesInTree(const LayoutNodeBase* a, const LayoutNodeBase* b) {
  if (a == b) return false;
  const std::vector<const LayoutNodeBase*> path_a = PathFromRoot(a);
  const std::vector<const LayoutNodeBase*> path_b = PathFromRoot(b);
  size_t depth = 0;
  while (depth < path_a.size() && depth < path_b.size() && path_a[depth] == path_b[depth]) {
    ++depth;
  }
  if (depth == path_a.size()) return true;
  if (depth == path_b.size()) return false;
  // Different trees compare by address, so the order is still total.
  if (depth == 0) return std::less<const LayoutNodeBase*>()(path_a[0], path_b[0]);
  for (const LayoutNodeBase* sibling = path_a[depth]; sibling != nullptr;
       sibling = sibling->next_sibling()) {
    if (sibling == path_b[depth]) return true;
  }
  return false;
}

}  // namespace

std::vector<const TextBox*> LeafBoxesInLogicalOrder(const RootLineBox& line) {
  std::vector<const TextBox*> leaves;
  leaves.reserve(line.text_boxes.size());
  for (const TextBox& box : line.text_boxes) leaves.push_back(&box);
  std::stable_sort(leaves.begin(), leaves.end(), [](const TextBox* a, const TextBox* b) {
    if (a->node != b->node) return PrecedesInTree(a->node, b->node);
    return a->start < b->start;
  });
  return leaves;
}

const TextBox* InlineBoxLogicalStartWithNode(const RootLineBox& line, LeafNodeTest has_node) {
  for (const TextBox* box : LeafBoxesInLogicalOrder(line)) {
    if (has_node(box->node)) return box;
  }
  return nullptr;
}

const TextBox* InlineBoxLogicalEndWithNode(const RootLineBox& line, LeafNodeTest has_node) {
  const std::vector<const TextBox*> leaves = LeafBoxesInLogicalOrder(line);
  for (auto it = leaves.rbegin(); it != leaves.rend(); ++it) {
    if (has_node((*it)->node)) return *it;
  }
  return nullptr;
}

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

const TextBox* NearestLeafAtLineLeft(const RootLineBox& line, SubpixelLength x,
                                     LeafNodeTest accept) {
  const TextBox* nearest = nullptr;
  SubpixelLength nearest_distance = SubpixelLength::Max();
  for (const TextBox& box : line.text_boxes) {
    if (accept != nullptr && !accept(box.node)) continue;
    if (x >= box.rect.x() && x < box.rect.MaxX()) return &box;
    const SubpixelLength distance = x < box.rect.x() ? box.rect.x() - x : x - box.rect.MaxX();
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
  // Only the edges between whole characters count: an offset inside a surrogate pair, a flag's
  // two regional indicators or a letter and its combining marks would split what is drawn as one.
  const LayoutTextRecord* record = box.node != nullptr ? box.node->layout_text() : nullptr;
  const std::u16string* text = record != nullptr ? &record->collapsed().text() : nullptr;
  std::optional<base::TextBoundaryIterator> characters;
  if (text != nullptr && box.start + count - 1 <= static_cast<int32_t>(text->size())) {
    characters.emplace(text->data(), text->size(), base::kTextBoundaryCharacters);
    if (!characters->Initialize()) characters.reset();
  }
  int32_t best = 0;
  SubpixelLength best_distance = SubpixelLength::Max();
  for (int32_t i = 0; i < count; ++i) {
    if (characters.has_value() && i > 0 && i < count - 1 &&
        !characters->IsCharacterBoundary(static_cast<size_t>(box.start + i))) {
      continue;
    }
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

namespace runtime_base {

// The boxes of the lines sorted by the node they show, each node's in line order: `*_nodes[i]`
// is the node of `*_boxes[i]`.
struct LineBoxSequence::NodeIndex {
  std::vector<const LayoutNodeBase*> text_nodes;
  std::vector<const TextBox*> text_boxes;
  std::vector<const LayoutNodeBase*> part_nodes;
  std::vector<const InlineBoxFragment*> parts;
};

namespace {

// Fills `nodes` and `boxes` from (node, box) pairs in line order, sorted by node and, for one
// node, kept in line order.
template <typename Box>
void SortByNode(std::vector<std::pair<const LayoutNodeBase*, const Box*>>& pairs,
                std::vector<const LayoutNodeBase*>* nodes, std::vector<const Box*>* boxes) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return std::less<const LayoutNodeBase*>()(a.first, b.first);
  });
  nodes->reserve(pairs.size());
  boxes->reserve(pairs.size());
  for (const auto& [node, box] : pairs) {
    nodes->push_back(node);
    boxes->push_back(box);
  }
}

// The run of `boxes` whose nodes are `node`.
template <typename Box>
std::pair<const Box* const*, const Box* const*> RunOf(
    const std::vector<const LayoutNodeBase*>& nodes, const std::vector<const Box*>& boxes,
    const LayoutNodeBase* node) {
  auto [first, last] =
      std::equal_range(nodes.begin(), nodes.end(), node, std::less<const LayoutNodeBase*>());
  const Box* const* base = boxes.data();
  return {base + (first - nodes.begin()), base + (last - nodes.begin())};
}

}  // namespace

LineBoxSequence::LineBoxSequence(const LineBoxSequence& other) : lines_(other.lines_) {}

LineBoxSequence& LineBoxSequence::operator=(const LineBoxSequence& other) {
  lines_ = other.lines_;
  DropIndex();
  layout_record_.reset();
  return *this;
}

LineBoxSequence::LineBoxSequence() = default;

LineBoxSequence::~LineBoxSequence() = default;

void LineBoxSequence::DropIndex() {
  index_.reset();
  index_declined_ = false;
}

const LineBoxSequence::NodeIndex* LineBoxSequence::Index() const {
  if (index_ != nullptr || index_declined_) return index_.get();
  size_t count = 0;
  for (const RootLineBox& line : lines_) count += line.text_boxes.size() + line.inline_boxes.size();
  if (count < kIndexedBoxCount) {
    index_declined_ = true;
    return nullptr;
  }
  auto index = std::make_unique<NodeIndex>();
  std::vector<std::pair<const LayoutNodeBase*, const TextBox*>> text;
  std::vector<std::pair<const LayoutNodeBase*, const InlineBoxFragment*>> parts;
  for (const RootLineBox& line : lines_) {
    for (const TextBox& box : line.text_boxes) text.emplace_back(box.node, &box);
    for (const InlineBoxFragment& part : line.inline_boxes) parts.emplace_back(part.node, &part);
  }
  SortByNode(text, &index->text_nodes, &index->text_boxes);
  SortByNode(parts, &index->part_nodes, &index->parts);
  index_ = std::move(index);
  return index_.get();
}

std::pair<const TextBox* const*, const TextBox* const*> LineBoxSequence::IndexedTextBoxes(
    const LayoutNodeBase* node) const {
  return RunOf(index_->text_nodes, index_->text_boxes, node);
}

std::pair<const InlineBoxFragment* const*, const InlineBoxFragment* const*>
LineBoxSequence::IndexedParts(const LayoutNodeBase* node) const {
  return RunOf(index_->part_nodes, index_->parts, node);
}

}  // namespace runtime_base
