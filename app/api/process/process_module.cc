/*
 * Puts native functions for crashing, hanging, output and process or system figures on script
 * objects: a full set on a process object, a smaller one on a sandboxed page's binding object.
 * Both installers wrap each function in a template and attach it through SetFunction; a later
 * script call reads /proc or a ProcessMetrics and returns a freshly made dictionary. The reporters
 * here keep nothing between calls, except that processor usage goes through the meter held by the
 * ProcessModuleState bound into its callback. That state also holds the wake-up queue, so it must
 * be constructed before a script call can queue its environment.
 */
#include "app/api/process/process_module.h"

#include <node.h>
#include <unistd.h>

#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-version.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/process/crash_reporting_start.h"
#include "app/api/process/fatal_script_error.h"
#include "app/api/process/function_templates.h"
#include "app/api/process/linked_module_loader.h"
#include "app/api/process/process_functions.h"
#include "app/api/process/process_metrics.h"
#include "base/callback/bind.h"

namespace app {

namespace {

constexpr char kVersionsKey[] = "versions";
constexpr char kShellVersionKey[] = "appShell";
constexpr char kEngineVersionKey[] = "engine";
constexpr char kRuntimeVersionKey[] = "appRuntime";
#define KILN_TEXT_OF(x) #x
#define KILN_NUMBER_TEXT(x) KILN_TEXT_OF(x)
constexpr char kEngineVersionText[] = KILN_NUMBER_TEXT(V8_MAJOR_VERSION) "." KILN_NUMBER_TEXT(
    V8_MINOR_VERSION) "." KILN_NUMBER_TEXT(V8_BUILD_NUMBER) "." KILN_NUMBER_TEXT(V8_PATCH_LEVEL);
#undef KILN_NUMBER_TEXT
#undef KILN_TEXT_OF
constexpr char kSystemMemoryMessage[] = "The system's memory figures cannot be read.";

// Sleeping keeps the hung thread from using processor time. The loop is needed because usleep
// returns after its second, or earlier when a signal handler interrupts it.
[[noreturn]] void HangProcessForever() {
  for (;;) usleep(1000000);
}

// Makes its own meter for each call, so reading memory leaves the shared meter behind
// ReportProcessorUsage alone. A failed read still returns an object, with both working-set figures
// 0.
v8::Local<v8::Value> ReportProcessMemory(v8::Isolate* isolate) {
  ProcessMetrics meter(getpid());
  ProcessMemoryFigures figures;
  const bool read = meter.ReadMemory(&figures);
  ScriptDictionary memory = ScriptDictionary::Create(isolate);
  memory.SetUnsignedNumber("workingSetSize", read ? figures.working_set_kb : 0);
  memory.SetUnsignedNumber("peakWorkingSetSize", read ? figures.peak_working_set_kb : 0);
  // The page figures are left out rather than reported as 0, so script can tell "not known" from
  // "none".
  if (read && figures.has_page_figures) {
    memory.SetUnsignedNumber("privateBytes", figures.private_kb);
    memory.SetUnsignedNumber("sharedBytes", figures.shared_kb);
  }
  return memory.GetHandle();
}

// The kilobytes of /proc/meminfo's line `name`, cut to 32 bits as the figures are.
bool MemoryInfoField(const std::string& text, const char* name, int32_t* out) {
  std::istringstream lines(text);
  std::string line;
  // The colon is part of the match, so a name that merely begins a longer one is not taken for it:
  // "Active:" does not match the line "Active(anon): 512 kB".
  const std::string wanted = std::string(name) + ":";
  while (std::getline(lines, line)) {
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    // For "MemTotal:   16384 kB" the rest is "   16384 kB"; the extraction below skips the blanks,
    // stops before "kB" and yields 16384.
    if (line.rfind(wanted, 0) != 0) continue;
    std::istringstream value(line.substr(wanted.size()));
    uint64_t kilobytes = 0;
    // A matching line without a number ends the search as a failure. On a false result `out` keeps
    // its earlier value, so callers must check the result before using it.
    if (!(value >> kilobytes)) return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(kilobytes));
    return true;
  }
  return false;
}

// All or nothing: one missing field throws and no partial object is returned. The file is read
// into `text` once, so the four figures come from the same reading. "free" is taken from
// MemAvailable, which also counts memory the kernel can reclaim, and not from MemFree.
v8::Local<v8::Value> ReportSystemMemory(v8::Isolate* isolate, ArgumentCursor*) {
  std::ifstream file("/proc/meminfo");
  std::stringstream text;
  text << file.rdbuf();
  int32_t total = 0, free = 0, swap_total = 0, swap_free = 0;
  if (!file || !MemoryInfoField(text.str(), "MemTotal", &total) ||
      !MemoryInfoField(text.str(), "MemAvailable", &free) ||
      !MemoryInfoField(text.str(), "SwapTotal", &swap_total) ||
      !MemoryInfoField(text.str(), "SwapFree", &swap_free)) {
    ThrowErrorKindB(isolate, kSystemMemoryMessage);
    // The script error is already pending here; the undefined value only satisfies the return
    // type.
    return v8::Undefined(isolate);
  }
  ScriptDictionary memory = ScriptDictionary::Create(isolate);
  memory.SetInteger("total", total);
  memory.SetInteger("free", free);
  memory.SetInteger("swapTotal", swap_total);
  memory.SetInteger("swapFree", swap_free);
  return memory.GetHandle();
}

// The meter belongs to the state, not to an environment, so environments sharing a state also
// share the interval being measured: a call from one starts a new interval for the others. A null
// meter, as before the state's first Construct, gives 0.
v8::Local<v8::Value> ReportProcessorUsage(ProcessMetrics* meter, v8::Isolate* isolate) {
  ScriptDictionary usage = ScriptDictionary::Create(isolate);
  const double percent = meter != nullptr ? meter->ProcessorUsage() : 0;
  usage.SetValue("percentCPUUsage", v8::Number::New(isolate, percent));
  usage.SetInteger("idleWakeupsPerSecond", 0);
  return usage.GetHandle();
}

v8::Local<v8::Value> ReportProcessIoCounters(v8::Isolate* isolate) {
  ScriptDictionary counters = ScriptDictionary::Create(isolate);
  std::ifstream file("/proc/self/io");
  uint64_t reads = 0, writes = 0, read_bytes = 0, written_bytes = 0;
  // The flags tell a counter that is really 0 from a line that was not there, which the values
  // alone could not do.
  bool found_reads = false, found_writes = false, found_read_bytes = false,
       found_written_bytes = false;
  std::string name;
  uint64_t value = 0;
  // Reads pairs of a name and a number; the name keeps its colon, so "rchar: 3200" gives "rchar:"
  // and 3200. Other names are passed over. A file that did not open yields no pair, and the check
  // below then returns the empty object.
  while (file >> name >> value) {
    if (name == "syscr:") reads = value, found_reads = true;
    if (name == "syscw:") writes = value, found_writes = true;
    // rchar and wchar count the bytes passed through read and write calls, including those served
    // by the page cache; the file's separate read_bytes and write_bytes lines count storage
    // traffic and are not used.
    if (name == "rchar:") read_bytes = value, found_read_bytes = true;
    if (name == "wchar:") written_bytes = value, found_written_bytes = true;
  }
  if (!found_reads || !found_writes || !found_read_bytes || !found_written_bytes) {
    return counters.GetHandle();
  }
  // This system counts no operations besides reads and writes.
  counters.SetUnsignedNumber("readOperationCount", reads);
  counters.SetUnsignedNumber("writeOperationCount", writes);
  counters.SetUnsignedNumber("otherOperationCount", 0);
  counters.SetUnsignedNumber("readTransferCount", read_bytes);
  counters.SetUnsignedNumber("writeTransferCount", written_bytes);
  counters.SetUnsignedNumber("otherTransferCount", 0);
  return counters.GetHandle();
}

void RegisterEnvironmentForWakeUp(ProcessModuleState* state, v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  node::Environment* environment = node::GetCurrentEnvironment(context);
  // A context without a Node environment has nothing to run. An unconstructed state has no wake-up
  // handle, which RegisterEnvironment would use without a check of its own.
  if (environment == nullptr || !state->constructed()) return;
  state->RegisterEnvironment(environment, context);
}

void SetFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> object, const char* name,
                 v8::Local<v8::FunctionTemplate> function_template) {
  v8::Local<v8::Function> function;
  // When the function cannot be made, the property is left out and the installer goes on with the
  // next one.
  if (!function_template->GetFunction(context).ToLocal(&function)) return;
  v8::Isolate* isolate = context->GetIsolate();
  // The answer is not needed.
  object->Set(context, MakeScriptString(isolate, name), function).IsNothing();
}

}  // namespace

