// The shell module: scripts show, open and trash files, open addresses, beep, and write and read
// shortcut links. Loaded by name, `process._linkedBinding('desktop_shell')`:
//
//   const shell = process._linkedBinding('desktop_shell');
//   shell.revealInFolder('/home/me/a.txt');      // the folder, the item selected
//   shell.openPath('/home/me/Documents');         // its default program
//   shell.openUri('https://example.org/');        // true when it was opened
//   shell.openUri(uri, {}, (error) => {});        // error: null, or the failure text
//   shell.moveToRecycleBin('/home/me/old.txt');   // into the trash with its info record
//   shell.playAlertSound();
//   shell.writeShortcut(link, 'updateExisting', {commandArguments: '--x'});
//   shell.readShortcut(link);   // {targetPath, workingDirectory, commandArguments, ...}
//
// Paths and addresses are outside input. They reach the desktop's opener as one argument, never a
// command interpreter, and only addresses of http, https, mailto and the application's own
// schemes are opened (app/host/shell_operations.h); others answer false (or the failure text).
// The shortcut functions enter a single-threaded COM apartment for the call. A path argument is a
// string (cut at its first NUL) or null; a wrong argument throws the argument error and calls
// nothing; readShortcut of a file that is no readable link throws an error of kind B.
// Script thread only.

#ifndef APP_API_MODULES_SHELL_MODULE_H_
#define APP_API_MODULES_SHELL_MODULE_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

namespace app {

inline constexpr char kShellModuleName[] = "desktop_shell";
// The error readShortcut throws for a file that is no readable link.
inline constexpr char kReadShortcutFailedMessage[] = "The shortcut could not be read";

// Registers the module with the script runtime; once, at start-up.
void RegisterShellModule();

// The module's initializer: sets the seven functions on `exports`.
void InstallShellModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                        v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_SHELL_MODULE_H_
