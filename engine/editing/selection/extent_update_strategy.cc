/*
 * Makes a fresh drag policy of the asked kind, falling back to character steps for an unknown
 * number.
 */
#include "engine/editing/selection/extent_update_strategy.h"

#include "engine/editing/selection/drag_policies.h"

namespace engine {

std::unique_ptr<ExtentUpdateStrategy> ExtentUpdateStrategy::Create(int32_t type) {
  if (type == kDirectionAware) return std::make_unique<DirectionalDragPolicy>();
  return std::make_unique<CharacterDragPolicy>();
}

}  // namespace engine
