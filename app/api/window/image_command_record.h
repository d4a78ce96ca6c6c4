// ImageCommandRecord: one image command a window shows (a button with an image, a caption, mode
// texts and the function run when it is used), read from a script object.
//
//   app::ImageCommandRecord record;
//   if (!app::ConvertImageCommandRecord(isolate, value, &record)) return cursor->ThrowError();
//   // value: {icon: image, caption: 'Play', modes: ['enabled'], press: () => play()}
//   record.callback.Run();   // later, on the engine thread: calls the script's function
//
// Only the image decides the conversion: it must be present (an image object, an image's path,
// or null for an empty image). The caption, the mode texts (every element a string) and the
// function are optional; a value of another kind leaves that field empty. Engine thread only.

#ifndef APP_API_WINDOW_IMAGE_COMMAND_RECORD_H_
#define APP_API_WINDOW_IMAGE_COMMAND_RECORD_H_

#include <string>
#include <vector>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "app/api/binding/held_script_callbacks.h"
#include "runtime_base/media/image_value.h"

namespace app {

struct ImageCommandRecord {
  static constexpr char kCallbackKey[] = "press";
  static constexpr char kCaptionKey[] = "caption";
  static constexpr char kModesKey[] = "modes";
  static constexpr char kImageKey[] = "icon";

  std::string caption;
  runtime_base::ImageValue image;
  std::vector<std::string> modes;
  NoArgumentScriptCallback callback;
};

// False when `value` is not an object, is a function, or has no image that converts; `out` may
// be partly filled then.
bool ConvertImageCommandRecord(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               ImageCommandRecord* out);

}  // namespace app

#endif  // APP_API_WINDOW_IMAGE_COMMAND_RECORD_H_
