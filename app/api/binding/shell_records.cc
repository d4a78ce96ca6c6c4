#include "app/api/binding/shell_records.h"

#include <v8-container.h>
#include <v8-context.h>

#include <utility>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"

namespace app {

namespace {

// Keys. Several texts are shared between the records, as scripts see them.
constexpr char kTypeKey[] = "type";
constexpr char kProgramKey[] = "program";
constexpr char kPathKey[] = "path";
constexpr char kArgsKey[] = "args";
constexpr char kTitleKey[] = "title";
constexpr char kDescriptionKey[] = "description";
constexpr char kIconPathKey[] = "iconPath";
constexpr char kIconIndexKey[] = "iconIndex";
constexpr char kNameKey[] = "name";
constexpr char kItemsKey[] = "items";
constexpr char kTaskArgumentsKey[] = "arguments";
constexpr char kRunAtSignInKey[] = "runAtSignIn";
constexpr char kLaunchHiddenKey[] = "launchHidden";
constexpr char kResumeWindowKey[] = "resumeWindow";
constexpr char kLaunchedAtSignInKey[] = "launchedAtSignIn";
constexpr char kWasLaunchedHiddenKey[] = "wasLaunchedHidden";

struct TypeText {
  int32_t type;
  std::string_view text;
};
constexpr TypeText kItemTypes[] = {
    {kDestinationTask, "task"},
    {kDestinationSeparator, "separator"},
    {kDestinationFile, "file"},
};
constexpr TypeText kCategoryTypes[] = {
    {kCategoryTasks, "tasks"},
    {kCategoryFrequent, "frequent"},
    {kCategoryRecent, "recent"},
    {kCategoryCustom, "custom"},
};
constexpr std::string_view kResultCodeTexts[] = {
    "ok",                               // success
    "argumentError",                    // invalid argument
    "error",                            // failure
    "customCategoryInvalid",            // the category's items were refused
    "customCategoryUnsupported",        // the list does not take custom categories
    "customCategoryRemovedItemsFound",  // the category names items the user removed
};

template <size_t kCount>
bool FindType(const TypeText (&table)[kCount], std::string_view text, int32_t* type) {
  for (const TypeText& entry : table) {
    if (entry.text == text) {
      *type = entry.type;
      return true;
    }
  }
  return false;
}

// The view over a record object: objects that are not functions only.
bool RecordView(v8::Isolate* isolate, v8::Local<v8::Value> value, ScriptDictionary* view) {
  return ObjectArgumentToDictionary(isolate, value, view);
}

bool ReadTypeText(const ScriptDictionary& view, int32_t* type,
                  bool (*read)(std::string_view, int32_t*)) {
  std::string text;
  return view.GetString(kTypeKey, &text) && read(text, type);
}

// An icon path, when present, needs its index.
template <typename Record>
bool ReadIcon(const ScriptDictionary& view, Record* record) {
  if (!view.GetFilePath(kIconPathKey, &record->icon_path)) return true;
  return view.GetInteger(kIconIndexKey, &record->icon_index);
}

// An array whose every element `read` accepts into a fresh record; all or nothing.
template <typename Record, typename Reader>
bool ReadRecordArray(v8::Isolate* isolate, v8::Local<v8::Value> value, const Record& fresh,
                     Reader read, std::vector<Record>* out) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const uint32_t length = array->Length();
  std::vector<Record> records;
  records.reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    v8::Local<v8::Value> element;
    Record record = fresh;
    if (!array->Get(context, i).ToLocal(&element) || !read(isolate, element, &record)) {
      return false;
    }
    records.push_back(std::move(record));
  }
  out->swap(records);
  return true;
}

}  // namespace

bool ReadItemType(std::string_view text, int32_t* type) { return FindType(kItemTypes, text, type); }

std::string_view ItemTypeText(int32_t type) {
  for (const TypeText& entry : kItemTypes) {
    if (entry.type == type) return entry.text;
  }
  return {};
}

bool ReadCategoryType(std::string_view text, int32_t* type) {
  return FindType(kCategoryTypes, text, type);
}

std::string_view ResultCodeText(int32_t code) {
  if (code < 0 || code >= static_cast<int32_t>(std::size(kResultCodeTexts))) return {};
  return kResultCodeTexts[code];
}

bool ReadDestinationEntry(v8::Isolate* isolate, v8::Local<v8::Value> value,
                          DestinationEntry* entry) {
  ScriptDictionary view;
  if (!RecordView(isolate, value, &view) || !ReadTypeText(view, &entry->type, &ReadItemType)) {
    return false;
  }
  switch (entry->type) {
    case kDestinationTask:
      if (!view.GetFilePath(kProgramKey, &entry->path) ||
          !view.GetWideString(kTitleKey, &entry->title) || !ReadIcon(view, entry)) {
        return false;
      }
      view.GetWideString(kArgsKey, &entry->arguments);
      view.GetWideString(kDescriptionKey, &entry->description);
      return true;
    case kDestinationSeparator:
      return true;
    case kDestinationFile:
      return view.GetFilePath(kPathKey, &entry->path);
  }
  return false;
}

