#include "engine/frame/scrolling/scale_limit_layers.h"

#include <algorithm>

namespace engine {
namespace {

using runtime_base::LengthType;

bool IsSet(float scale) { return scale != kUnsetScale; }

// The layout size of a resolved description is always set; the scales keep -1 for unset, which is
// also the description's own marker.
ScaleLimitSet FromConstraints(const PageScaleConstraints& constraints) {
  ScaleLimitSet limits(constraints.initial_scale, constraints.minimum_scale,
                       constraints.maximum_scale);
  limits.layout_width = std::max(constraints.layout_width, 0.0f);
  limits.layout_height = std::max(constraints.layout_height, 0.0f);
  return limits;
}

// Height over width of the view, 0 for a view without width (so no division makes the layout
// size infinite or NaN).
float AspectRatio(float view_width, float view_height) {
  return view_width > 0 ? view_height / view_width : 0;
}

bool IsAutoOrExtendToZoom(LengthType type) {
  return type == LengthType::kAuto || type == LengthType::kExtendToZoom;
}

}  // namespace

ScaleLimitSet ToScaleLimits(const ViewportDescription& description, float view_width,
                            float view_height, const runtime_base::Length& fallback_width) {
  return FromConstraints(description.Resolve({view_width, view_height}, fallback_width));
}

float TargetDensityFactor(const ViewportDescription& description, float device_scale_factor) {
  const float density = description.target_density;
  if (density == kTargetDensityDevice) {
    // Note: a screen that reports no positive scale factor scales nothing.
    return device_scale_factor > 0 ? kNeutralScaleFactor / device_scale_factor
                                   : kNeutralScaleFactor;
  }
  if (density == kTargetDensityLow) return kReferenceDensity / kLowDensity;
  if (density == kTargetDensityMedium) return kReferenceDensity / kReferenceDensity;
  if (density == kTargetDensityHigh) return kReferenceDensity / kHighDensity;
  if (IsSet(density) && density > 0) return kReferenceDensity / density;
  return kNeutralScaleFactor;
}

ScaleLimitLayers::ScaleLimitLayers()
    : default_layer_(kUnsetScale, 1.0f, 1.0f), result_(Combine()) {}

ScaleLimitSet ScaleLimitLayers::Combine() const {
  ScaleLimitSet combined = default_layer_;
  combined.OverrideWith(page_layer_);
  combined.OverrideWith(owner_layer_);
  combined.OverrideWith(override_layer_);
  return combined;
}

void ScaleLimitLayers::SetPageLayerFromViewport(const ViewportDescription& description,
                                                const runtime_base::Length& fallback_width) {
  page_layer_ = ToScaleLimits(description, static_cast<float>(view_width_),
                              static_cast<float>(view_height_), fallback_width);
  dirty_ = true;
}

void ScaleLimitLayers::ClearPageLayer() {
  page_layer_ = ScaleLimitSet();
  dirty_ = true;
}

void ScaleLimitLayers::SetOwnerLayer(const ScaleLimitSet& limits) {
  owner_layer_ = limits;
  dirty_ = true;
}

void ScaleLimitLayers::SetOverrideLayer(const ScaleLimitSet& limits) {
  override_layer_ = limits;
  dirty_ = true;
}

void ScaleLimitLayers::SetViewSize(int32_t width, int32_t height) {
  if (width == view_width_ && height == view_height_) return;
  view_width_ = width;
  view_height_ = height;
  dirty_ = true;
}

void ScaleLimitLayers::SetNeedsReset(bool needs_reset) {
  needs_reset_ = needs_reset;
  if (needs_reset) dirty_ = true;
}

void ScaleLimitLayers::ComputeResult() {
  result_ = Combine();
  dirty_ = false;
}

void ScaleLimitLayers::AdjustResultForContents(float contents_width, int32_t width_reduction,
                                               bool fit) {
  if (fit) {
    // Note: the subtraction is done in 64 bits, so an extreme reduction cannot overflow.
    const int64_t width = static_cast<int64_t>(view_width_) - width_reduction;
    result_.FitToContentsWidth(contents_width, static_cast<float>(width));
  }
  if (!IsSet(result_.initial_scale)) result_.initial_scale = result_.minimum_scale;
  result_.Resolve();
}

void ScaleLimitLayers::DidChangeContentsWidth(int32_t width, float page_scale) {
  if (width > contents_width_ && page_scale == result_.minimum_scale) {
    // The contents grew while the page showed them whole: when the minimum a fresh combination
    // allows is smaller now, the page goes back to it.
    if (Combine().minimum_scale < result_.minimum_scale) needs_reset_ = true;
  }
  dirty_ = true;
  contents_width_ = width;
}

IntPoint ScaleLimitLayers::FreshLayoutSize() const {
  const ScaleLimitSet fresh = Combine();
  return FloorPointToIntegers({fresh.layout_width, fresh.layout_height});
}

void ScaleLimitLayers::AdjustPageLayerForLegacyModes(const ViewportDescription& description,
                                                     float fallback_width,
                                                     float device_scale_factor,
                                                     const LegacyViewportModes& modes) {
  if (!modes.density_scaling && !modes.layout_adjustment && modes.overview && !modes.fixed_scale) {
    return;
  }
  ScaleLimitSet& page = page_layer_;
  const float view_width = static_cast<float>(view_width_);
  const float view_height = static_cast<float>(view_height_);
  const float ratio = AspectRatio(view_width, view_height);
  const LengthType type = description.max_width.type();
  const float zoom = description.zoom;
  const bool zoom_set = IsSet(zoom);
  const bool device_width = type == LengthType::kDeviceWidth;
  float initial_before = page.initial_scale;

  // Without overview mode, a page that names no zoom starts unscaled.
  if (!modes.overview && !zoom_set &&
      (modes.fallback_width || device_width || IsAutoOrExtendToZoom(type))) {
    page.initial_scale = 1.0f;
  }

  float factor = kNeutralScaleFactor;
  float width = page.layout_width;
  float height = page.layout_height;

  // The target density scales the set scales, and the layout size against them.
  if (modes.density_scaling) {
    factor = TargetDensityFactor(description, device_scale_factor);
    if (IsSet(page.initial_scale)) page.initial_scale *= factor;
    if (IsSet(page.minimum_scale)) page.minimum_scale *= factor;
    if (IsSet(page.maximum_scale)) page.maximum_scale *= factor;
    if (modes.layout_adjustment && (!modes.fallback_width || device_width)) {
      width /= factor;
      height /= factor;
    }
  }

  if (modes.layout_adjustment) {
    if (modes.fallback_width) {
      // A page without a width of its own lays out at the fallback width.
      if (IsAutoOrExtendToZoom(type) && zoom != kNeutralScaleFactor) {
        if (fallback_width != 0) width = fallback_width;
        height = ratio * width;
      }
    } else {
      // The layout width is the view's at the page's own initial scale.
      const bool below_neutral = zoom < kNeutralScaleFactor;
      if (below_neutral && !device_width && type != LengthType::kDeviceHeight) {
        initial_before = kUnsetScale;
      }
      width = view_width;
      if (IsSet(initial_before)) width /= initial_before;
      width /= factor;
      float scale = factor;
      const float owner_initial = owner_layer_.initial_scale;
      if (IsSet(owner_initial) && (device_width || (IsAutoOrExtendToZoom(type) && !zoom_set))) {
        width /= owner_initial;
        scale = owner_initial;
      }
      height = ratio * width;
      if (below_neutral) {
        page.initial_scale = scale;
        if (IsSet(page.minimum_scale)) page.minimum_scale = std::min(page.minimum_scale, scale);
        if (IsSet(page.maximum_scale)) page.maximum_scale = std::max(page.maximum_scale, scale);
      }
    }
  }

  // A page the user may not zoom keeps one scale.
  if (modes.fixed_scale && description.user_zoom == 0) {
    page.initial_scale = factor;
    page.minimum_scale = factor;
    page.maximum_scale = factor;
    if (IsAutoOrExtendToZoom(type) || device_width) {
      width = view_width / factor;
      height = ratio * width;
    }
  }

  page.layout_width = width;
  page.layout_height = height;
}

}  // namespace engine
