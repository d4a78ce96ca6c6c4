// The global hot-key module: scripts bind system-wide key combinations to functions. Loaded by
// name, `process._linkedBinding('global_hotkeys')`:
//
//   const { globalHotkeys } = process._linkedBinding('global_hotkeys');
//   globalHotkeys.bind('Ctrl+Shift+F5', () => {});   // true; false when taken or refused
//   globalHotkeys.isBound('Ctrl+Shift+F5');          // this object's bindings only
//   globalHotkeys.unbind('Ctrl+Shift+F5');
//   globalHotkeys.unbindAll();
//
// Combinations are '+'-separated texts (runtime_base::ParseAccelerator); a text that does not
// parse, a non-text combination or a missing callback throws the argument error and registers
// nothing. Every combination goes through the process's GlobalHotkeyRegistry, which refuses one
// that is bound already (by anyone) or that another program holds. A press runs the bound
// function. The object drops its combinations when it is destroyed. Main thread only.

#ifndef APP_API_MODULES_GLOBAL_HOTKEYS_MODULE_H_
#define APP_API_MODULES_GLOBAL_HOTKEYS_MODULE_H_

#include <map>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/registered_script_object.h"
#include "app/api/window/global_hotkey_registry.h"

namespace app {

inline constexpr char kGlobalHotkeysModuleName[] = "global_hotkeys";

// A combination argument: an engine string that parses as an accelerator.
struct HotkeyCombinationArgument {
  KeyCombination combination;
};
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        HotkeyCombinationArgument* out);

class GlobalHotkeys final : public GlobalHotkeyListener,
                            public RegisteredScriptObject<GlobalHotkeys> {
 public:
  static const ScriptClassTag kScriptClass;

  GlobalHotkeys();
  // Unbinds everything first.
  ~GlobalHotkeys() override;

  bool Bind(const HotkeyCombinationArgument& combination, NoArgumentScriptCallback callback);
  bool IsBound(const HotkeyCombinationArgument& combination);
  void Unbind(const HotkeyCombinationArgument& combination);
  void UnbindAll();

  void HandleHotkey(const KeyCombination& combination) override;

 private:
  std::map<KeyCombination, NoArgumentScriptCallback> bindings_;
};

void RegisterGlobalHotkeysModule();

void InstallGlobalHotkeysModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_GLOBAL_HOTKEYS_MODULE_H_
