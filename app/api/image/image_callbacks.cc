#include "app/api/image/image_callbacks.h"

#include <array>

#include "app/api/binding/held_script_callbacks.h"
#include "app/api/image/image_loading.h"
#include "base/callback/bind.h"

namespace app {

bool HoldScriptFunctionAsImageCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                       ImageScriptCallback* out) {
  if (value.IsEmpty() || !value->IsFunction()) return false;
  *out = base::BindRepeating(&InvokeHeldScriptFunctionWithImage, isolate,
                             ScriptFunctionHolder::Create(isolate, value.As<v8::Function>()));
  return true;
}

void InvokeHeldScriptFunctionWithImage(v8::Isolate* isolate,
                                       const base::RefPtr<ScriptFunctionHolder>& holder,
                                       const runtime_base::ImageValue& image) {
  RunHeldScriptFunction(isolate, holder, [&] {
    v8::Local<v8::Value> wrapper = AppImage::Wrap(isolate, image).first;
    if (wrapper.IsEmpty()) wrapper = v8::Undefined(isolate);
    return std::array<v8::Local<v8::Value>, 1>{wrapper};
  });
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        ImageScriptCallback* out) {
  return HoldScriptFunctionAsImageCallback(isolate, value, out);
}

bool GetImageOption(const ScriptDictionary& options, std::string_view key, AppImage::Wrapped* out) {
  v8::Local<v8::Value> value;
  if (!options.GetValue(key, &value)) return false;
  AppImage::Wrapped image;
  if (!ConvertImageArgument(options.isolate(), value, &image)) return false;
  *out = image;
  return true;
}

}  // namespace app
