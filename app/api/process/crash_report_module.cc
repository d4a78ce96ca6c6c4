/*
 * Exposes the crash report client to script by converting arguments and results between script
 * values and the client's strings, map and records. The installer sets the functions on the
 * exports object; some get the client bound as their first argument, others look up the
 * process-wide one on each call. Starting replaces the parameters first and turns a refusal into a
 * script exception.
 */
#include "app/api/process/crash_report_module.h"

#include <v8-container.h>
#include <v8-date.h>
#include <v8-function.h>
#include <v8-isolate.h>

#include <string>
#include <vector>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/process/crash_reporting_start.h"
#include "base/path/file_path.h"

namespace app {

namespace {

constexpr char kModuleName[] = "crashReporter";
constexpr char kDateKey[] = "date";
constexpr char kIdKey[] = "id";
// Report times are seconds; script dates are milliseconds.
constexpr double kMillisecondsPerSecond = 1000.0;

// Registered by address, so it sits at namespace scope, where it lives as long as the process.
const BuiltinModuleRecord kCrashReportModule = {kModuleName, &InstallCrashReportModule};

// The client is bound at install time and the cursor gives access to the isolate; the parameters
// from `name` on are the script's seven arguments, in order.
void StartCrashReportClient(CrashReportClient* client, ArgumentCursor* cursor,
                            const std::string& name, const std::string& publisher,
                            const std::string& collector, const std::u16string& dump_path,
                            bool skip_third_entry, bool treat_as_handled,
                            const ScriptDictionary& notes) {
  // Must come before Start so that the notes are in place when reporting begins. If Start then
  // refuses, this function does not bring the earlier parameters back.
  client->ReplaceParameters(ScriptObjectToStringMap(cursor->isolate(), notes.GetHandle()));
  std::string error;
  if (!client->Start(name, kReportedVersionText, publisher, collector,
                     base::FilePath::FromUtf16(dump_path), skip_third_entry, treat_as_handled,
                     &error)) {
    ThrowErrorKindB(cursor->isolate(), error);
  }
}

// Only the key is a declared argument. The value is taken from the cursor by hand, so a missing or
// non-text value can mean removal instead of a type error.
void SetOrRemoveCrashParameter(const std::string& key, ArgumentCursor* cursor) {
  CrashReportClient* client = GetCrashReportClient();
  if (cursor->HasNext() && cursor->PeekNext()->IsString()) {
    v8::String::Utf8Value value(cursor->isolate(), cursor->PeekNext());
    cursor->Advance();
    // The explicit length keeps a value that contains a NUL character whole.
    client->SetParameter(key, std::string(*value, value.length()));
    return;
  }
  // Both setExtraParameter('k') and setExtraParameter('k', 5) get here. The first also marks the
  // cursor as short of arguments, yet the key is removed in either case.
  if (!cursor->HasNext()) cursor->SetInsufficient();
  client->RemoveParameter(key);
}

void SetCrashParameter(const std::string& key, const std::string& value) {
  GetCrashReportClient()->SetParameter(key, value);
}

void RemoveCrashParameter(const std::string& key) { GetCrashReportClient()->RemoveParameter(key); }

// Builds a new object on each call, so changes that script makes to it do not reach the client.
v8::Local<v8::Value> GetCrashParameters(v8::Isolate* isolate) {
  ScriptDictionary object = ScriptDictionary::Create(isolate);
  for (const auto& [key, value] : GetCrashReportClient()->GetParameters()) {
    object.SetString(key, value);
  }
  return object.GetHandle();
}

v8::Local<v8::Value> CrashReportRecordToScript(v8::Isolate* isolate,
                                               const CrashReportRecord& record) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  ScriptDictionary object = ScriptDictionary::Create(isolate);
  v8::Local<v8::Value> date;
  // The product is computed as a double because 32 bits would overflow: 42 becomes 42000, and
  // 2147483647 becomes 2147483647000 exactly. If the date cannot be made, the object carries the
  // id alone.
  if (v8::Date::New(context, static_cast<double>(record.number) * kMillisecondsPerSecond)
          .ToLocal(&date)) {
    object.GetHandle()->Set(context, MakeScriptString(isolate, kDateKey), date).Check();
  }
  object.SetString(kIdKey, record.text);
  return object.GetHandle();
}

v8::Local<v8::Value> ListReports(CrashReportClient* client, v8::Isolate* isolate,
                                 const std::u16string& directory) {
  std::vector<CrashReportRecord> records =
      client->ListReports(base::FilePath::FromUtf16(directory));
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    // Nothing means the store failed, so the loop stops and the array goes back with the entries
    // set so far.
    if (array
            ->Set(context, static_cast<uint32_t>(i), CrashReportRecordToScript(isolate, records[i]))
            .IsNothing()) {
      break;
    }
  }
  return array;
}

void SetReportFlag(CrashReportClient* client, bool enabled) { client->SetReportFlag(enabled); }

bool GetReportFlag(CrashReportClient* client) { return client->GetReportFlag(); }

}  // namespace

CrashReportClient::StringMap ScriptObjectToStringMap(v8::Isolate* isolate,
                                                     v8::Local<v8::Object> object) {
  CrashReportClient::StringMap map;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> names;
  // V8 also returns enumerable names inherited through the prototype chain here. If the names
  // cannot be read, the map stays empty.
  if (!object->GetPropertyNames(context).ToLocal(&names)) return map;
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> value;
    if (!names->Get(context, i).ToLocal(&name) || !object->Get(context, name).ToLocal(&value)) {
      continue;
    }
    // Values are not coerced: {build: '7', count: 3} yields only build.
    if (!value->IsString()) continue;
    std::string key;
    if (name->IsString()) {
      v8::String::Utf8Value utf8(isolate, name);
      key.assign(*utf8, utf8.length());
    }
    v8::String::Utf8Value utf8(isolate, value);
    map[key].assign(*utf8, utf8.length());
  }
  return map;
}

void RegisterCrashReportModule() { RegisterBuiltinModule(&kCrashReportModule); }

void InstallCrashReportModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                              v8::Local<v8::Context> context) {
  // Fetched once and bound as a raw pointer into four callbacks, which do not own it. The client
  // must therefore be in place before installation and outlive the callbacks; replacing it later
  // changes only the parameter functions, which look it up themselves.
  CrashReportClient* client = GetCrashReportClient();
  SetModuleCallback(context, exports, "start",
                    base::BindRepeating(&StartCrashReportClient, client));
  SetModuleFunction(context, exports, "setExtraParameter", &SetOrRemoveCrashParameter);
  SetModuleFunction(context, exports, "addExtraParameter", &SetCrashParameter);
  SetModuleFunction(context, exports, "removeExtraParameter", &RemoveCrashParameter);
  SetModuleFunction(context, exports, "getParameters", &GetCrashParameters);
  SetModuleCallback(context, exports, "getUploadedReports",
                    base::BindRepeating(&ListReports, client));
  SetModuleCallback(context, exports, "setUploadToServer",
                    base::BindRepeating(&SetReportFlag, client));
  SetModuleCallback(context, exports, "getUploadToServer",
                    base::BindRepeating(&GetReportFlag, client));
}

}  // namespace app
