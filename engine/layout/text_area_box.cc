#include "engine/layout/text_area_box.h"

#include <algorithm>
#include <memory>

#include "engine/html/forms/text_area_element.h"
#include "runtime_base/fonts/font.h"
#include "runtime_base/layout/text_style.h"

namespace engine {
namespace {

const TextAreaElement* AreaOf(const TextAreaBox& box) {
  return dynamic_cast<const TextAreaElement*>(box.GetNode());
}

}  // namespace

SubpixelLength TextAreaBox::ColumnsWidth() const {
  const TextAreaElement* area = AreaOf(*this);
  if (area == nullptr || style() == nullptr) return SubpixelLength();
  std::shared_ptr<const runtime_base::Font> font = runtime_base::FontForStyle(*style());
  if (font == nullptr) return SubpixelLength();
  // A face without a digit zero counts half an em per character.
  float advance = font->metrics().zero_advance;
  if (advance <= 0) advance = font->description().size / 2;
  // Rows and cols are positive and below 2^31; the product stays within the layout range.
  const double width = static_cast<double>(area->cols()) * advance;
  return SubpixelLength::FromDouble(std::min(width, 1.0e7));
}

SubpixelLength TextAreaBox::RowsHeight() const {
  const TextAreaElement* area = AreaOf(*this);
  if (area == nullptr || style() == nullptr) return SubpixelLength();
  std::shared_ptr<const runtime_base::Font> font = runtime_base::FontForStyle(*style());
  if (font == nullptr) return SubpixelLength();
  const SubpixelLength line = runtime_base::LineHeightFor(*style(), font->metrics());
  const double height = static_cast<double>(area->rows()) * static_cast<double>(line.ToFloat());
  return SubpixelLength::FromDouble(std::clamp(height, 0.0, 1.0e7));
}

runtime_base::SubpixelPair TextAreaBox::ContentIntrinsicWidths() {
  const SubpixelLength width = ColumnsWidth();
  return {width, width};
}

void TextAreaBox::ComputeLogicalHeight(SubpixelLength logical_height, SubpixelLength logical_top,
                                       LogicalExtentValues* values) const {
  if (StyleLogicalHeight().IsAuto() && AreaOf(*this) != nullptr) {
    logical_height = RowsHeight() + BorderAndPaddingLogicalHeight() + BlockDirectionScrollbar();
  }
  BlockFlowBox::ComputeLogicalHeight(logical_height, logical_top, values);
}

}  // namespace engine
