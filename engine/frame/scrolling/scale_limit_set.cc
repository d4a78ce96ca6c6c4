/*
 * Merges, orders and clamps one set of page-scale limits, skipping scales left unset. Each
 * OverrideWith call ends in Resolve, so the limits are consistent before the next layer lands on
 * them. On conflict the minimum wins and the maximum rises to it.
 */
#include "engine/frame/scrolling/scale_limit_set.h"

#include <algorithm>

namespace engine {
namespace {

bool IsSet(float scale) { return scale != kUnsetScale; }

}  // namespace

void ScaleLimitSet::Resolve() {
  if (IsSet(minimum_scale) && IsSet(maximum_scale)) {
    maximum_scale = std::max(minimum_scale, maximum_scale);
  }
  if (!IsSet(initial_scale)) return;
  if (IsSet(minimum_scale)) initial_scale = std::max(initial_scale, minimum_scale);
  if (IsSet(maximum_scale)) initial_scale = std::min(initial_scale, maximum_scale);
}

void ScaleLimitSet::OverrideWith(const ScaleLimitSet& other) {
  if (IsSet(other.initial_scale)) {
    initial_scale = other.initial_scale;
    // Must precede Resolve, which would lift the new initial scale back up: minimum 1 and an
    // incoming 0.5 give 0.5 for both.
    if (IsSet(minimum_scale)) minimum_scale = std::min(minimum_scale, other.initial_scale);
  }
  if (IsSet(other.minimum_scale)) minimum_scale = other.minimum_scale;
  if (IsSet(other.maximum_scale)) maximum_scale = other.maximum_scale;
  // The size moves as a pair; only 0 x 0 counts as unset.
  if (other.layout_width != 0 || other.layout_height != 0) {
    layout_width = other.layout_width;
    layout_height = other.layout_height;
  }
  Resolve();
}

float ScaleLimitSet::ClampScale(float scale) const {
  // Clamping the unset marker would turn it into a real scale.
  if (!IsSet(scale)) return scale;
  if (IsSet(minimum_scale)) scale = std::max(scale, minimum_scale);
  if (IsSet(maximum_scale)) scale = std::min(scale, maximum_scale);
  return scale;
}

void ScaleLimitSet::FitToContentsWidth(float contents_width, float view_width) {
  if (contents_width == 0 || view_width == 0) return;
  float fit = view_width / contents_width;
  // A view of 1000 over contents of 2000 gives 0.5, raising a minimum of 0.25 but leaving 1 alone.
  minimum_scale = IsSet(minimum_scale) ? std::max(minimum_scale, fit) : fit;
  if (IsSet(maximum_scale)) maximum_scale = std::max(maximum_scale, minimum_scale);
  if (!IsSet(initial_scale)) return;
  initial_scale = std::max(initial_scale, minimum_scale);
  if (IsSet(maximum_scale)) initial_scale = std::min(initial_scale, maximum_scale);
}

bool ScaleLimitSet::Equals(const ScaleLimitSet& other) const {
  return layout_width == other.layout_width && layout_height == other.layout_height &&
         initial_scale == other.initial_scale && minimum_scale == other.minimum_scale &&
         maximum_scale == other.maximum_scale;
}

}  // namespace engine
