// The table of placed floats' shapes.

#include "engine/layout/float_shape_record.h"

#include <unordered_map>
#include <utility>

#include "engine/layout/box_layout_node.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The table is made on a thread's first call and held through a pointer, so it is not destroyed
// when the thread ends.
std::unordered_map<const BoxLayoutNode*, FloatShapeRecord>& Records() {
  static thread_local auto* const records =
      new std::unordered_map<const BoxLayoutNode*, FloatShapeRecord>();
  return *records;
}

}  // namespace

bool FloatShapeRecord::UsesShape(const BoxLayoutNode& box) {
  const runtime_base::ComputedStyle* style = box.style();
  return box.IsFloating() && style != nullptr && style->extra().shape_outside.get() != nullptr;
}

// The style is checked before the table, so a record from an earlier placement stays hidden once
// the box stops floating or loses its shape.
const FloatShapeRecord* FloatShapeRecord::ForBox(const BoxLayoutNode& box) {
  if (!UsesShape(box)) return nullptr;
  auto found = Records().find(&box);
  return found != Records().end() ? &found->second : nullptr;
}

void FloatShapeRecord::Update(const BoxLayoutNode& box,
                              std::shared_ptr<const FloatAreaShape> shape) {
  if (shape == nullptr) {
    Forget(&box);
    return;
  }
  // Margins are copied here, so a later margin change reaches the record at the next Update.
  const runtime_base::BoxOutsets& margins = box.geometry().margins;
  Records().insert_or_assign(
      &box, FloatShapeRecord(std::move(shape), margins.left.ToFloat(), margins.top.ToFloat()));
}

void FloatShapeRecord::Forget(const BoxLayoutNode* box) {
  std::unordered_map<const BoxLayoutNode*, FloatShapeRecord>& records = Records();
  // The pointer serves as a key and is not dereferenced.
  if (!records.empty()) records.erase(box);
}

// With a left margin of 10, edges 0 and 50 become -10 and 40.
gfx2d::Rect FloatShapeRecord::PhysicalBoundingBox() const {
  gfx2d::Rect bounds = shape_->Bounds();
  bounds.left -= margin_left_;
  bounds.right -= margin_left_;
  bounds.top -= margin_top_;
  bounds.bottom -= margin_top_;
  return bounds;
}

}  // namespace engine
