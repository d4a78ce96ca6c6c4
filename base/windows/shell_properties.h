// Property values for the shell's property stores: text variants and the boolean and text
// properties of shortcuts and windows, among them the application identity.
//
//   win::IPropertyStore* store = ...;             // from a shortcut or a window
//   base::SetAppIdPropertyValue(store, u"Kiln.Editor");
//
// Each setter stores the value and commits the store; the variants it makes are cleared again.
// The caller's thread must be allowed to use the store.

#ifndef BASE_WINDOWS_SHELL_PROPERTIES_H_
#define BASE_WINDOWS_SHELL_PROPERTIES_H_

#include "win/com/property_store.h"

namespace base {

// A wide-text variant holding a copy of `text` (task-allocator memory the variant owns).
// kEInvalidArg for a null text, kEOutOfMemory when the copy cannot be made; the variant is all
// zero then.
win::HRESULT MakeTextVariant(const char16_t* text, win::PROPVARIANT* variant);
bool SetBooleanPropertyValue(win::IPropertyStore* store, const win::PROPERTYKEY& key, bool value);
bool SetTextPropertyValue(win::IPropertyStore* store, const win::PROPERTYKEY& key,
                          const char16_t* text);
bool SetAppIdPropertyValue(win::IPropertyStore* store, const char16_t* app_id);

}  // namespace base

#endif  // BASE_WINDOWS_SHELL_PROPERTIES_H_
