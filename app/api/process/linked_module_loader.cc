/*
 * Hands built-in modules to page scripts by name and decides which frames may have them. A load
 * passes the process-wide gate first, then looks in the context's cache, then in the table of
 * built-in modules, and stores a newly initialized exports object for the next load. The cache
 * hangs on the context's global object under a private symbol, so each global has its own. The
 * gate is an unlocked pointer and has to be set before loads begin.
 */
#include "app/api/process/linked_module_loader.h"

#include <stdio.h>

#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/script_value_conversion.h"
#include "base/process/command_line.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/url/security_origin.h"

namespace app {

namespace {

// Private::ForApi answers the same symbol for the same name throughout an isolate, so this name
// must not be used for another private property of the global object.
constexpr char kCacheKey[] = "kiln.linked.modules";

ModuleLoadGate g_module_load_gate = nullptr;

}  // namespace

v8::Local<v8::Object> GetLinkedModuleCache(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate, v8::String::NewFromUtf8Literal(isolate, kCacheKey));
  v8::Local<v8::Value> value;
  // An absent private property reads as undefined, not as a failure, so the object test is what
  // detects first use.
  if (context->Global()->GetPrivate(context, key).ToLocal(&value) && value->IsObject()) {
    return value.As<v8::Object>();
  }
  v8::Local<v8::Object> cache = v8::Object::New(isolate);
  context->Global()->SetPrivate(context, key, cache).IsJust();
  return cache;
}

void SetModuleLoadGate(ModuleLoadGate gate) { g_module_load_gate = gate; }

ModuleLoadGate GetModuleLoadGate() { return g_module_load_gate; }

bool MayLoadPageModules(v8::Isolate* isolate) {
  return FrameSharesPageOrigin(runtime_base::DocumentFrame::Current(isolate)) &&
         FrameSharesPageOrigin(
             runtime_base::DocumentFrame::FromContext(isolate->GetCurrentContext()));
}

bool FrameSharesPageOrigin(runtime_base::DocumentFrame* frame) {
  if (frame == nullptr) return false;
  // The main frame passes without any comparison, so even an opaque origin does not shut it out.
  if (frame->is_main_frame()) return true;
  runtime_base::DocumentFrame* main = frame->page()->main_frame();
  if (main == nullptr) return false;
  runtime_base::EngineFrame* own = frame->engine_frame();
  runtime_base::EngineFrame* page = main->engine_frame();
  // Engine origins are compared only when both frames have one to offer; otherwise both sides fall
  // back to addresses, so the two sources are never mixed.
  if (own != nullptr && page != nullptr && own->ShowsDocuments() && page->ShowsDocuments()) {
    const base::RefPtr<runtime_base::SecurityOrigin>& origin = own->security_origin();
    const base::RefPtr<runtime_base::SecurityOrigin>& main_origin = page->security_origin();
    return origin != nullptr && main_origin != nullptr &&
           origin->IsSameSchemeHostPort(*main_origin);
  }
  // An opaque origin is refused before comparing. Otherwise scheme, host and port decide: two
  // paths on one host match, http beside https does not.
  base::RefPtr<runtime_base::SecurityOrigin> origin =
      runtime_base::SecurityOrigin::ForUrl(frame->url());
  return !origin->IsUnique() &&
         origin->IsSameSchemeHostPort(*runtime_base::SecurityOrigin::ForUrl(main->url()));
}

v8::Local<v8::Value> LoadLinkedModule(v8::Isolate* isolate, const std::string& name) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Asked before the cache is read, so a module that is already loaded is refused too once the
  // gate says no.
  if (g_module_load_gate != nullptr && !g_module_load_gate(isolate)) {
    ThrowErrorKindB(isolate, kModulesRefusedMessage);
    return v8::Local<v8::Value>();
  }
  v8::Local<v8::Object> cache = GetLinkedModuleCache(context);
  v8::Local<v8::String> key;
  if (!v8::String::NewFromUtf8(isolate, name.data(), v8::NewStringType::kNormal,
                               static_cast<int>(name.size()))
           .ToLocal(&key)) {
    return v8::Local<v8::Value>();
  }
  v8::Local<v8::Value> cached;
  if (cache->Get(context, key).ToLocal(&cached) && cached->IsObject()) return cached;
  const BuiltinModuleRecord* record = FindBuiltinModule(name.c_str());
  // The lookup takes a C string and stops at the first NUL, so "image\0x" would find "image"; the
  // second test turns such a name away.
  if (record == nullptr || name.find('\0') != std::string::npos) {
    char message[1024];
    // A longer name is cut to fit: snprintf never writes past the buffer and always terminates it.
    snprintf(message, sizeof(message), kMissingModuleFormat, name.c_str());
    ThrowErrorKindB(isolate, message);
    return v8::Local<v8::Value>();
  }
  v8::Local<v8::Object> exports = v8::Object::New(isolate);
  // The initializer fills `exports` in place; its second argument is undefined, so it cannot
  // supply a replacement object through that.
  record->initializer(exports, v8::Undefined(isolate), context);
  cache->Set(context, key, exports).IsJust();
  return exports;
}

std::vector<std::string> GetProgramArguments() {
  const base::CommandLine* line = base::CommandLine::OfThisProcess();
  // Without a CommandLine object for the process, the arguments are read from the process
  // directly.
  const std::vector<std::u16string> wide =
      line != nullptr ? line->argv() : base::ReadProcessArguments();
  std::vector<std::string> arguments;
  for (const std::u16string& argument : wide)
    arguments.push_back(base::ConvertWideToUtf8(argument));
  return arguments;
}

}  // namespace app
