// The crash-report module: plain functions over the process-wide CrashReportClient that start
// crash reporting, edit and read its parameters (the notes every dump carries), list the reports
// recorded in a folder and keep the user's consent setting for uploads.
//
//   app::RegisterCrashReportModule();                     // at start-up
//   // in script:
//   const crash = process._linkedBinding('crashReporter');
//   crash.start('demo', 'acme', '', '/var/dumps/demo/', true, false, {build: '7'});
//   crash.setExtraParameter('stage', 'load');   // a key alone removes the parameter
//   crash.getParameters();                      // {build: '7', platform: 'linux', ...}
//   crash.getUploadedReports('/var/dumps/demo');  // [{date: Date, id: 'abc'}, ...]
//   crash.setUploadToServer(true); crash.getUploadToServer();
//
// start(name, publisher, collector, dumpPath, skipChannel, treatAsHandled, notes): dumps go to
// the parent folder of dumpPath; the collector is empty (nothing is uploaded) or an https address
// or a loopback one, else start throws and nothing starts. A missing argument or one of the
// wrong kind (booleans are not coerced) throws the argument error and nothing runs. The module
// keeps no state; engine-thread only.

#ifndef APP_API_PROCESS_CRASH_REPORT_MODULE_H_
#define APP_API_PROCESS_CRASH_REPORT_MODULE_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/process/crash_report_client.h"

namespace app {

// Registers the module with the script runtime; once, at start-up.
void RegisterCrashReportModule();

// The module's initializer: sets the eight functions on `exports`.
void InstallCrashReportModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context);

// The string-valued properties of `object` as a map (a later equal key wins; other values are
// skipped).
CrashReportClient::StringMap ScriptObjectToStringMap(v8::Isolate* isolate,
                                                     v8::Local<v8::Object> object);

}  // namespace app

#endif  // APP_API_PROCESS_CRASH_REPORT_MODULE_H_
