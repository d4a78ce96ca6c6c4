// The records that the application class's shell members exchange with scripts, and their
// script forms: destination-list entries and categories (the taskbar's jump list), user tasks,
// and the sign-in start registration, with the text of a destination-list result code.
//
//   app::DestinationEntry item;
//   if (!app::ReadDestinationEntry(isolate, value, &item)) return cursor->ThrowError();
//   v8::Local<v8::Object> object = app::WriteDestinationEntry(isolate, item);
//
// Readers take any script value and answer true when it converted; each first requires an object
// that is not a function. A reader that fails may have filled part of its output, except the list
// readers, which are all or nothing and leave the caller's list untouched on failure. Writers make
// a new plain object in the isolate's current context. Keys and type texts:
//   entry:     type ("task" | "separator" | "file"), program (a task's path), path (a file's),
//              args, title, description, iconPath, iconIndex
//   category:  type ("custom" | "frequent" | "recent" | "tasks"), name, items
//   user task: program, arguments, title, description, iconPath, iconIndex
//   startup:   options runAtSignIn, launchHidden, path, args; the state adds resumeWindow,
//              launchedAtSignIn and wasLaunchedHidden
// The record types are also parameter and result types of the bound-method frame: a
// StartupRegistration parameter reads options, a std::vector<ShellTaskEntry> parameter reads an
// array of user tasks, a StartupRegistration result is written as its state and a
// DestinationResultCode result as its text. Engine-thread only, inside a handle scope and an
// entered context.

#ifndef APP_API_BINDING_SHELL_RECORDS_H_
#define APP_API_BINDING_SHELL_RECORDS_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "base/path/file_path.h"

namespace app {

// Types of a destination entry.
inline constexpr int32_t kDestinationTask = 0;
inline constexpr int32_t kDestinationSeparator = 1;
inline constexpr int32_t kDestinationFile = 2;

// One entry of a destination-list category or of its task list.
struct DestinationEntry {
  int32_t type = kDestinationTask;
  base::FilePath path;  // a task's program, or a file entry's file
  std::u16string arguments;
  std::u16string title;
  std::u16string description;
  base::FilePath icon_path;
  int32_t icon_index = 0;
};

// Types of a destination-list category.
inline constexpr int32_t kCategoryCustom = 0;
inline constexpr int32_t kCategoryFrequent = 1;
inline constexpr int32_t kCategoryRecent = 2;
inline constexpr int32_t kCategoryTasks = 3;

struct DestinationCategory {
  int32_t type = kCategoryTasks;
  std::u16string name;
  std::vector<DestinationEntry> items;
};

// An entry of the user-task list.
struct ShellTaskEntry {
  base::FilePath program;
  std::u16string arguments;
  std::u16string title;
  std::u16string description;
  base::FilePath icon_path;
  int32_t icon_index = 0;
};

// The sign-in start registration: the options of a query or a write, and the state a query
// reports. Only run_at_sign_in is acted on; launch_hidden is read from options and reported; the
// last three are reported, always false here.
struct StartupRegistration {
  bool run_at_sign_in = false;
  bool launch_hidden = false;
  bool resume_window = false;
  bool launched_at_sign_in = false;
  bool was_launched_hidden = false;
  base::FilePath path;  // the program to start; empty means this executable
  std::vector<std::u16string> arguments;
};

// The outcome of a destination-list replacement, answered to scripts as its text.
struct DestinationResultCode {
  int32_t code = 0;
};
inline constexpr int32_t kDestinationResultSuccess = 0;
inline constexpr int32_t kDestinationResultInvalidArgument = 1;
inline constexpr int32_t kDestinationResultFailure = 2;
inline constexpr int32_t kDestinationResultCustomCategoryInvalid = 3;
inline constexpr int32_t kDestinationResultCustomCategoryUnsupported = 4;
inline constexpr int32_t kDestinationResultCustomCategoryRemovedItems = 5;

// Type texts, exact and case-sensitive. The readers answer false for any other text.
bool ReadItemType(std::string_view text, int32_t* type);
// The text of an entry type; empty for a type without one.
std::string_view ItemTypeText(int32_t type);
bool ReadCategoryType(std::string_view text, int32_t* type);
// The text of a result code: codes 0 to 5 have one, every other code the empty text.
std::string_view ResultCodeText(int32_t code);

// A task needs its program and title (and an icon index when it names an icon path); a separator
// reads nothing more; a file entry needs its path.
bool ReadDestinationEntry(v8::Isolate* isolate, v8::Local<v8::Value> value,
                          DestinationEntry* entry);
// The type text, then for a task program, args, title, iconPath, iconIndex and description; for
// a file entry its path.
v8::Local<v8::Object> WriteDestinationEntry(v8::Isolate* isolate, const DestinationEntry& entry);
// An array of entries, each read by ReadDestinationEntry into a fresh entry.
bool ScriptArrayToDestinationEntries(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                     std::vector<DestinationEntry>* entries);

// A present name must not be empty. A known type text sets the type (frequent and recent are
// complete without items); otherwise the type is tasks for an empty name and custom for a named
// category. Custom and task categories need their items.
bool ReadDestinationCategory(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             DestinationCategory* category);
// An array of categories, each read into a fresh one (tasks, no name, no items).
bool ReadDestinationCategoryList(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                 std::vector<DestinationCategory>* categories);

// The program and the title are required; an icon path requires an icon index.
bool ReadShellTaskEntry(v8::Isolate* isolate, v8::Local<v8::Value> value, ShellTaskEntry* task);
// An array of user tasks, all or nothing.
bool ScriptArrayToShellTasks(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             std::vector<ShellTaskEntry>* tasks);

// Every field is optional: an absent one, or one of the wrong kind, keeps its default.
bool ReadStartupOptions(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        StartupRegistration* settings);
// The five flags, in field order.
v8::Local<v8::Object> WriteStartupState(v8::Isolate* isolate, const StartupRegistration& settings);

// The bound-method frame's converters and result writers of these records.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, StartupRegistration* out);
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        std::vector<ShellTaskEntry>* out);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const StartupRegistration& value);
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 DestinationResultCode value);

}  // namespace app

#endif  // APP_API_BINDING_SHELL_RECORDS_H_
