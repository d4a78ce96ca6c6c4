#include "app/api/binding/wide_string_list_message.h"

#include <stdint.h>

#include "base/text/string_span.h"

namespace app {

bool WriteWideStringList(base::MessageBuffer* buffer, const std::vector<std::u16string>& list) {
  // Note: the sizes are checked before anything is written; a text refused half-way would leave
  // a count that promises more texts than the message holds.
  if (list.size() > static_cast<size_t>(INT32_MAX)) return false;
  for (const std::u16string& text : list) {
    if (text.size() > static_cast<size_t>(INT32_MAX / 2)) return false;
  }
  buffer->WriteInt32(static_cast<int32_t>(list.size()));
  for (const std::u16string& text : list) {
    buffer->WriteString16(base::WideStringSpan(text.data(), text.size()));
  }
  return true;
}

}  // namespace app
