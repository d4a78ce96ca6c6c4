/*
 * Resolves viewport descriptions against the stored initial size, which must therefore be set
 * before an update.
 */
#include "engine/frame/page/page_scale_constraints_set.h"

namespace engine {

void PageScaleConstraintsSet::DidChangeInitialViewportSize(int32_t width, int32_t height) {
  initial_width_ = width;
  initial_height_ = height;
}

void PageScaleConstraintsSet::UpdatePageDefinedConstraints(
    const ViewportDescription& description, const runtime_base::Length& fallback_width) {
  page_defined_ = description.Resolve(
      {static_cast<float>(initial_width_), static_cast<float>(initial_height_)}, fallback_width);
  // Set even when the new constraints equal the old ones.
  dirty_ = true;
}

}  // namespace engine
