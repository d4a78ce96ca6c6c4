// Image arguments of bound members: a script function held as a native callback that hands the
// function a new image object, and an image option of a script dictionary.
//
//   app::ImageScriptCallback done;
//   if (!app::HoldScriptFunctionAsImageCallback(isolate, argument, &done)) ...;  // no function
//   ... later, on the engine thread:
//   done.Run(image);            // calls the function with one AppImage wrapping a copy of it
//   app::AppImage::Wrapped icon;
//   if (app::GetImageOption(options, "icon", &icon)) ...;     // a path or an image object
//
// ImageScriptCallback is also a parameter kind of the bound-method frame
// (app/api/binding/bound_method_dispatch.h): functions only. The callback drops the function's
// result and does nothing once the function was let go. Engine-thread only.

#ifndef APP_API_IMAGE_IMAGE_CALLBACKS_H_
#define APP_API_IMAGE_IMAGE_CALLBACKS_H_

#include <string_view>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_function_holder.h"
#include "app/api/image/app_image.h"
#include "base/callback/callback.h"
#include "runtime_base/media/image_value.h"

namespace app {

using ImageScriptCallback = base::Callback<void(const runtime_base::ImageValue&)>;

// False (and `out` untouched) when the value is no function; else `out` replaces what it held.
bool HoldScriptFunctionAsImageCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                       ImageScriptCallback* out);
// The runner the callback binds.
void InvokeHeldScriptFunctionWithImage(v8::Isolate* isolate,
                                       const base::RefPtr<ScriptFunctionHolder>& holder,
                                       const runtime_base::ImageValue& image);
// The parameter kind.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, ImageScriptCallback* out);

// The property converted by ConvertImageArgument; false (and `out` untouched) when it is absent
// or does not convert.
bool GetImageOption(const ScriptDictionary& options, std::string_view key, AppImage::Wrapped* out);

}  // namespace app

#endif  // APP_API_IMAGE_IMAGE_CALLBACKS_H_