v8::Local<v8::Object> WriteDestinationEntry(v8::Isolate* isolate, const DestinationEntry& entry) {
  ScriptDictionary object = ScriptDictionary::Create(isolate);
  object.SetString(kTypeKey, std::string(ItemTypeText(entry.type)));
  if (entry.type == kDestinationTask) {
    object.SetFilePath(kProgramKey, entry.path);
    object.SetWideString(kArgsKey, entry.arguments);
    object.SetWideString(kTitleKey, entry.title);
    object.SetFilePath(kIconPathKey, entry.icon_path);
    object.SetInteger(kIconIndexKey, entry.icon_index);
    object.SetWideString(kDescriptionKey, entry.description);
  } else if (entry.type == kDestinationFile) {
    object.SetFilePath(kPathKey, entry.path);
  }
  return object.GetHandle();
}

bool ScriptArrayToDestinationEntries(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                     std::vector<DestinationEntry>* entries) {
  return ReadRecordArray(isolate, value, DestinationEntry(), &ReadDestinationEntry, entries);
}

bool ReadDestinationCategory(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             DestinationCategory* category) {
  ScriptDictionary view;
  if (!RecordView(isolate, value, &view)) return false;
  if (view.GetWideString(kNameKey, &category->name) && category->name.empty()) return false;
  if (ReadTypeText(view, &category->type, &ReadCategoryType)) {
    // The known categories are filled by the shell, not from items.
    if (category->type == kCategoryFrequent || category->type == kCategoryRecent) return true;
  } else {
    category->type = category->name.empty() ? kCategoryTasks : kCategoryCustom;
  }
  v8::Local<v8::Value> items;
  return view.GetValue(kItemsKey, &items) &&
         ScriptArrayToDestinationEntries(isolate, items, &category->items);
}

bool ReadDestinationCategoryList(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                 std::vector<DestinationCategory>* categories) {
  return ReadRecordArray(isolate, value, DestinationCategory(), &ReadDestinationCategory,
                         categories);
}

bool ReadShellTaskEntry(v8::Isolate* isolate, v8::Local<v8::Value> value, ShellTaskEntry* task) {
  ScriptDictionary view;
  if (!RecordView(isolate, value, &view) || !view.GetFilePath(kProgramKey, &task->program) ||
      !view.GetWideString(kTitleKey, &task->title) || !ReadIcon(view, task)) {
    return false;
  }
  view.GetWideString(kTaskArgumentsKey, &task->arguments);
  view.GetWideString(kDescriptionKey, &task->description);
  return true;
}

bool ScriptArrayToShellTasks(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             std::vector<ShellTaskEntry>* tasks) {
  return ReadRecordArray(isolate, value, ShellTaskEntry(), &ReadShellTaskEntry, tasks);
}

bool ReadStartupOptions(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        StartupRegistration* settings) {
  ScriptDictionary view;
  if (!RecordView(isolate, value, &view)) return false;
  view.GetBoolean(kRunAtSignInKey, &settings->run_at_sign_in);
  view.GetBoolean(kLaunchHiddenKey, &settings->launch_hidden);
  view.GetFilePath(kPathKey, &settings->path);
  v8::Local<v8::Value> arguments;
  if (view.GetValue(kArgsKey, &arguments)) {
    ScriptArrayToWideStringList(isolate, arguments, &settings->arguments);
  }
  return true;
}

v8::Local<v8::Object> WriteStartupState(v8::Isolate* isolate, const StartupRegistration& settings) {
  ScriptDictionary object = ScriptDictionary::Create(isolate);
  object.SetBoolean(kRunAtSignInKey, settings.run_at_sign_in);
  object.SetBoolean(kLaunchHiddenKey, settings.launch_hidden);
  object.SetBoolean(kResumeWindowKey, settings.resume_window);
  object.SetBoolean(kLaunchedAtSignInKey, settings.launched_at_sign_in);
  object.SetBoolean(kWasLaunchedHiddenKey, settings.was_launched_hidden);
  return object.GetHandle();
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        StartupRegistration* out) {
  return ReadStartupOptions(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        std::vector<ShellTaskEntry>* out) {
  return ScriptArrayToShellTasks(isolate, value, out);
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const StartupRegistration& value) {
  slot.Set(WriteStartupState(isolate, value));
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 DestinationResultCode value) {
  slot.Set(MakeScriptString(isolate, ResultCodeText(value.code)));
}

}  // namespace app
