/*
 * Turns the row and column lengths held by a frameset element into a pixel grid and puts the child
 * boxes into it. Layout settles the outer size, takes the borders off, and has
 * ShareFrameSetLengths resolve each axis on its own. It then writes every cell's size into its
 * child as an override and lays the child out where needed. A nested FrameSetBox reads that
 * override as its own size, so sizes flow from the outermost frameset inwards.
 */
#include "engine/frame/page/frame_set_box.h"

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "engine/frame/page/frame_set_element.h"
#include "engine/layout/element_box_factories.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

LayoutNode* FrameSetBoxFactory(Element& element, const ComputedStyle& style) {
  // The cast is checked at run time, so an element of another class yields null instead of a box
  // with a wrong element pointer.
  auto* frame_set = dynamic_cast<FrameSetElement*>(&element);
  return frame_set != nullptr ? new FrameSetBox(frame_set) : nullptr;
}

// Starts at the node itself and climbs the parents; null when the node is not in a tree that has a
// view, which callers must handle.
const LayoutView* ViewOf(const LayoutNode* node) {
  for (; node != nullptr; node = node->Parent()) {
    if (node->IsOfKind(kLayoutKindView)) return static_cast<const LayoutView*>(node);
  }
  return nullptr;
}

// Shares `extra` pixels (may be negative) among `sizes[i]` for the indices in `among`, in
// proportion to their sizes (evenly when all are 0); the last takes what rounding leaves.
void ShareInProportion(std::vector<int64_t>& sizes, const std::vector<size_t>& among,
                       int64_t extra) {
  if (among.empty() || extra == 0) return;
  int64_t total = 0;
  // The total is taken before any size changes, so every share is worked out from the original
  // sizes. For example, sizes 100 and 300 with extra -100 get shares of -25 and -75, and end at 75
  // and 225.
  for (size_t i : among) total += sizes[i];
  int64_t given = 0;
  for (size_t k = 0; k < among.size(); ++k) {
    size_t i = among[k];
    // Note: in floating point, so that long lists of large sizes cannot overflow.
    int64_t share =
        k + 1 == among.size()
            ? extra - given
            : static_cast<int64_t>(
                  total > 0 ? static_cast<double>(extra) * static_cast<double>(sizes[i]) /
                                  static_cast<double>(total)
                            : static_cast<double>(extra) / static_cast<double>(among.size()));
    // Shares are cut to whole pixels and the last index takes the remainder, which can exceed its
    // own size when shrinking; the clamp keeps a size from going negative.
    sizes[i] = std::max<int64_t>(0, sizes[i] + share);
    given += share;
  }
}

}  // namespace

std::vector<int32_t> ShareFrameSetLengths(const std::vector<HtmlDimension>& lengths,
                                          int32_t available) {
  std::vector<HtmlDimension> cells = lengths;
  if (cells.empty()) cells.push_back({kDimensionPercentage, 100});
  available = std::max(available, 0);
  // Holds pixels for fixed and percentage cells, but for relative cells it holds the weight until
  // the sharing below replaces it with pixels.
  std::vector<int64_t> sizes(cells.size(), 0);
  std::vector<size_t> fixed, percent, relative;
  int64_t weights = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    // A negative length counts as 0. The upper caps below keep the conversions to integers in
    // range, however large the number in the attribute.
    const double value = std::max(cells[i].value, 0.0);
    if (cells[i].kind == kDimensionAbsolute) {
      sizes[i] = static_cast<int64_t>(std::min(value, 1e9));
      fixed.push_back(i);
    } else if (cells[i].kind == kDimensionPercentage) {
      // Percentages are of the whole available length, not of what the fixed cells leave: 25% of
      // 800 is 200 even beside a fixed cell of 700. The shrinking below settles such a clash.
      sizes[i] = static_cast<int64_t>(std::min(value, 1e6) * available / 100);
      percent.push_back(i);
    } else {
      // A bare "*" weighs 1.
      int64_t weight = value < 1 ? 1 : static_cast<int64_t>(std::min(value, 1e6));
      sizes[i] = weight;
      weights += weight;
      relative.push_back(i);
    }
  }
  int64_t fixed_total = 0;
  for (size_t i : fixed) fixed_total += sizes[i];
  int64_t percent_total = 0;
  for (size_t i : percent) percent_total += sizes[i];
  // Fixed sizes come first; percentages and then relative cells share what is left.
  if (fixed_total > available) {
    ShareInProportion(sizes, fixed, available - fixed_total);
    // The fixed cells alone use up everything, so the others get nothing. Relative cells must be
    // reset too, or their weights would come out as pixels.
    for (size_t i : percent) sizes[i] = 0;
    for (size_t i : relative) sizes[i] = 0;
  } else {
    int64_t left = available - fixed_total;
    // With 800 available, a fixed 700 and 25%, the percentage cell wants 200 but only 100 is left,
    // so it shrinks to 100 and relative cells get 0.
    if (percent_total > left) {
      ShareInProportion(sizes, percent, left - percent_total);
      percent_total = left;
    }
    left -= percent_total;
    if (!relative.empty()) {
      int64_t given = 0;
      for (size_t k = 0; k < relative.size(); ++k) {
        size_t i = relative[k];
        // The last relative cell takes the remainder so that no pixel is lost to rounding: "*,2*"
        // over 100 pixels gives 33 and 67.
        int64_t share =
            k + 1 == relative.size()
                ? left - given
                : static_cast<int64_t>(static_cast<double>(left) * static_cast<double>(sizes[i]) /
                                       static_cast<double>(weights));
        sizes[i] = share;
        given += share;
      }
    } else if (left > 0) {
      std::vector<size_t> others = fixed;
      others.insert(others.end(), percent.begin(), percent.end());
      // Back in cell order, so that the rounding remainder goes to the last cell of the row or
      // column and not to the last percentage cell.
      std::sort(others.begin(), others.end());
      ShareInProportion(sizes, others, left);
    }
  }
  std::vector<int32_t> result;
  result.reserve(sizes.size());
  for (int64_t size : sizes) result.push_back(static_cast<int32_t>(std::max<int64_t>(size, 0)));
  return result;
}

