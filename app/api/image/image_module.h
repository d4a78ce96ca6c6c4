// The image module: five plain functions that make image objects from nothing, a file path, a
// runtime buffer or a data URL, or for a name.
//
//   app::RegisterImageModule();                   // at start-up
//   // in script:
//   const images = process._linkedBinding('image');
//   const icon = images.createFromPath('/opt/app/icon.png');
//   const raw = images.createFromBuffer(pixels, {width: 2, height: 2});
//
// None of them throws for image content: what does not decode gives an image object whose image
// is empty. Wrong argument types throw the argument error; raw pixels whose byte count does not
// match their size throw an error naming both. Engine-thread only.

#ifndef APP_API_IMAGE_IMAGE_MODULE_H_
#define APP_API_IMAGE_IMAGE_MODULE_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

namespace app {

// Registers the module with the script runtime; once, at start-up.
void RegisterImageModule();

// The module's initializer: sets the creation functions on `exports`.
void InstallImageCreationFunctions(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_IMAGE_IMAGE_MODULE_H_
