// The keyword texts of an animation's fill mode and playback direction, as reports of computed
// timing give them to scripts.
//
//   engine::RefString fill = engine::FillModeKeyword(engine::kFillModeBoth);   // "both"
//
// Values outside an enumeration give the text of its first value. Each call makes a new string;
// any thread may call.

#ifndef ENGINE_BINDINGS_SUPPORT_ANIMATION_TIMING_TEXTS_H_
#define ENGINE_BINDINGS_SUPPORT_ANIMATION_TIMING_TEXTS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

// Fill modes. A report resolves kFillModeAuto before asking for its text: to kFillModeNone for a
// keyframe effect, to kFillModeBoth otherwise.
inline constexpr int32_t kFillModeNone = 0;
inline constexpr int32_t kFillModeForwards = 1;
inline constexpr int32_t kFillModeBackwards = 2;
inline constexpr int32_t kFillModeBoth = 3;
inline constexpr int32_t kFillModeAuto = 4;

inline constexpr int32_t kPlaybackDirectionNormal = 0;
inline constexpr int32_t kPlaybackDirectionReverse = 1;
inline constexpr int32_t kPlaybackDirectionAlternate = 2;
inline constexpr int32_t kPlaybackDirectionAlternateReverse = 3;

// "none", "forwards", "backwards", "both" or "auto".
RefString FillModeKeyword(int32_t fill_mode);
// "normal", "reverse", "alternate" or "alternate-reverse".
RefString DirectionKeyword(int32_t direction);

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_ANIMATION_TIMING_TEXTS_H_
