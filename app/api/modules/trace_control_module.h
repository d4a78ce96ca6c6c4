// The trace control module: scripts record the process's trace events into a file. Loaded by
// name, `process._linkedBinding('trace_control')`:
//
//   const trace = process._linkedBinding('trace_control');
//   trace.getCategoryNames((names) => {});                 // sorted names, as one array
//   trace.beginTrace({categories: '*', recordOptions: 'record-until-full'}, () => {});
//   trace.endTrace(null, (path) => {});                    // a new temporary file, or the path
//   trace.getBufferUsage((fraction, count) => {});
//
// beginTrace needs an options object with the texts `categories` (the category filter) and
// `recordOptions` (comma-separated option words); anything else throws the argument error and
// starts nothing. The file endTrace writes holds {"traceEvents": [...]}. When no temporary file
// can be made for a null path, recording still stops, the failure is logged and the callback
// gets the empty path (no file is written). Every function answers what the process's
// TraceController (runtime_base/trace/) answers. Main thread only.

#ifndef APP_API_MODULES_TRACE_CONTROL_MODULE_H_
#define APP_API_MODULES_TRACE_CONTROL_MODULE_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "base/trace/trace_settings.h"

namespace app {

inline constexpr char kTraceControlModuleName[] = "trace_control";
// Logged when endTrace cannot make the temporary file for a null path.
inline constexpr char kNoTraceFileMessage[] =
    "endTrace: no temporary file was made; recording stops without a file";

// beginTrace's options, read from a script object with `categories` and `recordOptions` texts.
struct TraceSettingsArgument {
  base::TraceSettings settings;
};
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        TraceSettingsArgument* out);

void RegisterTraceControlModule();

void InstallTraceControlModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                               v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_TRACE_CONTROL_MODULE_H_
