/*
 * Ties one record of binding state to a V8 isolate and hooks the moments script is entered and
 * left. The constructor puts the record in an isolate data slot and registers two static
 * callbacks; the completion callback gets only the isolate, so it finds the queue through that
 * slot. Templates, keys and name strings are made once and answered again later, with templates
 * split by main world or not. Dispose lets go of the debugger, callbacks, tasks and contexts in a
 * set order, and the destructor runs it again before it empties the slot, so the isolate must
 * outlive the record.
 */
#include "engine/bindings/core/engine_instance_data.h"

#include "base/check/check.h"
#include "engine/bindings/core/core_error_texts.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_regexp.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {

namespace {
constexpr uint32_t kEngineInstanceDataSlot = 0;
constexpr char kErrorCompanionKeyName[] = "DomException#error";          // 18 characters
constexpr char kObjectHolderKeyName[] = "ScriptObjectHolder#heldValue";  // 28 characters
// Counted per thread, so a scope on one thread never exempts another. With two nested scopes the
// depth goes 0, 1, 2; leaving the inner one gives 1, and the exemption still holds.
thread_local int g_internal_entry_depth = 0;
}  // namespace

InternalScriptEntryScope::InternalScriptEntryScope() { ++g_internal_entry_depth; }
InternalScriptEntryScope::~InternalScriptEntryScope() { --g_internal_entry_depth; }
bool InternalScriptEntryScope::IsActive() { return g_internal_entry_depth != 0; }

EngineInstanceData::EngineInstanceData(v8::Isolate* isolate)
    : isolate_(isolate), regexp_cache_(std::make_unique<ScriptRegExpCache>()) {
  // Trap before the slot is overwritten: a second record would hide the first one, whose
  // destructor would later clear the slot under it.
  KILN_CHECK(isolate->GetData(kEngineInstanceDataSlot) == nullptr,
             "an engine instance has one binding record");
  isolate->SetData(kEngineInstanceDataSlot, this);
  isolate->AddBeforeCallEnteredCallback(&CheckScriptAllowedOnCallEntry);
  isolate->AddCallCompletedCallback(&RunEndOfScriptTasks);
  callbacks_registered_ = true;
}

// Answers the record until its destructor ends, so a record that has been disposed but not yet
// destroyed is still returned.
EngineInstanceData* EngineInstanceData::FromIfAny(v8::Isolate* isolate) {
  return static_cast<EngineInstanceData*>(isolate->GetData(kEngineInstanceDataSlot));
}

EngineInstanceData::~EngineInstanceData() {
  Dispose();
  if (isolate_ != nullptr) isolate_->SetData(kEngineInstanceDataSlot, nullptr);
}

void EngineInstanceData::set_debugger_owner(std::unique_ptr<EngineInstanceAttachment> owner) {
  // Taking the old owner out first leaves the member null while that owner's destructor runs, so
  // debugger_owner() never answers a half-destroyed object. The new owner is stored only after the
  // old one is gone; passing null just removes it.
  std::unique_ptr<EngineInstanceAttachment> earlier = std::move(debugger_owner_);
  earlier.reset();
  debugger_owner_ = std::move(owner);
}

void EngineInstanceData::Dispose() {
  // The debugger goes first, while every context and handle it may hold is still there.
  debugger_owner_.reset();
  // The flag makes removal happen once, although the destructor calls Dispose a second time.
  if (callbacks_registered_) {
    isolate_->RemoveBeforeCallEnteredCallback(&CheckScriptAllowedOnCallEntry);
    isolate_->RemoveCallCompletedCallback(&RunEndOfScriptTasks);
    callbacks_registered_ = false;
  }
  end_of_script_tasks_.clear();
  regexp_cache_->Clear();
  // Per-context data has to go while the reference is still held; the next line drops this
  // record's only pointer to the state.
  if (private_context_) private_context_->DisposePerContextData();
  private_context_ = PlainRefPointer<ScriptContextState>();
  // States held past this point (by collected objects) must not reach the instance again.
  ScriptContextState::DetachAllOfInstance(isolate_);
  string_cache_.Dispose();
  // These pointers are not owned, so clearing the list deletes no native object. Clearing alone
  // would keep the vector's capacity, hence the request to shrink.
  wrapped_natives_.clear();
  wrapped_natives_.shrink_to_fit();
}

