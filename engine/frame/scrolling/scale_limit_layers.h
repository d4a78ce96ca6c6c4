// ScaleLimitLayers: a page's initial, minimum and maximum page scale and its layout size, gathered
// from four sources that override each other in a fixed order (a default, the document's
// viewport description, a layer the page's owner sets and an override), combined into a result
// that is then fitted to the width of the contents.
//
//   engine::ScaleLimitLayers layers;
//   layers.SetViewSize(400, 300);
//   layers.SetPageLayerFromViewport(description, runtime_base::Length::Fixed(980));
//   if (layers.dirty()) layers.ComputeResult();
//   layers.AdjustResultForContents(contents_width, 0, true);
//   float scale = layers.result().ClampScale(proposed);
//
// Scales use -1 for unset (ScaleLimitSet). Every change of an input marks the layers dirty: the
// owner recombines the result with ComputeResult, which clears the mark. Needs-reset asks the
// owner to take the page scale back to the minimum after the contents grew. A value owned by the
// page; main thread only.

#ifndef ENGINE_FRAME_SCROLLING_SCALE_LIMIT_LAYERS_H_
#define ENGINE_FRAME_SCROLLING_SCALE_LIMIT_LAYERS_H_

#include <stdint.h>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/names/viewport_description.h"
#include "engine/frame/scrolling/scale_limit_set.h"
#include "runtime_base/style/style_length.h"

namespace engine {

// The factor that means no scaling.
inline constexpr float kNeutralScaleFactor = 1.0f;
// The densities the target-density keywords of a viewport description stand for
// (kTargetDensityDevice and the others, viewport_description.h).
inline constexpr float kReferenceDensity = 160.0f;
inline constexpr float kLowDensity = 120.0f;
inline constexpr float kHighDensity = 240.0f;

// The compatibility modes an embedder may ask of the layer the viewport description gives.
struct LegacyViewportModes {
  // Honour the description's target density.
  bool density_scaling = false;
  // Adapt the layout width.
  bool layout_adjustment = false;
  // Lay out at the caller's fallback width.
  bool fallback_width = false;
  // Keep an unset initial scale (show the page zoomed out to its overview).
  bool overview = true;
  // Pin the three scales.
  bool fixed_scale = false;
};

// The page-scale layer `description` asks for in a view of `view_width` x `view_height`, a legacy
// description laying out at `fallback_width`. Unset values are -1, as in ScaleLimitSet.
ScaleLimitSet ToScaleLimits(const ViewportDescription& description, float view_width,
                            float view_height, const runtime_base::Length& fallback_width);

// The factor the description's target density scales by on a screen of `device_scale_factor`:
// the reference density over the target one, the neutral factor when none is named.
float TargetDensityFactor(const ViewportDescription& description, float device_scale_factor);

class ScaleLimitLayers {
 public:
  // The default layer lays out at 0 x 0 with an unset initial scale and minimum and maximum 1;
  // the other layers are unset, so the result starts as the default layer.
  ScaleLimitLayers();

  const ScaleLimitSet& default_layer() const { return default_layer_; }
  const ScaleLimitSet& page_layer() const { return page_layer_; }
  const ScaleLimitSet& owner_layer() const { return owner_layer_; }
  const ScaleLimitSet& override_layer() const { return override_layer_; }
  const ScaleLimitSet& result() const { return result_; }
  int32_t contents_width() const { return contents_width_; }
  int32_t view_width() const { return view_width_; }
  int32_t view_height() const { return view_height_; }
  bool needs_reset() const { return needs_reset_; }
  bool dirty() const { return dirty_; }

  // The page layer from `description` resolved against the view size (a legacy description lays
  // out at `fallback_width`); marks dirty.
  void SetPageLayerFromViewport(const ViewportDescription& description,
                                const runtime_base::Length& fallback_width);
  // The page layer back to unset; marks dirty.
  void ClearPageLayer();
  // The layer the page's owner sets; marks dirty.
  void SetOwnerLayer(const ScaleLimitSet& limits);
  // The override layer takes the five values of `limits`; marks dirty.
  void SetOverrideLayer(const ScaleLimitSet& limits);
  // Stores the view size and marks dirty when either extent differs.
  void SetViewSize(int32_t width, int32_t height);
  // A true flag also marks dirty.
  void SetNeedsReset(bool needs_reset);

  // The default layer overridden by the page, owner and override layers, in that order, stored
  // as the result; clears the dirty mark.
  void ComputeResult();
  // The result fitted to contents `contents_width` wide in the view less `width_reduction` (when
  // `fit`); an unset initial scale takes the minimum, and the result is resolved.
  void AdjustResultForContents(float contents_width, int32_t width_reduction, bool fit);
  // The contents are now `width` wide at page scale `page_scale`: when they grew while the page
  // was at its minimum scale and a fresh result allows a smaller minimum, needs-reset is set.
  // Always marks dirty.
  void DidChangeContentsWidth(int32_t width, float page_scale);
  // The layout size of a fresh combination, rounded down to integers.
  IntPoint FreshLayoutSize() const;
  // Adapts the page layer to the compatibility `modes` for `description`, a fallback layout width
  // of `fallback_width` (0: none) and a screen of `device_scale_factor`.
  void AdjustPageLayerForLegacyModes(const ViewportDescription& description, float fallback_width,
                                     float device_scale_factor, const LegacyViewportModes& modes);

 private:
  ScaleLimitSet Combine() const;

  ScaleLimitSet default_layer_;
  ScaleLimitSet page_layer_;
  ScaleLimitSet owner_layer_;
  ScaleLimitSet override_layer_;
  ScaleLimitSet result_;
  int32_t contents_width_ = 0;
  int32_t view_width_ = 0;
  int32_t view_height_ = 0;
  bool needs_reset_ = false;
  bool dirty_ = false;
};

}  // namespace engine

#endif  // ENGINE_FRAME_SCROLLING_SCALE_LIMIT_LAYERS_H_
