// ScaleLimitSet: a layout size with the initial, minimum and maximum page scale that the
// viewport description, the settings and the content width impose, and the merging and
// resolving of such sets. A scale of -1 is unset.
//
//   engine::ScaleLimitSet limits(1, 0.5f, 4);   // initial, minimum, maximum
//   limits.OverrideWith(from_settings);         // the other's set values win, then Resolve
//   float scale = limits.ClampScale(proposed);
//
// A plain value; any thread.

#ifndef ENGINE_FRAME_SCROLLING_SCALE_LIMIT_SET_H_
#define ENGINE_FRAME_SCROLLING_SCALE_LIMIT_SET_H_

namespace engine {

inline constexpr float kUnsetScale = -1;

struct ScaleLimitSet {
  ScaleLimitSet() = default;
  ScaleLimitSet(float initial, float minimum, float maximum)
      : initial_scale(initial), minimum_scale(minimum), maximum_scale(maximum) {}

  // The maximum is at least the minimum (both set); a set initial scale lies between them.
  void Resolve();
  // Takes the other's set values (a set initial scale also caps this set's minimum) and its
  // layout size when not empty, then resolves.
  void OverrideWith(const ScaleLimitSet& other);
  // -1 stays -1; else raised to the minimum and lowered to the maximum, each when set.
  float ClampScale(float scale) const;
  // Contents `contents_width` wide fit a view `view_width` wide: the minimum rises to the ratio.
  // Nothing when either is 0.
  void FitToContentsWidth(float contents_width, float view_width);
  // Exact comparison of the five values (a NaN makes sets unequal).
  bool Equals(const ScaleLimitSet& other) const;

  float layout_width = 0;
  float layout_height = 0;
  float initial_scale = kUnsetScale;
  float minimum_scale = kUnsetScale;
  float maximum_scale = kUnsetScale;
};

}  // namespace engine

#endif  // ENGINE_FRAME_SCROLLING_SCALE_LIMIT_SET_H_
