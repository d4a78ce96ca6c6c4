// The system colour module: the desktop's colours for scripts. Loaded by name,
// `process._linkedBinding('system_colors')`:
//
//   const { systemColors, SystemColors } = process._linkedBinding('system_colors');
//   SystemColors.prototype._emitNativeEvent = function (name, event, ...payload) { ... };
//   systemColors.getColorizationColor();      // "0078d7c4" (red, green, blue, alpha) or ""
//   systemColors.getSystemColor('menubar');   // "#F0F0F0"; an unknown name throws, naming it
//   systemColors.getSchemeFlag();             // high contrast on
//   systemColors.getPlatformFlag();           // the accent colour can be asked for
//   systemColors.isAlternateAppearance();     // false
//   // events: colorizationchange (text), schemeflagchange (boolean), systemcolorchange
//
// Each load makes one SystemColorObject (app/api/dialogs/system_color_object.h), alive while its
// wrapper is. `SystemColors` has no constructor of its own for scripts. Main thread only.

#ifndef APP_API_MODULES_SYSTEM_COLOR_MODULE_H_
#define APP_API_MODULES_SYSTEM_COLOR_MODULE_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

namespace app {

inline constexpr char kSystemColorModuleName[] = "system_colors";

// Registers the module; once, at start-up, on the main thread.
void RegisterSystemColorModule();

void InstallSystemColorModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_SYSTEM_COLOR_MODULE_H_
