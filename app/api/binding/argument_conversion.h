// The parameter converters of the program entry's bindings: a call's arguments become a wide
// string or a ScriptDictionary view, or the call is refused with one pending script exception.
//
//   std::u16string text;
//   if (!app::ConvertWideStringParameter(&text, &cursor, data->flags())) return;
//
// Holder mode (flags bit 0, kHolderParameter) takes the first parameter from the call's holder
// (the object the function was called on) instead of from the argument list; a holder without
// its native object refuses the call with a kind-B error before any argument is read. No value is
// ever coerced: a number is no string, a function or primitive no dictionary. Engine-thread
// only, inside the engine callback's scopes.

#ifndef APP_API_BINDING_ARGUMENT_CONVERSION_H_
#define APP_API_BINDING_ARGUMENT_CONVERSION_H_

#include <stdint.h>

#include <string>
#include <string_view>

#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-value.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_dictionary.h"

namespace app {

// Flags word bit: the first parameter comes from the call's holder.
inline constexpr uint32_t kHolderParameter = 1;
// With holder mode: a holder that is not a live object of the member's class throws the
// destroyed-object error, and the call stops at the first failing conversion, so the receiver's
// error is the one the script sees.
inline constexpr uint32_t kReceiverErrorFirst = 2;

// The destroyed-object error text (kind B).
inline constexpr std::string_view kNativeObjectGoneMessage = "Native object is released";

// Throws the destroyed-object error (kind B).
void ThrowNativeObjectGone(v8::Isolate* isolate);

// True when the call's holder has no internal field, or its internal field 0 holds null.
bool HolderLacksNative(const ArgumentCursor& cursor);

// Converts the next wide-string parameter into `out` (cleared first). On failure the matching
// error has been thrown and the answer is false.
bool ConvertWideStringParameter(std::u16string* out, ArgumentCursor* cursor, uint32_t flags);

// Converts the next dictionary parameter into `out` (made empty first). On failure the matching
// error has been thrown and the answer is false.
bool ConvertDictionaryParameter(ScriptDictionary* out, ArgumentCursor* cursor, uint32_t flags);

// Reads the next dictionary argument (or the holder, for the first parameter in holder mode)
// without throwing; false when there is none or it is no plain object.
bool NextDictionaryArgument(ArgumentCursor* cursor, uint32_t flags, bool is_first_parameter,
                            ScriptDictionary* out);

// Accepts an object that is not a function: the view gets the isolate and the object.
bool ObjectArgumentToDictionary(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                ScriptDictionary* out);

// Engine strings only: copies the string's UTF-16 units into `out`.
bool ScriptValueToWideString(v8::Local<v8::Value> value, std::u16string* out);

// Disposes of the handle when it is set and clears it.
template <typename T>
void DisposePersistentHandle(v8::Global<T>* handle) {
  if (!handle->IsEmpty()) handle->Reset();
}

}  // namespace app

#endif  // APP_API_BINDING_ARGUMENT_CONVERSION_H_