// Takes no ProcessModuleState, so the functions that need one, getCPUUsage and activateUvLoop, are
// not offered here. It also leaves the isolate's fatal-error handler as it is.
void InstallSandboxProcessFunctions(v8::Local<v8::Object> object, v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  SetFunction(context, object, "mod", CreateFunctionTemplate(isolate, &LoadLinkedModule));
  SetFunction(
      context, object, "crash",
      CreateFunctionTemplate(isolate, base::BindRepeating([] { CrashProcessDeliberately(); })));
  SetFunction(context, object, "hang", CreateFunctionTemplate(isolate, &HangProcessForever));
  SetFunction(context, object, "getArgv", CreateFunctionTemplate(isolate, &GetProgramArguments));
  SetFunction(context, object, "getProcessMemoryInfo",
              CreateFunctionTemplate(isolate, &ReportProcessMemory));
  SetFunction(context, object, "getSystemMemoryInfo",
              CreateFunctionTemplate(isolate, &ReportSystemMemory));
}

void InstallProcessModule(ProcessModuleState* state, v8::Isolate* isolate,
                          v8::Local<v8::Object> process_object) {
  // The engine's fatal errors end the thread's engine instance, whichever environment made it.
  v8::Isolate::GetCurrent()->SetFatalErrorHandler(&HandleFatalScriptError);
  // The functions are created in the context that is current now, so the caller must have entered
  // the environment's context first.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  SetFunction(context, process_object, kCrashFunctionName,
              CreateNoArgumentFunctionTemplate(isolate, &CrashProcessDeliberately));
  SetFunction(context, process_object, "hang",
              CreateNoArgumentFunctionTemplate(isolate, &HangProcessForever));
  SetFunction(context, process_object, kWriteFunctionName,
              CreateWideStringFunctionTemplate(isolate, &WriteToStandardStream));
  SetFunction(context, process_object, "getProcessMemoryInfo",
              CreateFunctionTemplate(isolate, &ReportProcessMemory));
  SetFunction(context, process_object, "getSystemMemoryInfo",
              CreateFunctionTemplate(isolate, &ReportSystemMemory));
  // The bound pointer is followed at each call, not at installation, so the function sees the
  // state's meter as it is then. The state must therefore outlive the installed function.
  SetFunction(
      context, process_object, "getCPUUsage",
      CreateFunctionTemplate(isolate, base::BindRepeating(
                                          [](ProcessModuleState* state, v8::Isolate* isolate) {
                                            return ReportProcessorUsage(state->meter(), isolate);
                                          },
                                          state)));
  SetFunction(context, process_object, "getIOCounters",
              CreateFunctionTemplate(isolate, &ReportProcessIoCounters));
  SetFunction(
      context, process_object, "activateUvLoop",
      CreateFunctionTemplate(isolate, base::BindRepeating(
                                          [](ProcessModuleState* state, v8::Isolate* isolate) {
                                            RegisterEnvironmentForWakeUp(state, isolate);
                                          },
                                          state)));

  v8::Local<v8::Value> versions;
  // A function also counts as an object in V8, hence the separate test. A missing property reads
  // as undefined and ends here too, as does a getter that throws. Code added after this return
  // would not run for such process objects.
  if (!process_object->Get(context, MakeScriptString(isolate, kVersionsKey)).ToLocal(&versions) ||
      !versions->IsObject() || versions->IsFunction()) {
    return;
  }
  v8::Local<v8::Object> object = versions.As<v8::Object>();
  object
      ->Set(context, MakeScriptString(isolate, kShellVersionKey),
            MakeScriptString(isolate, kReportedVersionText))
      .IsNothing();
  object
      ->Set(context, MakeScriptString(isolate, kEngineVersionKey),
            MakeScriptString(isolate, kEngineVersionText))
      .IsNothing();
  object
      ->Set(context, MakeScriptString(isolate, kRuntimeVersionKey),
            MakeScriptString(isolate, kReportedVersionText))
      .IsNothing();
}

}  // namespace app
