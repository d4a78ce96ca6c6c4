// BoxLayoutNode: a layout node that is a box: margins, a frame rectangle (location in its
// container's space, border-box size) and the sizes layout caches, -64 until computed. Rare
// data (override sizes) is made only when a setter needs it.
//
//   box->geometry().frame_rect = runtime_base::SubpixelRect::FromInt(8, 8, 784, 20);
//   box->EnsureRareData().override_content_logical_width = width;
//
// Main thread.

#ifndef ENGINE_LAYOUT_BOX_LAYOUT_NODE_H_
#define ENGINE_LAYOUT_BOX_LAYOUT_NODE_H_

#include <memory>

#include "engine/layout/layout_node.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/layout/subpixel_length.h"

namespace engine {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelRect;

// The fields a box keeps only when a setter asks for one.
struct BoxRareData {
  SubpixelLength override_content_logical_width = SubpixelLength::Indefinite();
  SubpixelLength override_content_logical_height = SubpixelLength::Indefinite();
  // Bit 0: an override containing-block content logical width is set; bit 1: a height.
  uint8_t override_flags = 0;
  SubpixelLength override_containing_block_content_logical_width;
  SubpixelLength override_containing_block_content_logical_height;
};

class BoxLayoutNode : public LayoutNode {
 public:
  explicit BoxLayoutNode(Node* node);
  ~BoxLayoutNode() override;

  runtime_base::LayoutBoxGeometry* box_geometry() override { return &geometry_; }
  runtime_base::LayoutBoxGeometry& geometry() { return geometry_; }
  const runtime_base::LayoutBoxGeometry& geometry() const { return geometry_; }
  const SubpixelRect& FrameRect() const { return geometry_.frame_rect; }

  BoxRareData* rare_data() const { return rare_data_.get(); }
  BoxRareData& EnsureRareData();

  // Logical setters (horizontal writing mode: top is y, height is height). A changed value
  // outside layout records the paint marks.
  void SetLogicalTop(SubpixelLength value);
  void SetLogicalHeight(SubpixelLength value);
  void SetLogicalLeft(SubpixelLength value);
  void SetLogicalWidth(SubpixelLength value);

  // The margins after collapsing (blocks override them).
  virtual SubpixelLength CollapsedMarginBefore() const;
  virtual SubpixelLength CollapsedMarginAfter() const;

 private:
  void StoreWithPaintMarks(SubpixelLength* field, SubpixelLength value);

  runtime_base::LayoutBoxGeometry geometry_;
  std::unique_ptr<BoxRareData> rare_data_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_BOX_LAYOUT_NODE_H_
