/*
 * Swaps the caller's text into a fresh buffer; the caller's string becomes the empty one.
 */
#include "base/values/shared_bytes.h"

namespace base {

RefPtr<const SharedStringBuffer> SharedStringBuffer::AdoptString(std::string* text) {
  SharedStringBuffer* buffer = new SharedStringBuffer();
  buffer->text_.swap(*text);
  return RefPtr<const SharedStringBuffer>(buffer);
}

}  // namespace base
