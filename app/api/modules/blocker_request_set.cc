#include "app/api/modules/blocker_request_set.h"

#include <v8-function.h>

#include <cstring>
#include <string>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_value_conversion.h"

namespace app {

const ScriptClassTag BlockerRequestSet::kScriptClass = {"BlockerRequestSet", nullptr};

namespace {

const char kBlockerRequestSetClassKey = 0;

const BuiltinModuleRecord kBlockerModule = {BlockerRequestSet::kModuleName,
                                            &BlockerRequestSet::InstallModule};

// The ids of every set of the process: the first request has id 0.
int32_t& RequestCounter() {
  static int32_t counter = 0;
  return counter;
}

bool SameText(const std::string& text, const char* name) {
  return text.size() == std::strlen(name) && text.compare(name) == 0;
}

}  // namespace

bool BlockerRequestSet::ParseBlockerKind(v8::Local<v8::Value> value, int32_t* kind) {
  std::string text;
  if (value.IsEmpty() || !ScriptValueToUtf8String(value, &text)) return false;
  if (SameText(text, kSystemKindName)) {
    *kind = runtime_base::kBlockSystemSleep;
    return true;
  }
  if (SameText(text, kScreenKindName)) {
    *kind = runtime_base::kBlockDisplaySleep;
    return true;
  }
  return false;
}

BlockerRequestSet::BlockerRequestSet() : RegisteredScriptObject(&kScriptClass) {}

BlockerRequestSet::~BlockerRequestSet() {
  // The requests go with the set; its blocker is deleted without another evaluation.
  requests_.clear();
  blocker_.reset();
}

int32_t BlockerRequestSet::Start(int32_t kind) {
  const int32_t id = RequestCounter();
  requests_[id] = kind;
  UpdateBlocker();
  // Wraps like an unsigned counter instead of overflowing.
  RequestCounter() = static_cast<int32_t>(static_cast<uint32_t>(id) + 1);
  return id;
}

bool BlockerRequestSet::Stop(int32_t id) {
  const bool removed = requests_.erase(id) == 1;
  UpdateBlocker();
  return removed;
}

bool BlockerRequestSet::IsActive(int32_t id) const { return requests_.count(id) == 1; }

void BlockerRequestSet::UpdateBlocker() {
  if (requests_.empty()) {
    blocker_.reset();
    return;
  }
  int32_t strongest = runtime_base::kBlockSystemSleep;
  for (const auto& [id, kind] : requests_) {
    if (kind == runtime_base::kBlockDisplaySleep) strongest = runtime_base::kBlockDisplaySleep;
  }
  if (blocker_ != nullptr && blocker_kind_ == strongest) return;
  // The new blocker is in force before the old one goes.
  auto replacement = std::make_unique<runtime_base::Blocker>(
      strongest, runtime_base::kBlockReasonApplication, kDescription);
  std::swap(blocker_, replacement);
  blocker_kind_ = strongest;
  replacement.reset();
}

int32_t BlockerRequestSet::StartFromScript(ArgumentCursor* cursor) {
  int32_t kind = 0;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    cursor->ThrowError();
    return -1;
  }
  if (!ParseBlockerKind(cursor->PeekNext(), &kind)) {
    cursor->ThrowError();
    return -1;
  }
  cursor->Advance();
  return Start(kind);
}

std::pair<v8::Local<v8::Object>, BlockerRequestSet*> BlockerRequestSet::Create(
    v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> wrapper;
  if (!GetTemplate(isolate)->InstanceTemplate()->NewInstance(context).ToLocal(&wrapper)) {
    return {};
  }
  auto* set = new BlockerRequestSet();
  set->AttachWrapper(isolate, wrapper);
  return {wrapper, set};
}

v8::Local<v8::FunctionTemplate> BlockerRequestSet::GetTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kBlockerRequestSetClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate);
    tmpl->SetClassName(MakeScriptString(isolate, kClassName));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    prototype->Set(isolate, kStartName,
                   CreateMemberTemplate(isolate, BindMethod(&BlockerRequestSet::StartFromScript)));
    prototype->Set(isolate, kStopName,
                   CreateMemberTemplate(isolate, BindMethod(&BlockerRequestSet::Stop)));
    prototype->Set(isolate, kIsActiveName,
                   CreateMemberTemplate(isolate, BindMethod(&BlockerRequestSet::IsActive)));
    return tmpl;
  });
}

void BlockerRequestSet::RegisterModule() { RegisterBuiltinModule(&kBlockerModule); }

void BlockerRequestSet::InstallModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                      v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> wrapper = Create(isolate).first;
  if (wrapper.IsEmpty()) return;
  exports->Set(context, MakeScriptString(isolate, kExportName), wrapper).Check();
}

}  // namespace app
