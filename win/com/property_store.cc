#include "win/com/property_store.h"

#include <cstring>

#include "win/com/com_memory.h"

namespace win {

HRESULT PropVariantClear(PROPVARIANT* value) {
  if (value == nullptr) return kEInvalidArg;
  if (value->vt == kVtLpwstr) CoTaskMemFree(value->pwszVal);
  std::memset(value, 0, sizeof(*value));
  return kSOk;
}

HRESULT PropVariantCopy(PROPVARIANT* destination, const PROPVARIANT* source) {
  if (destination == nullptr || source == nullptr) return kEInvalidArg;
  PROPVARIANT copy = *source;
  if (source->vt == kVtLpwstr && source->pwszVal != nullptr) {
    std::size_t length = 0;
    while (source->pwszVal[length] != u'\0') ++length;
    copy.pwszVal = static_cast<char16_t*>(CoTaskMemAlloc((length + 1) * sizeof(char16_t)));
    if (copy.pwszVal == nullptr) return kEOutOfMemory;
    std::memcpy(copy.pwszVal, source->pwszVal, (length + 1) * sizeof(char16_t));
  }
  *destination = copy;
  return kSOk;
}

}  // namespace win