void EngineInstanceData::CheckScriptAllowedOnCallEntry(v8::Isolate* isolate) {
  // Every path into script asks the script-forbidden count first, so an entry that gets here while
  // it is raised is a broken invariant; the engine's own runs are exempt.
  if (!runtime_base::IsMainThread() || !ScriptForbiddenCounter::IsScriptForbidden()) return;
  KILN_CHECK(InternalScriptEntryScope::IsActive(),
             "script entered on the main thread while script is forbidden");
}

void EngineInstanceData::RunEndOfScriptTasks(v8::Isolate* isolate) {
  // Reads the slot directly instead of calling From, because a missing record means there is
  // nothing to run here, not a fatal error.
  auto* data = static_cast<EngineInstanceData*>(isolate->GetData(kEngineInstanceDataSlot));
  if (data == nullptr || data->end_of_script_tasks_.empty()) return;
  // The queue is taken whole: what these tasks queue waits for the next completion.
  std::vector<std::unique_ptr<EndOfScriptTask>> tasks;
  // Swapping also protects the loop: a task that queues another pushes to the member vector, not
  // the one being walked. With A and B queued and A queuing C, A and B run now and C stays for
  // later.
  tasks.swap(data->end_of_script_tasks_);
  for (const std::unique_ptr<EndOfScriptTask>& task : tasks) task->Run();
}

// The queue owns the task from here on. It must not be null, since the run loop calls Run on each
// entry without a test.
void EngineInstanceData::AddEndOfScriptTask(std::unique_ptr<EndOfScriptTask> task) {
  end_of_script_tasks_.push_back(std::move(task));
}

v8::Local<v8::Context> EngineInstanceData::PrivateContext() {
  if (!private_context_) {
    v8::Local<v8::Context> context = v8::Context::New(isolate_);
    // Note: a world of kind 3, as the engine's own scripts get.
    PlainRefPointer<ScriptWorld> world = ScriptWorld::Create(isolate_, 3);
    // The local reference keeps the new world alive while Create is given a bare pointer to it.
    // Later calls skip this block and answer the same context.
    private_context_ = ScriptContextState::Create(context, world.get());
  }
  return private_context_->GetContext();
}

EngineInstanceData* EngineInstanceData::From(v8::Isolate* isolate) {
  auto* data = static_cast<EngineInstanceData*>(isolate->GetData(kEngineInstanceDataSlot));
  KILN_CHECK(data != nullptr, "the engine instance has no binding record");
  return data;
}

v8::Local<v8::FunctionTemplate> EngineInstanceData::FindInterfaceTemplate(
    const ScriptWorld& world, const WrapperTypeRecord* record) {
  // Two maps are needed because members can depend on the world class: DefineNativeDataProperty
  // leaves out entries not flagged for it. This choice must match the one in
  // StoreInterfaceTemplate, or a stored template is not found.
  TemplateMap& map = world.IsMainWorld() ? main_world_templates_ : other_world_templates_;
  auto found = map.find(record);
  if (found == map.end()) return {};
  return found->second.Get(isolate_);
}

void EngineInstanceData::StoreInterfaceTemplate(
    const ScriptWorld& world, const WrapperTypeRecord* record,
    v8::Local<v8::FunctionTemplate> interface_template) {
  TemplateMap& map = world.IsMainWorld() ? main_world_templates_ : other_world_templates_;
  // If the key exists, the new template is dropped silently, and lookups and instance tests go on
  // using the first.
  map.try_emplace(record, isolate_, interface_template);
}

bool EngineInstanceData::HasInstance(const WrapperTypeRecord* record, v8::Local<v8::Value> value) {
  if (!value->IsObject()) return false;
  // The value does not say which world its wrapper came from, so both maps are tried. A record
  // with no template in either gives false.
  for (TemplateMap* map : {&main_world_templates_, &other_world_templates_}) {
    auto found = map->find(record);
    if (found != map->end() && found->second.Get(isolate_)->HasInstance(value)) return true;
  }
  return false;
}

// Unlike HasInstance, this also accepts objects that merely inherit from a wrapper: for
// Object.create(wrapper), HasInstance is false but this answers the wrapper.
v8::Local<v8::Object> EngineInstanceData::FindHolder(const WrapperTypeRecord* record,
                                                     v8::Local<v8::Value> value) {
  if (!value->IsObject()) return {};
  for (TemplateMap* map : {&main_world_templates_, &other_world_templates_}) {
    auto found = map->find(record);
    if (found == map->end()) continue;
    v8::Local<v8::Object> holder =
        value.As<v8::Object>()->FindInstanceInPrototypeChain(found->second.Get(isolate_));
    if (!holder.IsEmpty()) return holder;
  }
  return {};
}

