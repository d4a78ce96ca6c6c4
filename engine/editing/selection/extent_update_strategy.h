// ExtentUpdateStrategy: how dragging a range's extent to a point moves it. The plain kind puts
// the extent at the caret place under the point; the direction-aware kind (chosen by a frame
// setting) keeps state of the drag in progress. The selection owner owns one, made on first use,
// and drops it when a selection change does not keep it.
//
//   std::unique_ptr<engine::ExtentUpdateStrategy> s = engine::ExtentUpdateStrategy::Create(0);
//   engine::SelectionEndpoints moved = s->UpdateExtent(point, *frame);
//
// Main thread only.

#ifndef ENGINE_EDITING_SELECTION_EXTENT_UPDATE_STRATEGY_H_
#define ENGINE_EDITING_SELECTION_EXTENT_UPDATE_STRATEGY_H_

#include <stdint.h>

#include <memory>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/editing/selection/selection_endpoints.h"

namespace engine {

class InProcessFrame;

class ExtentUpdateStrategy {
 public:
  static constexpr int32_t kPlain = 0;
  static constexpr int32_t kDirectionAware = 1;

  // A strategy of `type` (kPlain for any other value).
  static std::unique_ptr<ExtentUpdateStrategy> Create(int32_t type);

  virtual ~ExtentUpdateStrategy() = default;
  virtual int32_t type() const = 0;
  // Forgets the drag in progress.
  virtual void Reset() = 0;
  // The frame's selection with its extent moved to the caret place under `contents_point`
  // (whole pixels in the frame's contents); the selection unchanged when the point gives none.
  virtual SelectionEndpoints UpdateExtent(IntPoint contents_point, InProcessFrame& frame) = 0;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_EXTENT_UPDATE_STRATEGY_H_
