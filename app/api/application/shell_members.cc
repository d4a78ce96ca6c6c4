#include "app/api/application/shell_members.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-object.h>

#include <utility>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/process/relaunch_request.h"
#include "app/host/shell_integration.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "win/com/com_object.h"
#include "win/shell/destination_list.h"

namespace app {

namespace {

JumpListCategory ToJumpListCategory(const DestinationCategory& category) {
  JumpListCategory out;
  out.type = category.type;
  out.name = category.name;
  for (const DestinationEntry& entry : category.items) out.items.push_back(ToJumpListItem(entry));
  return out;
}

// An array whose every element is a string, as UTF-16 texts; false for anything else.
bool ReadWideStringArray(v8::Isolate* isolate, v8::Local<v8::Value> value,
                         std::vector<std::u16string>* out) {
  if (!value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<std::u16string> texts;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    std::u16string text;
    if (!array->Get(context, i).ToLocal(&element) || !element->IsString() ||
        !ScriptValueToWideString(element, &text)) {
      return false;
    }
    texts.push_back(std::move(text));
  }
  *out = std::move(texts);
  return true;
}

}  // namespace

JumpListItem ToJumpListItem(const DestinationEntry& entry) {
  JumpListItem item;
  item.type = entry.type;
  item.path = entry.path.value();
  item.arguments = entry.arguments;
  item.title = entry.title;
  item.description = entry.description;
  item.icon_path = entry.icon_path.value();
  item.icon_index = entry.icon_index;
  return item;
}

DestinationEntry ToDestinationEntry(const JumpListItem& item) {
  DestinationEntry entry;
  entry.type = item.type;
  entry.path = base::FilePath::FromUtf16(item.path);
  entry.arguments = item.arguments;
  entry.title = item.title;
  entry.description = item.description;
  entry.icon_path = base::FilePath::FromUtf16(item.icon_path);
  entry.icon_index = item.icon_index;
  return entry;
}

StartupRegistration QueryStartupRegistration(ApplicationObject* application,
                                             ArgumentCursor* cursor) {
  StartupRegistration options;
  if (cursor->HasNext() && ReadStartupOptions(cursor->isolate(), cursor->PeekNext(), &options)) {
    cursor->Advance();
  }
  StartupRegistration state;
  if (application == nullptr) return state;
  state.run_at_sign_in =
      GetRunAtLogon(application, options.path.value(), options.arguments).open_at_login;
  return state;
}

void WriteStartupRegistration(ApplicationObject* application,
                              const StartupRegistration& registration) {
  if (application == nullptr) return;
  SetRunAtLogon(application, registration.run_at_sign_in, registration.path.value(),
                registration.arguments);
}

bool ReplaceUserTasks(const std::u16string& app_id, const std::vector<ShellTaskEntry>& tasks) {
  std::vector<UserTask> user_tasks;
  for (const ShellTaskEntry& task : tasks) {
    user_tasks.push_back({task.program.value(), task.arguments, task.title, task.description,
                          task.icon_path.value(), task.icon_index});
  }
  return SetJumpListTasks(app_id, user_tasks);
}

v8::Local<v8::Value> JumpListSettings(v8::Isolate* isolate, JumpList* list) {
  int32_t minimum_slots = kFallbackMinimumSlots;
  std::vector<JumpListItem> removed;
  if (list->Begin(&minimum_slots, &removed)) {
    list->Abort();
  } else {
    KILN_LOG(base::kLogError) << "cannot read the jump list's settings";
    minimum_slots = kFallbackMinimumSlots;
    removed.clear();
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> items = v8::Array::New(isolate, static_cast<int>(removed.size()));
  for (size_t i = 0; i < removed.size(); ++i) {
    if (items
            ->Set(context, static_cast<uint32_t>(i),
                  WriteDestinationEntry(isolate, ToDestinationEntry(removed[i])))
            .IsNothing()) {
      break;
    }
  }
  ScriptDictionary settings = ScriptDictionary::Create(isolate);
  settings.SetInteger(kMinimumSlotsKey, minimum_slots);
  settings.GetHandle()->Set(context, MakeScriptString(isolate, kRemovedItemsKey), items).Check();
  return settings.GetHandle();
}

DestinationResultCode ReplaceJumpList(const std::u16string& app_id, ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  v8::Local<v8::Value> argument = cursor->ArgumentAt(cursor->next_index());
  if (argument->IsNull()) {
    cursor->Advance();
    win::ICustomDestinationList* list = nullptr;
    if (!win::Succeeded(win::CoCreateInstance(win::kClsidDestinationList, nullptr, win::kClsctxAll,
                                              win::kIidICustomDestinationList,
                                              reinterpret_cast<void**>(&list)))) {
      return {kDestinationResultFailure};
    }
    const bool deleted = win::Succeeded(list->DeleteList(app_id.c_str()));
    list->Release();
    return {deleted ? kDestinationResultSuccess : kDestinationResultFailure};
  }
  std::vector<DestinationCategory> categories;
  if (!ReadDestinationCategoryList(isolate, argument, &categories)) {
    ThrowErrorKindB(isolate, kBadCategoryListMessage);
    return {kDestinationResultInvalidArgument};
  }
  cursor->Advance();
  JumpList list(app_id);
  if (!list.Begin(nullptr, nullptr)) return {kDestinationResultFailure};
  std::vector<JumpListCategory> converted;
  for (const DestinationCategory& category : categories) {
    converted.push_back(ToJumpListCategory(category));
  }
  int32_t code = list.AppendCategories(converted);
  if (!list.Commit()) {
    KILN_LOG(base::kLogError) << "cannot commit the jump list";
    if (code == kDestinationResultSuccess) code = kDestinationResultFailure;
  }
  return {code};
}

std::vector<std::u16string> RelaunchCommandLine(bool has_program, const std::u16string& program,
                                                bool has_arguments,
                                                const std::vector<std::u16string>& arguments,
                                                const std::vector<std::u16string>& current,
                                                const std::u16string& executable) {
  if (!has_program && !has_arguments) return current;
  std::vector<std::u16string> line;
  line.push_back(has_program && !program.empty() ? program : executable);
  line.insert(line.end(), arguments.begin(), arguments.end());
  return line;
}

bool RelaunchApplication(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  bool has_program = false;
  bool has_arguments = false;
  std::u16string program;
  std::vector<std::u16string> arguments;
  if (cursor->HasNext() && cursor->PeekNext()->IsObject() && !cursor->PeekNext()->IsFunction()) {
    ScriptDictionary options(isolate, cursor->PeekNext().As<v8::Object>());
    cursor->Advance();
    has_program = options.GetWideString(kRelaunchProgramKey, &program);
    v8::Local<v8::Value> list;
    has_arguments = options.GetValue(kRelaunchArgumentsKey, &list) &&
                    ReadWideStringArray(isolate, list, &arguments);
  }
  std::u16string executable;
  std::vector<std::u16string> current;
  if (const base::CommandLine* line = base::CommandLine::OfThisProcess()) current = line->argv();
  if (has_program || has_arguments) ExecutablePath(&executable);
  return RequestRelaunch(
      RelaunchCommandLine(has_program, program, has_arguments, arguments, current, executable));
}

}  // namespace app
