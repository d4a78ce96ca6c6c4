// The argument and result conversions of the window class's members that the bound-method frame
// (app/api/binding/bound_method_dispatch.h) does not have itself: rectangles, sizes and points,
// persistent object references, lists of them, and an image or null. The frame finds them by
// argument-dependent lookup when it is instantiated for a window member.
//
//   void ScriptWindowObject::SetFrameBounds(const WindowRect& rect, ArgumentCursor* cursor);
//   WindowSize ScriptWindowObject::GetFrameSize();          // gives [width, height]
//   InstallBoundMethod(isolate, prototype, "getFrameSize", &ScriptWindowObject::GetFrameSize);
//
// Each converter refuses what it cannot take exactly and leaves its output alone then. Engine
// thread only.

#ifndef APP_API_WINDOW_WINDOW_MEMBER_CONVERSION_H_
#define APP_API_WINDOW_WINDOW_MEMBER_CONVERSION_H_

#include <vector>

#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "app/api/binding/persistent_object_ref.h"
#include "app/host/window_geometry.h"

namespace app {

class AppImage;

// An image object, or null for no image.
struct OptionalAppImage {
  AppImage* image = nullptr;
};

// An object (not a function) with x, y, width and height, the size limited so that the far
// edges stay within 32 bits.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, WindowRect* out);
// Any object, held strongly.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, PersistentObjectRef* out);
// An array whose every element is an object (all or nothing).
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        std::vector<PersistentObjectRef>* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, OptionalAppImage* out);

// {x, y, width, height}.
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, const WindowRect& value);
// [width, height] and [x, y].
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, WindowSize value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, WindowPoint value);

}  // namespace app

#endif  // APP_API_WINDOW_WINDOW_MEMBER_CONVERSION_H_
