#include "base/values/shared_bytes.h"

namespace base {

app::RefPtr<const SharedStringBuffer> SharedStringBuffer::AdoptString(std::string* text) {
  SharedStringBuffer* buffer = new SharedStringBuffer();
  buffer->text_.swap(*text);
  return app::RefPtr<const SharedStringBuffer>(buffer);
}

}  // namespace base
