// The application class's members for the desktop shell's per-application features: the
// sign-in start registration, the jump list's user tasks, categories and settings, and
// relaunching the application.
//
//   app.setLoginItemSettings({openAtLogin: true, args: ['--hidden']});
//   app.getLoginItemSettings().openAtLogin;             // true
//   app.setUserTasks([{program: process.execPath, title: 'New window', arguments: '--new'}]);
//   app.getJumpListSettings();      // {minItems: 10, removedItems: [...]}
//   app.setJumpList([{name: 'Notes', items: [...]}, {type: 'recent'}]);   // 'ok'
//   app.relaunch({args: ['--restored']});       // the new instance starts after this one ended
//
// The registration is a value named by the application id under the run-at-logon key, holding
// the program and its arguments each quoted (app/host/shell_integration.h). Jump lists are the
// desktop's jump-list records (app/host/jump_list.h); on Linux they are kept, not shown. Shell
// failures never throw: the user tasks answer false, the settings a minimum of 10 and no removed
// items, a replacement "error". Main thread only.

#ifndef APP_API_APPLICATION_SHELL_MEMBERS_H_
#define APP_API_APPLICATION_SHELL_MEMBERS_H_

#include <string>
#include <vector>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "app/api/binding/shell_records.h"
#include "app/host/jump_list.h"

namespace app {

class ArgumentCursor;
class ApplicationObject;

// The minimum slot count answered when the shell's list cannot be begun.
inline constexpr int32_t kFallbackMinimumSlots = 10;
// Keys of the jump-list settings object.
inline constexpr char kMinimumSlotsKey[] = "minItems";
inline constexpr char kRemovedItemsKey[] = "removedItems";
// The error thrown for a category list that does not convert.
inline constexpr char kBadCategoryListMessage[] = "Argument must be null or an array of categories";
static_assert(sizeof(kBadCategoryListMessage) - 1 == 47);
// Options of a relaunch: the program, and its arguments.
inline constexpr char kRelaunchProgramKey[] = "execPath";
inline constexpr char kRelaunchArgumentsKey[] = "args";

// Reads optional startup options (an argument that does not convert is left unread) and answers
// the registration state of the command they name (this executable when no path is given).
StartupRegistration QueryStartupRegistration(ApplicationObject* application,
                                             ArgumentCursor* cursor);
// Writes the registration when run_at_sign_in is set, else removes it.
void WriteStartupRegistration(ApplicationObject* application,
                              const StartupRegistration& registration);

// Replaces the user tasks; true when the list was committed.
bool ReplaceUserTasks(const std::u16string& app_id, const std::vector<ShellTaskEntry>& tasks);

// The shell's minimum slot count and the items the user removed, as a script object. A `list`
// that cannot be begun gives kFallbackMinimumSlots and no items.
v8::Local<v8::Value> JumpListSettings(v8::Isolate* isolate, JumpList* list);

// Null deletes the application's list; an array of categories replaces it. A value that is
// neither throws kBadCategoryListMessage and answers code 1.
DestinationResultCode ReplaceJumpList(const std::u16string& app_id, ArgumentCursor* cursor);

// The items of a category in the desktop's form, and back.
JumpListItem ToJumpListItem(const DestinationEntry& entry);
DestinationEntry ToDestinationEntry(const JumpListItem& item);

// Reads optional relaunch options and starts the relaunch agent for the resulting command line:
// the arguments this process was started with when neither key is given, else the given program
// (this executable when empty) with the given arguments. True when the agent started.
bool RelaunchApplication(ArgumentCursor* cursor);

// The command line of a relaunch from what the options gave: `current` when neither key was
// given, else the program (`executable` when the given one is empty) then the arguments.
std::vector<std::u16string> RelaunchCommandLine(bool has_program, const std::u16string& program,
                                                bool has_arguments,
                                                const std::vector<std::u16string>& arguments,
                                                const std::vector<std::u16string>& current,
                                                const std::u16string& executable);

}  // namespace app

#endif  // APP_API_APPLICATION_SHELL_MEMBERS_H_
