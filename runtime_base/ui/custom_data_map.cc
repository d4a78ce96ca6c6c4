#include "runtime_base/ui/custom_data_map.h"

namespace runtime_base {

void WriteCustomDataMap(const std::map<std::u16string, std::string>& entries,
                        base::MessageBuffer* buffer) {
  buffer->WriteInt32(static_cast<int32_t>(entries.size()));
  for (const auto& [key, value] : entries) {
    buffer->WriteString16(key);
    buffer->WriteBlock(value.data(), static_cast<int32_t>(value.size()));
  }
}

bool FindCustomDataKey(const std::u16string& key, base::MessageReader* cursor) {
  int32_t count;
  if (!cursor->NextInt32(&count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    std::u16string name;
    if (!cursor->NextString16(&name)) return false;
    if (name == key) return true;
    const char* value;
    int32_t length;
    if (!cursor->NextBlock(&value, &length)) return false;
  }
  return false;
}

std::string ReadCustomDataValue(const std::u16string& key, const base::MessageBuffer& blob) {
  base::MessageReader cursor(blob);
  if (!FindCustomDataKey(key, &cursor)) return std::string();
  const char* value;
  int32_t length;
  if (!cursor.NextBlock(&value, &length)) return std::string();
  return std::string(value, static_cast<size_t>(length));
}

}  // namespace runtime_base
