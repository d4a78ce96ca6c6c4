#include "base/values/shared_bytes.h"

namespace base {

SharedRef<const SharedStringBuffer> SharedStringBuffer::AdoptString(std::string* text) {
  SharedStringBuffer* buffer = new SharedStringBuffer();
  buffer->text_.swap(*text);
  return SharedRef<const SharedStringBuffer>(buffer);
}

}  // namespace base
