// The two ways a drag of a range's extent moves it, as the frame's settings choose them (the
// extent-update strategies of the selection owner). CharacterDragPolicy puts the extent at the
// caret place under the pointer. DirectionalDragPolicy takes whole words while the selection
// grows and single characters while it shrinks, and keeps a horizontal offset so that the extent
// does not jump back when the pointer re-enters a word it snapped to the end of. Neither ever
// collapses the selection onto its base; both keep the current base.
//
//   DirectionalDragPolicy policy;
//   SelectionEndpoints moved = policy.UpdateExtent({120, 14}, *frame);
//
// Main thread only.

#ifndef ENGINE_EDITING_SELECTION_DRAG_POLICIES_H_
#define ENGINE_EDITING_SELECTION_DRAG_POLICIES_H_

#include <stdint.h>

#include "engine/editing/selection/extent_update_strategy.h"

namespace engine {

class CharacterDragPolicy final : public ExtentUpdateStrategy {
 public:
  int32_t type() const override { return kPlain; }
  void Reset() override {}
  SelectionEndpoints UpdateExtent(IntPoint point, InProcessFrame& frame) override;
};

class DirectionalDragPolicy final : public ExtentUpdateStrategy {
 public:
  static constexpr int32_t kCleared = 0;
  static constexpr int32_t kExpanding = 1;
  static constexpr int32_t kShrinking = 2;

  int32_t type() const override { return kDirectionAware; }
  void Reset() override { Clear(); }
  void Clear();
  SelectionEndpoints UpdateExtent(IntPoint point, InProcessFrame& frame) override;

  int32_t state() const { return state_; }
  int32_t granularity() const { return granularity_; }
  int32_t offset() const { return offset_; }

 private:
  int32_t state_ = kCleared;
  int32_t granularity_ = 0;
  int32_t offset_ = 0;
  // Where the pointer was against the extent's caret after the last update: x from its left edge
  // (offset included), y from its bottom.
  int32_t difference_x_ = 0;
  int32_t difference_y_ = 0;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_DRAG_POLICIES_H_