v8::Local<v8::Private> EngineInstanceData::PrivateKey(int slot, const char* name) {
  // Valid slots are 0 to 50; the check comes before the array is indexed.
  KILN_CHECK(slot >= 0 && slot < kPrivateKeySlotCount, "a private key outside the key table");
  v8::Eternal<v8::Private>& key = private_keys_[slot];
  // Private::New makes a distinct key on each call, even for equal names, so this table is what
  // lets later callers reach the same key. Two users of one slot would share its key.
  if (key.IsEmpty())
    key.Set(isolate_, v8::Private::New(isolate_, EngineStringFromText(isolate_, name)));
  return key.Get(isolate_);
}

v8::Local<v8::Private> EngineInstanceData::ErrorCompanionKey() {
  return PrivateKey(kErrorCompanionKeySlot, kErrorCompanionKeyName);
}

v8::Local<v8::Private> EngineInstanceData::ObjectHolderKey() {
  return PrivateKey(kObjectHolderKeySlot, kObjectHolderKeyName);
}

v8::Local<v8::FunctionTemplate> EngineInstanceData::FindOperationTemplate(const ScriptWorld& world,
                                                                          const void* key) {
  OperationTemplateMap& map =
      world.IsMainWorld() ? main_world_operations_ : other_world_operations_;
  auto found = map.find(key);
  if (found == map.end()) return {};
  return found->second.Get(isolate_);
}

void EngineInstanceData::StoreOperationTemplate(
    const ScriptWorld& world, const void* key, v8::Local<v8::FunctionTemplate> operation_template) {
  OperationTemplateMap& map =
      world.IsMainWorld() ? main_world_operations_ : other_world_operations_;
  map.try_emplace(key, isolate_, operation_template);
}

v8::Local<v8::FunctionTemplate> OperationTemplateFor(v8::Isolate* isolate, const ScriptWorld& world,
                                                     const void* key, v8::FunctionCallback callback,
                                                     int length,
                                                     v8::Local<v8::Signature> signature) {
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  v8::Local<v8::FunctionTemplate> found = data->FindOperationTemplate(world, key);
  // On a hit the callback, length and signature arguments are ignored, so each operation needs a
  // key address of its own; a shared one would answer the first operation's template.
  if (!found.IsEmpty()) return found;
  v8::Local<v8::FunctionTemplate> made =
      v8::FunctionTemplate::New(isolate, callback, v8::Local<v8::Value>(), signature, length);
  // Without a prototype property the function cannot be used with new, like built-in methods. This
  // must precede any instantiation, so it is done before the template is stored.
  made->RemovePrototype();
  data->StoreOperationTemplate(world, key, made);
  return made;
}

const v8::Eternal<v8::String>* EngineInstanceData::GetCachedKeyNames(const void* key,
                                                                     const char* const* names,
                                                                     size_t count) {
  // The returned pointer stays good as other keys are added: rehashing an unordered_map does not
  // move its elements, and each vector is filled only here, on its first use.
  auto [entry, made] = key_names_.try_emplace(key);
  if (made) {
    entry->second.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      entry->second.emplace_back(isolate_, EngineStringFromText(isolate_, names[i]));
    }
  }
  // A key first used with 3 names and later with 4 traps here, instead of letting the caller read
  // past the third string.
  KILN_CHECK(entry->second.size() == count, "one key table per dictionary type");
  return entry->second.data();
}

bool EngineInstanceData::IsRegisteredRecord(const WrapperTypeRecord* record) const {
  return main_world_templates_.count(record) != 0 || other_world_templates_.count(record) != 0;
}

void IllegalConstructorCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Any mode other than 1 counts as engine instantiation, and the receiver becomes the result of
  // the call.
  if (EngineInstanceData::From(isolate)->constructor_mode != 1) {
    info.GetReturnValue().Set(info.This());
    return;
  }
  // Termination is already unwinding the script, so no type error is raised on top of it.
  if (isolate->IsExecutionTerminating()) return;
  isolate->ThrowException(
      v8::Exception::TypeError(EngineStringFromText(isolate, kNoScriptConstructor)));
}

const v8::Eternal<v8::String>* GetCachedKeyNames(v8::Isolate* isolate, const void* key,
                                                 const char* const* names, size_t count) {
  return EngineInstanceData::From(isolate)->GetCachedKeyNames(key, names, count);
}

}  // namespace engine
