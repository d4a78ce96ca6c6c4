/*
 * Tests the call for `new`, then the receiver for an internal field, and runs the creator last, so
 * a refused call has made no object.
 */
#include "app/api/binding/native_object_construction.h"

#include <v8-exception.h>
#include <v8-function-callback.h>

#include "app/api/binding/script_value_conversion.h"

namespace app {

void ConstructNativeObject(NativeObjectCreator creator, ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  const v8::FunctionCallbackInfo<v8::Value>& info = cursor->info();
  if (!info.IsConstructCall()) {
    ThrowErrorKindB(isolate, kConstructWithoutNewMessage);
    return;
  }
  if (info.This()->InternalFieldCount() < 1) {
    cursor->ThrowError();
    return;
  }
  ScriptExposedObject* made = nullptr;
  {
    v8::TryCatch try_catch(isolate);
    made = creator(cursor);
    // Returning here keeps the null check below from adding an argument error to the one the
    // creator threw.
    if (try_catch.HasCaught()) {
      try_catch.ReThrow();
      return;
    }
  }
  if (made == nullptr) cursor->ThrowError();
}

}  // namespace app
