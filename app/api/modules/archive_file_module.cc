#include "app/api/modules/archive_file_module.h"

#include <v8-container.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-script.h>
#include <v8-template.h>

#include <utility>
#include <vector>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"

namespace app {

const ScriptClassTag ArchiveFileObject::kScriptClass = {"ArchiveFile", nullptr};

const char kArchiveBootstrapSource[] =
    "(function bootstrapArchiveSupport(target, name, support) {\n"
    "  const install = new Function('target', 'name', support);\n"
    "  install(target, name);\n"
    "})";

const char kArchiveSupportSource[] =
    "'use strict';\n"
    "const isArchive = (part) => /\\.kiln$/i.test(part);\n"
    "target[name] = Object.freeze({\n"
    "  splitPath(path) {\n"
    "    const parts = String(path).split(/[\\\\/]/);\n"
    "    const at = parts.findIndex(isArchive);\n"
    "    if (at < 0) return null;\n"
    "    return { archive: parts.slice(0, at + 1).join('/'), entry: parts.slice(at + 1).join('/') "
    "};\n"
    "  },\n"
    "});\n";

namespace {

const char kArchiveFileClassKey = 0;
const BuiltinModuleRecord kArchiveFileModule = {kArchiveFileModuleName, &InstallArchiveFileModule};

v8::Local<v8::Value> NoAnswer(v8::Isolate* isolate) { return v8::False(isolate); }

v8::Local<v8::FunctionTemplate> GetArchiveFileTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kArchiveFileClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, "ArchiveFile"));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallCheckedGetter(isolate, prototype, "archivePath", &ArchiveFileObject::GetArchivePath);
    InstallCheckedMethod(isolate, prototype, "entryInfo", &ArchiveFileObject::GetEntryInfo);
    InstallCheckedMethod(isolate, prototype, "entryStat", &ArchiveFileObject::StatEntry);
    InstallCheckedMethod(isolate, prototype, "listEntries", &ArchiveFileObject::ListEntries);
    InstallCheckedMethod(isolate, prototype, "resolveLink", &ArchiveFileObject::ResolveLink);
    InstallCheckedMethod(isolate, prototype, "extractToFile", &ArchiveFileObject::ExtractToFile);
    InstallCheckedMethod(isolate, prototype, "descriptor", &ArchiveFileObject::GetDescriptor);
    InstallCheckedMethod(isolate, prototype, "dispose", &ArchiveFileObject::Dispose);
    return tmpl;
  });
}

v8::Local<v8::Value> OpenArchive(v8::Isolate* isolate, const base::FilePath& path) {
  auto reader = std::make_unique<ArchiveReader>(path.value());
  if (!reader->ReadHeader()) return NoAnswer(isolate);
  v8::Local<v8::Object> wrapper;
  if (!GetArchiveFileTemplate(isolate)
           ->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&wrapper)) {
    return NoAnswer(isolate);
  }
  (new ArchiveFileObject(std::move(reader)))->AttachWrapper(isolate, wrapper);
  return wrapper;
}

// Compiles and runs `source` in the current context; empty when it threw or did not compile.
v8::Local<v8::Value> RunEmbeddedSource(v8::Isolate* isolate, const char* source) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context, MakeScriptString(isolate, source)).ToLocal(&script) ||
      !script->Run(context).ToLocal(&result)) {
    return {};
  }
  return result;
}

void RunArchiveBootstrap(ArgumentCursor* cursor) {
  if (cursor->count() < 2) {
    cursor->SetInsufficient();
    cursor->ThrowError();
    return;
  }
  v8::Isolate* isolate = cursor->isolate();
  v8::Local<v8::Value> completion = RunEmbeddedSource(isolate, kArchiveBootstrapSource);
  if (completion.IsEmpty() || !completion->IsFunction()) return;
  v8::Local<v8::Function> function = completion.As<v8::Function>();
  v8::Local<v8::Value> arguments[] = {cursor->ArgumentAt(0), cursor->ArgumentAt(1),
                                      MakeScriptString(isolate, kArchiveSupportSource)};
  // An exception thrown by the call stays pending for the caller.
  v8::MaybeLocal<v8::Value> result =
      function->Call(isolate->GetCurrentContext(), function, 3, arguments);
  (void)result;
}

}  // namespace

