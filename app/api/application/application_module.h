// The application module: the scripts' application object and its events, the named paths, the
// processes' metrics, and two functions that edit the process command line. Also the archive
// module, through which the start script reads files packed in application archives.
//
//   app::RegisterApplicationModules();          // at start-up, before environments exist
//   // in script:
//   const { app } = process._linkedBinding('application');
//   app.on('ready', () => { console.log(app.getName()); app.quit(); });
//
// Exports of 'application': the class `App`, its single instance `app`, `appendSwitch(name,
// value?)` and `appendArgument(text)`. The instance's members: quit(), exit(code?), focus(),
// getVersion()/setVersion(text), getName()/setName(text), isReady(), isInAppFolder(),
// getBadgeCount(), addRecentDocument(path), clearRecentDocuments(), setAppUserModelId(id),
// isDefaultProtocolClient / setAsDefaultProtocolClient / removeAsDefaultProtocolClient(protocol,
// path?, args?) (false for an empty protocol), setAppPath(path)/getAppPath(),
// getPath(name)/setPath(name, path), setDesktopName(), getFileIcon(path, options?, callback),
// getLocale(), isAccessibilitySupportEnabled() / setAccessibilitySupportEnabled(on),
// getGPUFeatureStatus(), the before-ready operations disableHardwareAcceleration(),
// disableDomainBlockingFor3DAPIs() and enableMixedSandbox() (each throws once the application is
// ready),
// makeSingleInstance(callback) (true when another instance runs and took this launch: this process
// should quit; the callback of the first instance receives each later launch's arguments and
// working directory), and releaseSingleInstance(), getAppMetrics() and getAppMemoryInfo() (one
// entry per process). The lock is released after the quit event. Events (on the instance, which the
// start script makes an event emitter):
//   will-finish-launching   the host is about to finish starting
//   ready (info)            the host has started; isReady() is true from now on
//   before-quit             a quit is asked for; preventDefault() keeps the application running
//   will-quit               the windows are gone and the quit goes on; preventDefault() stops it
//   window-all-closed       the last window closed while no quit was under way
//   quit (code)             the quit is finished; the exit code follows
//   open-file (path)        the desktop asks to open a file; preventDefault() claims it
//   open-url (url)          the desktop asks to open an address
//   activate (windows)      the desktop activates the application again; the open window count
//   accessibility-support-changed (on)   assistive support was switched; whether it is on now
//   gpu-process-crashed (killed)         the drawing process ended; whether it was killed
//
// Exports of 'archive': readFile(path) (a text, or undefined when the file cannot be read,
// through an archive when the path passes through one) and isInArchive(path).
//
// Main thread (the one running the main script environment) only.

#ifndef APP_API_APPLICATION_APPLICATION_MODULE_H_
#define APP_API_APPLICATION_APPLICATION_MODULE_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

namespace app {

inline constexpr char kApplicationModuleName[] = "application";
inline constexpr char kArchiveModuleName[] = "archive";

// Registers both modules with the built-in module table.
void RegisterApplicationModules();

void InstallApplicationModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context);
void InstallArchiveModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                          v8::Local<v8::Context> context);

// The path text the scripts' application object holds (setAppPath; empty until set), or nullopt
// while no application object is recorded in the main process's client (none lives, or there is
// no client: app/api/main_process_client.h). Main thread.
std::optional<std::u16string> CurrentApplicationPathText();

// The path key of a path name, compared exactly; -1 for a name that is not one.
int32_t PathNameToKey(std::string_view name);

}  // namespace app

#endif  // APP_API_APPLICATION_APPLICATION_MODULE_H_
