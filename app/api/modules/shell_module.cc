#include "app/api/modules/shell_module.h"

#include <v8-function.h>
#include <v8-isolate.h>

#include <string>
#include <string_view>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/host/scoped_com_apartment.h"
#include "app/host/shell_operations.h"
#include "base/path/file_path.h"
#include "base/windows/shortcut_link.h"

namespace app {

namespace {

const BuiltinModuleRecord kShellModule = {kShellModuleName, &InstallShellModule};

// The message-beep kind of the default alert sound.
constexpr win::UINT kDefaultAlertSound = 0;

constexpr struct {
  std::string_view name;
  int32_t operation;
} kShortcutOperations[] = {
    {"createAlways", base::kShortcutCreateAlways},
    {"replaceExisting", base::kShortcutReplaceExisting},
    {"updateExisting", base::kShortcutUpdateExisting},
};

bool RevealInFolder(const base::FilePath& path) { return RevealItemInFolder(path.value()); }

bool OpenPath(const base::FilePath& path) { return OpenItemWithShell(path.value()); }

bool MoveToRecycleBin(const base::FilePath& path) { return MoveItemToRecycleBin(path.value()); }

void PlayAlertSound() { (void)PlaySystemBeep(kDefaultAlertSound); }

bool IsPlainObject(v8::Local<v8::Value> value) { return value->IsObject() && !value->IsFunction(); }

bool OpenUri(ArgumentCursor* cursor) {
  std::u16string uri;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    cursor->ThrowError();
    return false;
  }
  if (!ParameterFromValue(cursor->isolate(), cursor->PeekNext(), &uri)) {
    cursor->ThrowError();
    return false;
  }
  cursor->Advance();
  // An options object may follow; none of its members is used.
  if (cursor->HasNext() && IsPlainObject(cursor->PeekNext())) cursor->Advance();
  // A callback is taken only in the third place, so (uri, function) opens synchronously.
  if (cursor->count() > 2 && cursor->HasNext() && cursor->PeekNext()->IsFunction()) {
    v8::Isolate* isolate = cursor->isolate();
    v8::Local<v8::Function> callback = cursor->PeekNext().As<v8::Function>();
    cursor->Advance();
    std::string reply;
    OpenAddressWithShellAndReply(uri, [&reply](const std::string& text) { reply = text; });
    v8::Local<v8::Value> argument = v8::Null(isolate);
    if (!reply.empty()) argument = MakeScriptString(isolate, reply);
    // An exception the callback throws stays pending for the caller.
    v8::MaybeLocal<v8::Value> result =
        callback->Call(isolate->GetCurrentContext(), v8::Undefined(isolate), 1, &argument);
    (void)result;
    return true;
  }
  return OpenAddressWithShell(uri);
}

base::ShortcutProperties ReadShortcutOptions(const ScriptDictionary& options) {
  base::ShortcutProperties properties;
  base::FilePath path;
  std::u16string text;
  int32_t index = 0;
  if (options.GetFilePath("targetPath", &path)) properties.SetTarget(path.value());
  path = base::FilePath();
  if (options.GetFilePath("workingDirectory", &path)) properties.SetWorkingDirectory(path.value());
  if (options.GetWideString("commandArguments", &text)) properties.SetArguments(text);
  if (options.GetWideString("linkDescription", &text)) properties.SetDescription(text);
  path = base::FilePath();
  // The icon path counts only together with its position.
  if (options.GetFilePath("iconPath", &path) && options.GetInteger("iconPosition", &index)) {
    properties.SetIcon(path.value(), index);
  }
  if (options.GetWideString("applicationModelId", &text)) properties.SetAppId(text);
  return properties;
}

bool WriteShortcut(const base::FilePath& link, ArgumentCursor* cursor) {
  int32_t operation = base::kShortcutCreateAlways;
  if (cursor->HasNext() && cursor->PeekNext()->IsString()) {
    std::string name;
    if (ScriptValueToUtf8String(cursor->PeekNext(), &name)) {
      for (const auto& known : kShortcutOperations) {
        if (name != known.name) continue;
        operation = known.operation;
        cursor->Advance();
        break;
      }
    }
  }
  if (!cursor->HasNext()) cursor->SetInsufficient();
  if (!cursor->HasNext() || !IsPlainObject(cursor->PeekNext())) {
    cursor->ThrowError();
    return false;
  }
  ScriptDictionary options(cursor->isolate(), cursor->PeekNext().As<v8::Object>());
  cursor->Advance();
  const base::ShortcutProperties properties = ReadShortcutOptions(options);
  ScopedComApartment apartment;
  return base::WriteShortcutLink(link, properties, operation);
}

v8::Local<v8::Value> ReadShortcut(v8::Isolate* isolate, const base::FilePath& link) {
  constexpr uint32_t kAllProperties =
      base::ShortcutProperties::kTarget | base::ShortcutProperties::kWorkingDirectory |
      base::ShortcutProperties::kArguments | base::ShortcutProperties::kDescription |
      base::ShortcutProperties::kIcon | base::ShortcutProperties::kAppId |
      base::ShortcutProperties::kDualMode;
  ScriptDictionary result = ScriptDictionary::Create(isolate);
  base::ShortcutProperties properties;
  properties.icon_index = -1;
  ScopedComApartment apartment;
  if (!base::ResolveShortcutProperties(link, kAllProperties, &properties)) {
    ThrowErrorKindB(isolate, kReadShortcutFailedMessage);
    return v8::Null(isolate);
  }
  result.SetWideString("targetPath", properties.target);
  result.SetWideString("workingDirectory", properties.working_directory);
  result.SetWideString("commandArguments", properties.arguments);
  result.SetWideString("linkDescription", properties.description);
  result.SetWideString("iconPath", properties.icon);
  result.SetInteger("iconPosition", properties.icon_index);
  result.SetWideString("applicationModelId", properties.app_id);
  return result.GetHandle();
}

}  // namespace

void RegisterShellModule() { RegisterBuiltinModule(&kShellModule); }

void InstallShellModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                        v8::Local<v8::Context> context) {
  SetModuleFunction(context, exports, "revealInFolder", &RevealInFolder);
  SetModuleFunction(context, exports, "openPath", &OpenPath);
  SetModuleFunction(context, exports, "openUri", &OpenUri);
  SetModuleFunction(context, exports, "moveToRecycleBin", &MoveToRecycleBin);
  SetModuleFunction(context, exports, "playAlertSound", &PlayAlertSound);
  SetModuleFunction(context, exports, "writeShortcut", &WriteShortcut);
  SetModuleFunction(context, exports, "readShortcut", &ReadShortcut);
}

}  // namespace app