ArchiveFileObject::ArchiveFileObject(std::unique_ptr<ArchiveReader> reader)
    : ScriptExposedObject(&kScriptClass),
      archive_path_(reader->Path()),
      reader_(std::move(reader)) {}

ArchiveFileObject::~ArchiveFileObject() = default;

std::u16string ArchiveFileObject::GetArchivePath() { return archive_path_; }

v8::Local<v8::Value> ArchiveFileObject::GetEntryInfo(v8::Isolate* isolate,
                                                     const base::FilePath& path) {
  ArchiveEntryInfo info;
  if (reader_ == nullptr || !reader_->GetEntryData(path.value(), &info)) return NoAnswer(isolate);
  ScriptDictionary result = ScriptDictionary::Create(isolate);
  result.SetUnsignedNumber("byteSize", info.size);
  result.SetBoolean("storedOutside", info.unpacked);
  result.SetUnsignedNumber("dataOffset", info.offset);
  return result.GetHandle();
}

v8::Local<v8::Value> ArchiveFileObject::StatEntry(v8::Isolate* isolate,
                                                  const base::FilePath& path) {
  ArchiveEntryStat stat;
  if (reader_ == nullptr || !reader_->StatEntry(path.value(), &stat)) return NoAnswer(isolate);
  ScriptDictionary result = ScriptDictionary::Create(isolate);
  result.SetUnsignedNumber("byteSize", stat.info.size);
  result.SetUnsignedNumber("dataOffset", stat.info.offset);
  result.SetBoolean("isFileEntry", stat.is_file);
  result.SetBoolean("isDirectoryEntry", stat.is_directory);
  result.SetBoolean("isLinkEntry", stat.is_link);
  return result.GetHandle();
}

v8::Local<v8::Value> ArchiveFileObject::ListEntries(v8::Isolate* isolate,
                                                    const base::FilePath& path) {
  std::vector<std::u16string> names;
  if (reader_ == nullptr || !reader_->ListDirectory(path.value(), &names)) return NoAnswer(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    if (array->Set(context, static_cast<uint32_t>(i), MakeScriptWideString(isolate, names[i]))
            .IsNothing()) {
      return {};
    }
  }
  return array;
}

v8::Local<v8::Value> ArchiveFileObject::ResolveLink(v8::Isolate* isolate,
                                                    const base::FilePath& path) {
  std::u16string target;
  if (reader_ == nullptr || !reader_->ResolveLink(path.value(), &target)) return NoAnswer(isolate);
  return MakeScriptWideString(isolate, target);
}

v8::Local<v8::Value> ArchiveFileObject::ExtractToFile(v8::Isolate* isolate,
                                                      const base::FilePath& path) {
  std::u16string real_path;
  if (reader_ == nullptr || !reader_->ResolvePathCached(path.value(), &real_path)) {
    return NoAnswer(isolate);
  }
  return MakeScriptWideString(isolate, real_path);
}

int32_t ArchiveFileObject::GetDescriptor() {
  return reader_ == nullptr ? -1 : reader_->FileDescriptor();
}

void ArchiveFileObject::Dispose() { reader_.reset(); }

void RegisterArchiveFileModule() { RegisterBuiltinModule(&kArchiveFileModule); }

void InstallArchiveFileModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                              v8::Local<v8::Context> context) {
  SetModuleFunction(context, exports, "openArchive", &OpenArchive);
  SetModuleFunction(context, exports, "runArchiveBootstrap", &RunArchiveBootstrap);
}

}  // namespace app
