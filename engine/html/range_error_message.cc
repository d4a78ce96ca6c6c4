/*
 * Formats the out-of-bounds text as a UTF-8 string through OutOfBoundsMessage, then converts it by
 * explicit length into the returned engine string.
 */
#include "engine/html/range_error_message.h"

#include <string>

namespace engine {

RefString BuildRangeErrorMessage(const char* name, double value, double lower, int32_t lower_kind,
                                 double upper, int32_t upper_kind) {
  std::string text = OutOfBoundsMessage(name, value, lower, lower_kind, upper, upper_kind);
  RefString message;
  MakeRefStringFromUtf8(&message, text.data(), text.size());
  return message;
}

}  // namespace engine
