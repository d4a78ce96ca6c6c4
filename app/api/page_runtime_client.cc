#include "app/api/page_runtime_client.h"

#include <unistd.h>

#include <memory>

#include "app/api/binding/script_dictionary.h"
#include "app/api/process/page_channel.h"
#include "app/api/process/runtime_loop_bridge.h"
#include "app/host/application_switches.h"
#include "app/host/archive_reader.h"
#include "base/check/check.h"
#include "base/process/logging.h"

namespace app {

bool ReadStartScriptEntry(std::u16string_view entry, std::string* text) {
  const base::FilePath archive_path =
      RuntimeLoopBridge::GetResourcesDirectory().AddComponent(kStartScriptArchiveName);
  ArchiveReader archive(archive_path.value());
  ArchiveEntryInfo info;
  if (!archive.ReadHeader() ||
      !archive.GetEntryData(base::WideStringSpan(entry.data(), entry.size()), &info) ||
      info.unpacked) {
    return false;
  }
  text->resize(info.size);
  size_t done = 0;
  while (done < info.size) {
    const ssize_t got = pread(archive.FileDescriptor(), text->data() + done, info.size - done,
                              static_cast<off_t>(info.offset + done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

PageRuntimeClient::PageRuntimeClient(const base::CommandLine* line) : PageProcessClient(line) {}

PageRuntimeClient::~PageRuntimeClient() = default;

void PageRuntimeClient::DidCreateFrame(runtime_base::DocumentFrame* frame) {
  OnFrameCreated(frame);
  AttachFrameObserver(frame);
}

void PageRuntimeClient::AttachFrameObserver(runtime_base::DocumentFrame* frame) {
  frame->AttachObserver(std::make_unique<PageChannelObserver>(frame, isolated_world()));
  ApplyBackgroundColour(frame);
}

void PageRuntimeClient::DidCreateScriptContext(runtime_base::DocumentFrame*,
                                               v8::Local<v8::Context> context) {
  RunContextBootstrap(context);
}

v8::Local<v8::Object> PageRuntimeClient::MakeBootstrapOptions(
    v8::Local<v8::Context> context) const {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope scope(context);
  v8::Local<v8::Object> options = v8::Object::New(isolate);
  InstallChannelFunctions(options, context);
  ScriptDictionary dictionary(isolate, options);
  const base::CommandLine& line = command_line();
  if (line.HasNamedSwitch(kPreloadPathSwitch)) {
    std::u16string value = line.SwitchValue(kPreloadPathSwitch);
    for (char16_t unit : value) {
      if (unit > 0x7F) {
        value.clear();
        break;
      }
    }
    dictionary.SetString(kPreloadPathOption, std::string(value.begin(), value.end()));
  }
  if (line.HasNamedSwitch(kPageRoleSwitch)) {
    dictionary.SetString(kPageRoleOption, line.SwitchValueNarrow(kPageRoleSwitch));
  }
  dictionary.SetBoolean(kIsolatedOption, line.HasNamedSwitch(kIsolatedWorldSwitch));
  dictionary.SetBoolean(kRuntimeEnabledOption, line.HasNamedSwitch(kRuntimePageSwitch));
  return options;
}

void PageRuntimeClient::RunContextBootstrap(v8::Local<v8::Context> context) {
  if (bootstrap_source_.empty()) {
    KILN_CHECK(
        ReadStartScriptEntry(kPageBootstrapEntry, &bootstrap_source_) && !bootstrap_source_.empty(),
        "the page bootstrap cannot be read from the start script archive");
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handles(isolate);
  v8::Context::Scope scope(context);
  v8::Local<v8::String> source =
      v8::String::NewFromUtf8(isolate, bootstrap_source_.data(), v8::NewStringType::kNormal,
                              static_cast<int>(bootstrap_source_.size()))
          .ToLocalChecked();
  v8::Local<v8::Script> script = v8::Script::Compile(context, source).ToLocalChecked();
  v8::Local<v8::Value> function = script->Run(context).ToLocalChecked();
  KILN_CHECK(function->IsFunction(), "the page bootstrap is not a function");
  v8::Local<v8::Value> arguments[] = {MakeBootstrapOptions(context)};
  v8::Local<v8::Value> emitter;
  v8::TryCatch try_catch(isolate);
  if (function.As<v8::Function>()
          ->Call(context, v8::Undefined(isolate), 1, arguments)
          .ToLocal(&emitter) &&
      emitter->IsObject()) {
    SetChannelEmitter(context, emitter.As<v8::Object>());
  }
}

}  // namespace app
