/*
 * Lets scripts tie key combinations to functions. State is kept in two places that must agree: the
 * shared GlobalHotkeyRegistry, which knows this object as the owner of a combination, and the
 * object's own map from combination to callback. Binding asks the registry first and then fills
 * the map; a hotkey that arrives is looked up in the map and its function is run.
 */
#include "app/api/modules/global_hotkeys_module.h"

#include <v8-function.h>
#include <v8-template.h>

#include <utility>

#include "app/api/binding/accelerator_conversion.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_value_conversion.h"

namespace app {

const ScriptClassTag GlobalHotkeys::kScriptClass = {"GlobalHotkeys", nullptr};

namespace {

// Serves as a cache key through its address; the value is not used.
const char kGlobalHotkeysClassKey = 0;
const BuiltinModuleRecord kGlobalHotkeysModule = {kGlobalHotkeysModuleName,
                                                  &InstallGlobalHotkeysModule};

v8::Local<v8::FunctionTemplate> GetGlobalHotkeysTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kGlobalHotkeysClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, "GlobalHotkeys"));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallCheckedMethod(isolate, prototype, "bind", &GlobalHotkeys::Bind);
    InstallCheckedMethod(isolate, prototype, "isBound", &GlobalHotkeys::IsBound);
    InstallCheckedMethod(isolate, prototype, "unbind", &GlobalHotkeys::Unbind);
    InstallCheckedMethod(isolate, prototype, "unbindAll", &GlobalHotkeys::UnbindAll);
    return tmpl;
  });
}

}  // namespace

// Wraps the accelerator converter for the checked methods and refuses an empty handle first.
bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, HotkeyCombinationArgument* out) {
  return !value.IsEmpty() && ScriptValueToAccelerator(value, &out->combination);
}

GlobalHotkeys::GlobalHotkeys() : RegisteredScriptObject(&kScriptClass) {}

// The registry was handed a pointer to this object, so its registrations must be withdrawn before
// the object goes.
GlobalHotkeys::~GlobalHotkeys() { UnbindAll(); }

bool GlobalHotkeys::Bind(const HotkeyCombinationArgument& combination,
                         NoArgumentScriptCallback callback) {
  // The registry decides first: when it refuses, the map is left untouched and IsBound keeps its
  // earlier answer. When it accepts a combination already in the map, the new callback replaces
  // the old one.
  if (!GlobalHotkeyRegistry::GetInstance()->Register(combination.combination, this)) return false;
  bindings_[combination.combination] = std::move(callback);
  return true;
}

// Looks just at this object's map, so a combination held by another owner in the registry answers
// false.
bool GlobalHotkeys::IsBound(const HotkeyCombinationArgument& combination) {
  return bindings_.count(combination.combination) != 0;
}

void GlobalHotkeys::Unbind(const HotkeyCombinationArgument& combination) {
  // Only a combination this object bound is handed back to the registry.
  if (bindings_.erase(combination.combination) == 0) return;
  GlobalHotkeyRegistry::GetInstance()->Unregister(combination.combination, this);
}

// The registry drops the registrations by owner and needs no list of combinations, which is why
// the map can be emptied first. Calling it with nothing bound is harmless to the map.
void GlobalHotkeys::UnbindAll() {
  bindings_.clear();
  GlobalHotkeyRegistry::GetInstance()->UnregisterAll(this);
}

void GlobalHotkeys::HandleHotkey(const KeyCombination& combination) {
  auto found = bindings_.find(combination);
  // A combination with no entry in the map is ignored.
  if (found == bindings_.end()) return;
  // A copy: the function may unbind its own combination while it runs.
  NoArgumentScriptCallback callback = found->second;
  // The script may also call unbindAll or bind here, which can invalidate the iterator, so neither
  // it nor the map entry is used after this call.
  callback.Run();
}

void RegisterGlobalHotkeysModule() { RegisterBuiltinModule(&kGlobalHotkeysModule); }

void InstallGlobalHotkeysModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> wrapper;
  // The wrapper is made before the native object, so a failure here leaves nothing to free and the
  // export is simply not set.
  if (!GetGlobalHotkeysTemplate(isolate)->InstanceTemplate()->NewInstance(context).ToLocal(
          &wrapper)) {
    return;
  }
  (new GlobalHotkeys())->AttachWrapper(isolate, wrapper);
  exports->Set(context, MakeScriptString(isolate, "globalHotkeys"), wrapper).Check();
}

}  // namespace app
