// BuildRangeErrorMessage: the message of a number outside its allowed interval, as element
// attributes and media properties report it to script:
//
//   engine::BuildRangeErrorMessage("volume", 1.5, 0, engine::kBoundIncluded, 1,
//   engine::kBoundIncluded)
//   // "The volume 1.5 is out of bounds: it must be from 0 to 1."
//
// The words are those of the engine's error table (OutOfBoundsMessage); numbers are written as
// script writes them. Pure function of its input.

#ifndef ENGINE_HTML_RANGE_ERROR_MESSAGE_H_
#define ENGINE_HTML_RANGE_ERROR_MESSAGE_H_

#include <stdint.h>

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/heap/ref_string.h"

namespace engine {

RefString BuildRangeErrorMessage(const char* name, double value, double lower, int32_t lower_kind,
                                 double upper, int32_t upper_kind);

}  // namespace engine

#endif  // ENGINE_HTML_RANGE_ERROR_MESSAGE_H_
