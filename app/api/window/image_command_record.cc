#include "app/api/window/image_command_record.h"

#include <v8-object.h>

#include "app/api/binding/script_dictionary.h"
#include "app/api/image/image_loading.h"

namespace app {

bool ConvertImageCommandRecord(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               ImageCommandRecord* out) {
  if (value.IsEmpty() || !value->IsObject() || value->IsFunction()) return false;
  ScriptDictionary fields(isolate, value.As<v8::Object>());
  v8::Local<v8::Value> callback;
  if (fields.GetValue(ImageCommandRecord::kCallbackKey, &callback)) {
    ScriptFunctionToWillShowCallback(isolate, callback, &out->callback);
  }
  fields.GetString(ImageCommandRecord::kCaptionKey, &out->caption);
  fields.GetStringList(ImageCommandRecord::kModesKey, &out->modes);
  return GetImageValue(fields, ImageCommandRecord::kImageKey, &out->image);
}

}  // namespace app
