// ConstructNativeObject: the construct-call step of a script class whose instances are made by
// `new` and get their native object at once.
//
//   ScriptExposedObject* CreateTray(ArgumentCursor* cursor) {     // may read the arguments
//     auto* tray = new Tray;
//     tray->AttachWrapper(cursor->isolate(), cursor->info().This());
//     return tray;
//   }
//   void ConstructTray(const v8::FunctionCallbackInfo<v8::Value>& info) {   // the call handler
//     app::ArgumentCursor cursor(info);
//     app::ConstructNativeObject(&CreateTray, &cursor);
//   }
//
// A call without `new` throws the plain error kConstructWithoutNewMessage and makes nothing. An
// exception the creator raised is rethrown unchanged; a creator that answers null (having thrown
// nothing) gives the cursor's argument error. The receiver must have one internal field for the
// native object; one that has none (a class whose template was changed) gives the argument error
// too. Engine-thread only.

#ifndef APP_API_BINDING_NATIVE_OBJECT_CONSTRUCTION_H_
#define APP_API_BINDING_NATIVE_OBJECT_CONSTRUCTION_H_

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_exposed_object.h"

namespace app {

// The error of a class called as a plain function.
inline constexpr char kConstructWithoutNewMessage[] = "Use new to make an object";

// Makes the native object for the call's receiver (cursor->info().This()) and attaches it.
using NativeObjectCreator = ScriptExposedObject* (*)(ArgumentCursor* cursor);

void ConstructNativeObject(NativeObjectCreator creator, ArgumentCursor* cursor);

}  // namespace app

#endif  // APP_API_BINDING_NATIVE_OBJECT_CONSTRUCTION_H_
