#include "base/windows/shell_properties.h"

#include <string.h>

#include "win/com/com_memory.h"

namespace base {

namespace {

bool SetAndCommit(win::IPropertyStore* store, const win::PROPERTYKEY& key,
                  win::PROPVARIANT* value) {
  win::HRESULT result = store->SetValue(key, *value);
  if (result == win::kSOk) result = store->Commit();
  win::PropVariantClear(value);
  return win::Succeeded(result);
}

}  // namespace

win::HRESULT MakeTextVariant(const char16_t* text, win::PROPVARIANT* variant) {
  memset(variant, 0, sizeof(*variant));
  if (text == nullptr) return win::kEInvalidArg;
  size_t length = 0;
  while (text[length] != u'\0') ++length;
  auto* copy = static_cast<char16_t*>(win::CoTaskMemAlloc((length + 1) * sizeof(char16_t)));
  if (copy == nullptr) return win::kEOutOfMemory;
  memcpy(copy, text, (length + 1) * sizeof(char16_t));
  variant->vt = win::kVtLpwstr;
  variant->pwszVal = copy;
  return win::kSOk;
}

bool SetBooleanPropertyValue(win::IPropertyStore* store, const win::PROPERTYKEY& key, bool value) {
  win::PROPVARIANT variant = {};
  variant.vt = win::kVtBool;
  variant.boolVal = value ? win::kVariantTrue : win::kVariantFalse;
  return SetAndCommit(store, key, &variant);
}

bool SetTextPropertyValue(win::IPropertyStore* store, const win::PROPERTYKEY& key,
                          const char16_t* text) {
  win::PROPVARIANT variant;
  if (!win::Succeeded(MakeTextVariant(text, &variant))) return false;
  return SetAndCommit(store, key, &variant);
}

bool SetAppIdPropertyValue(win::IPropertyStore* store, const char16_t* app_id) {
  return SetTextPropertyValue(store, win::kPkeyAppUserModelId, app_id);
}

}  // namespace base
