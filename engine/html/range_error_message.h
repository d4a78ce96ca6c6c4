// BuildRangeErrorMessage: the message of a number outside its allowed interval, as element
// attributes and media properties report it to script:
//
//   engine::BuildRangeErrorMessage("volume", 1.5, 0, engine::kBoundIncluded, 1,
//   engine::kBoundIncluded)
//   // "The volume provided (1.5) is outside the range [0, 1]."
//
// Numbers are written as script writes them. Pure function of its input.

#ifndef ENGINE_HTML_RANGE_ERROR_MESSAGE_H_
#define ENGINE_HTML_RANGE_ERROR_MESSAGE_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

inline constexpr int32_t kBoundIncluded = 0;
inline constexpr int32_t kBoundExcluded = 1;

RefString BuildRangeErrorMessage(const char* name, double value, double lower, int32_t lower_kind,
                                 double upper, int32_t upper_kind);

}  // namespace engine

#endif  // ENGINE_HTML_RANGE_ERROR_MESSAGE_H_