FrameSetBox::FrameSetBox(FrameSetElement* element) : BlockFlowBox(element), element_(element) {}

void FrameSetBox::Layout() {
  // The frameset fills the room it is given: a cell of its parent frameset, else the viewport.
  BoxExtraData* extra = rare_data();
  const LayoutView* view = ViewOf(this);
  int32_t width = view != nullptr ? view->viewport_width() : 0;
  int32_t height = view != nullptr ? view->viewport_height() : 0;
  // Each axis is decided separately: an override set by the outer frameset's Layout wins over the
  // viewport.
  if (extra != nullptr && !extra->override_content_logical_width.IsIndefinite()) {
    width = extra->override_content_logical_width.ToInt();
  }
  if (extra != nullptr && !extra->override_content_logical_height.IsIndefinite()) {
    height = extra->override_content_logical_height.ToInt();
  }
  SetLogicalWidth(SubpixelLength::FromInt(width));
  SetLogicalHeight(SubpixelLength::FromInt(height));

  const int32_t border = element_->LaidOutBorder();
  // At least 1, to match the single cell ShareFrameSetLengths makes of an empty list; it also
  // keeps cells - 1 below from wrapping around.
  const size_t row_count = std::max<size_t>(element_->row_lengths().size(), 1);
  const size_t column_count = std::max<size_t>(element_->column_lengths().size(), 1);
  // Borders lie only between cells, so there is one fewer than there are cells: 600 pixels, 3
  // columns and a border of 6 leave 588. The sum is 64-bit because a border may be as large as the
  // 32-bit range.
  auto room = [border](int32_t total, size_t cells) {
    int64_t left = static_cast<int64_t>(total) -
                   static_cast<int64_t>(border) * static_cast<int64_t>(cells - 1);
    return static_cast<int32_t>(std::max<int64_t>(left, 0));
  };
  const std::vector<int32_t> rows =
      ShareFrameSetLengths(element_->row_lengths(), room(height, row_count));
  const std::vector<int32_t> columns =
      ShareFrameSetLengths(element_->column_lengths(), room(width, column_count));

  size_t cell = 0;
  int32_t y = 0;
  int32_t x = 0;
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsBox()) continue;
    auto* box = static_cast<BoxLayoutNode*>(child);
    // Cells fill row by row: with 2 columns, cell 3 is row 1, column 1. The test also guards the
    // indexing of rows and columns below.
    const bool placed = cell < rows.size() * columns.size();
    const size_t row = placed ? cell / columns.size() : 0;
    const size_t column = placed ? cell % columns.size() : 0;
    if (placed && column == 0) {
      x = 0;
      // Entering a new row moves down by the height of the row just finished plus one border; the
      // first row stays at 0.
      if (row > 0) y += rows[row - 1] + border;
    }
    const int32_t cell_width = placed ? columns[column] : 0;
    const int32_t cell_height = placed ? rows[row] : 0;
    BoxExtraData& child_extra = box->EnsureRareData();
    // The override is a content size, so the child's own border and padding come off the cell,
    // down to 0 when they are larger than it.
    const SubpixelLength content_width =
        std::max(SubpixelLength::FromInt(cell_width) - box->BorderAndPaddingLogicalWidth(),
                 SubpixelLength::FromInt(0));
    const SubpixelLength content_height =
        std::max(SubpixelLength::FromInt(cell_height) - box->BorderAndPaddingLogicalHeight(),
                 SubpixelLength::FromInt(0));
    // Only a changed size forces the child to lay out again; otherwise it does so just when it was
    // already marked.
    if (child_extra.override_content_logical_width != content_width ||
        child_extra.override_content_logical_height != content_height) {
      child_extra.override_content_logical_width = content_width;
      child_extra.override_content_logical_height = content_height;
      box->SetFlagA(LayoutNode::kNeedsSelfLayout);
    }
    if (box->NeedsLayout()) box->Layout();
    box->SetLogicalLeft(SubpixelLength::FromInt(placed ? x : 0));
    box->SetLogicalTop(SubpixelLength::FromInt(placed ? y : 0));
    if (placed) x += cell_width + border;
    ++cell;
  }
  ClearNeedsLayout();
}

void InstallFrameSetBoxes() { AddElementBoxFactory(&FrameSetBoxFactory); }

}  // namespace engine
