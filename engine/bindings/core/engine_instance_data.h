// EngineInstanceData: the binding runtime's record of one script engine instance, kept in the
// instance's data slot 0: the interface-template maps (main world, and one shared by every other
// world), the constructor-mode byte, the per-instance private keys, the cached member-name
// strings, the string cache, the records of the natives bound to main-world wrappers, the
// objects that may have pending activity, the use-counting suppression and exception-reporting
// bytes and the attached debugger's link.
//
//   engine::EngineInstanceData* data = engine::EngineInstanceData::From(isolate);
//   v8::Local<v8::FunctionTemplate> t = data->FindInterfaceTemplate(world, &kWidgetRecord);
//   if (data->HasInstance(&kWidgetRecord, value)) ...
//
// Made by EngineInstanceStarter on the instance's thread and used only there. Every handle it
// keeps is dropped by Dispose, which the starter runs before the instance goes.
//
// The instance checks every entry into script: one made on the main thread while script is
// forbidden is a broken invariant (a fatal trap), unless the engine runs script of its own inside
// an InternalScriptEntryScope. When the outermost script call completes, the end-of-script tasks
// queued so far run in order; tasks they queue wait for the next completion.
//
// Private keys come from a table of 51 slots, each made on its first use from the name its user
// passes and kept for the instance's life; the slots in use are listed below. Operation templates
// (function templates of single operations, made once per instance and world class) are kept
// under the address of a static key of their operation.
//
// The wrapped-native records root nothing: the instance's WrapperMarkingVisitor reads them to
// report the wrappers of live natives and drops the records of natives that die. The maps are
// standard hash maps; the string cache keeps a weak handle per record.

#ifndef ENGINE_BINDINGS_CORE_ENGINE_INSTANCE_DATA_H_
#define ENGINE_BINDINGS_CORE_ENGINE_INSTANCE_DATA_H_

#include <v8.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/tracked_object_set.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

class EngineDebuggerLink;

// An object a higher layer keeps with an engine instance's data.
class EngineInstanceAttachment {
 public:
  virtual ~EngineInstanceAttachment() = default;
};
class ScriptContextState;
class ScriptRegExpCache;
class ScriptWorld;
class WrappableObject;

// Work that waits for the outermost script call to complete.
class EndOfScriptTask {
 public:
  virtual ~EndOfScriptTask() = default;
  virtual void Run() = 0;
};

// Marks the engine's own script runs (the private context's, say), which may proceed while script
// is forbidden: the call-entry check lets them through. Nests; main thread or not.
class InternalScriptEntryScope {
 public:
  InternalScriptEntryScope();
  ~InternalScriptEntryScope();
  InternalScriptEntryScope(const InternalScriptEntryScope&) = delete;
  InternalScriptEntryScope& operator=(const InternalScriptEntryScope&) = delete;
  static bool IsActive();
};

// Slots of the private-key table.
inline constexpr int kPrivateKeySlotCount = 51;
inline constexpr int kErrorCompanionKeySlot = 0;
inline constexpr int kObjectHolderKeySlot = 1;
// The custom element definitions': the registry's constructor map, a definition's constructor and
// its four lifecycle callbacks.
inline constexpr int kCustomElementConstructorMapKeySlot = 2;
inline constexpr int kCustomElementConstructorKeySlot = 3;
inline constexpr int kCustomElementCallbackKeySlot = 4;  // to 7
// The thrown value an error event's wrapper carries.
inline constexpr int kErrorEventExceptionKeySlot = 8;
// The filter a tree walker's or node iterator's wrapper keeps.
inline constexpr int kNodeFilterKeySlot = 9;

class EngineInstanceData {
 public:
  explicit EngineInstanceData(v8::Isolate* isolate);
  ~EngineInstanceData();
  EngineInstanceData(const EngineInstanceData&) = delete;
  EngineInstanceData& operator=(const EngineInstanceData&) = delete;

  // The record of `isolate` (a fatal trap when it has none).
  static EngineInstanceData* From(v8::Isolate* isolate);
  // The record of `isolate`, or null when it has none (yet, or any more).
  static EngineInstanceData* FromIfAny(v8::Isolate* isolate);

  v8::Isolate* isolate() const { return isolate_; }
  ScriptStringCache* string_cache() { return &string_cache_; }
  // The regular expressions native code keeps compiled (CachedScriptRegExp).
  ScriptRegExpCache* regexp_cache() { return regexp_cache_.get(); }

  // 1 (the usual state) when a call of an interface object comes from script, so that
  // IllegalConstructorCallback throws; engine code that instantiates a template through its call
  // handler sets 0 for the call, and the receiver is returned then.
  uint8_t constructor_mode = 1;
  // Set while the stack-overflow error of a refused guarded call is being raised.
  bool stack_overflow_being_thrown = false;

  // The interface template stored for `record` in the map of `world`'s class, or empty.
  v8::Local<v8::FunctionTemplate> FindInterfaceTemplate(const ScriptWorld& world,
                                                        const WrapperTypeRecord* record);
  // Stores the template under `record` in the map of `world`'s class; an existing key is kept.
  void StoreInterfaceTemplate(const ScriptWorld& world, const WrapperTypeRecord* record,
                              v8::Local<v8::FunctionTemplate> interface_template);
  // True when a template registered for `record` (main-world map first, then the other one)
  // recognises `value` as an instance; false for non-objects and other interfaces' wrappers.
  bool HasInstance(const WrapperTypeRecord* record, v8::Local<v8::Value> value);
  // The object in `value`'s prototype chain that is an instance of the interface, or empty.
  v8::Local<v8::Object> FindHolder(const WrapperTypeRecord* record, v8::Local<v8::Value> value);

  // The private key of `slot` (below kPrivateKeySlotCount; a fatal trap otherwise), made from
  // `name` on the slot's first use; later calls answer that key whatever name they pass.
  v8::Local<v8::Private> PrivateKey(int slot, const char* name);

  // The operation template kept under `key` for `world`'s class, or empty.
  v8::Local<v8::FunctionTemplate> FindOperationTemplate(const ScriptWorld& world, const void* key);
  // Keeps `operation_template` under `key` for `world`'s class; an existing one is kept.
  void StoreOperationTemplate(const ScriptWorld& world, const void* key,
                              v8::Local<v8::FunctionTemplate> operation_template);

  // The private key under which a DOM exception wrapper keeps its companion error.
  v8::Local<v8::Private> ErrorCompanionKey();
  // The private key of script objects kept alive from wrappers.
  v8::Local<v8::Private> ObjectHolderKey();

  // Internalized strings of one dictionary type's member names, made on the first call for `key`
  // and kept for the instance's life (later calls return the same strings).
  const v8::Eternal<v8::String>* GetCachedKeyNames(const void* key, const char* const* names,
                                                   size_t count);

  // True when `record` keys a template of this instance (its wrappers may be traced).
  bool IsRegisteredRecord(const WrapperTypeRecord* record) const;

  // Records `object`, just bound to its main-world wrapper (once per object).
  void RegisterWrappedNative(WrappableObject* object) { wrapped_natives_.push_back(object); }
  std::vector<WrappableObject*>* wrapped_natives() { return &wrapped_natives_; }
  size_t wrapped_native_count() const { return wrapped_natives_.size(); }

  // The objects that may have pending activity.
  TrackedObjectSet* tracked_objects() { return &tracked_objects_; }

  // Set while engine feature uses must not be counted (a window context is being made).
  bool use_counting_suppressed() const { return use_counting_suppressed_; }
  void set_use_counting_suppressed(bool suppressed) { use_counting_suppressed_ = suppressed; }

  // Set while a worker's message listener reports an exception.
  bool reporting_exception() const { return reporting_exception_; }
  void set_reporting_exception(bool reporting) { reporting_exception_ = reporting; }

  // The attached debugger's link (not owned), or null.
  EngineDebuggerLink* debugger_link() const { return debugger_link_; }
  void set_debugger_link(EngineDebuggerLink* link) { debugger_link_ = link; }
  // What keeps the instance's debugger alive (its host, made by the inspection layer): owned by
  // the data and destroyed first when the data is disposed, while the instance is whole. Setting
  // another destroys the earlier one.
  void set_debugger_owner(std::unique_ptr<EngineInstanceAttachment> owner);
  EngineInstanceAttachment* debugger_owner() const { return debugger_owner_.get(); }

  // Queues `task` to run when the outermost script call completes.
  void AddEndOfScriptTask(std::unique_ptr<EndOfScriptTask> task);
  size_t end_of_script_task_count() const { return end_of_script_tasks_.size(); }

  // A context of the instance's own, in a world of kind 3, made on first use (empty once gone).
  v8::Local<v8::Context> PrivateContext();

  // Drops every handle and record; runs on the instance's thread before it is disposed. Queued
  // end-of-script tasks are deleted without running.
  void Dispose();

 private:
  static void CheckScriptAllowedOnCallEntry(v8::Isolate* isolate);
  static void RunEndOfScriptTasks(v8::Isolate* isolate);

  using TemplateMap =
      std::unordered_map<const WrapperTypeRecord*, v8::Eternal<v8::FunctionTemplate>>;

  v8::Isolate* isolate_;
  TemplateMap main_world_templates_;
  TemplateMap other_world_templates_;
  using OperationTemplateMap = std::unordered_map<const void*, v8::Eternal<v8::FunctionTemplate>>;
  OperationTemplateMap main_world_operations_;
  OperationTemplateMap other_world_operations_;
  v8::Eternal<v8::Private> private_keys_[kPrivateKeySlotCount];
  std::unordered_map<const void*, std::vector<v8::Eternal<v8::String>>> key_names_;
  ScriptStringCache string_cache_;
  std::unique_ptr<ScriptRegExpCache> regexp_cache_;
  std::vector<WrappableObject*> wrapped_natives_;
  TrackedObjectSet tracked_objects_;
  EngineDebuggerLink* debugger_link_ = nullptr;
  std::unique_ptr<EngineInstanceAttachment> debugger_owner_;
  bool use_counting_suppressed_ = false;
  bool reporting_exception_ = false;
  bool callbacks_registered_ = false;
  std::vector<std::unique_ptr<EndOfScriptTask>> end_of_script_tasks_;
  PlainRefPointer<ScriptContextState> private_context_;
};

// Call handler of every interface template: returns the receiver unless the constructor-mode byte
// is 1, when it throws a type error (unless execution is terminating).
void IllegalConstructorCallback(const v8::FunctionCallbackInfo<v8::Value>& info);

// The function template of one operation, made with `callback` (its length `length`, checking its
// receiver against `signature` when that is given) on the first call for `key` in `world`'s
// class and answered again afterwards, so that every context of the class sees one function.
v8::Local<v8::FunctionTemplate> OperationTemplateFor(v8::Isolate* isolate, const ScriptWorld& world,
                                                     const void* key, v8::FunctionCallback callback,
                                                     int length,
                                                     v8::Local<v8::Signature> signature = {});

// The engine strings of `names` for the member table `key` (EngineInstanceData::GetCachedKeyNames).
const v8::Eternal<v8::String>* GetCachedKeyNames(v8::Isolate* isolate, const void* key,
                                                 const char* const* names, size_t count);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_ENGINE_INSTANCE_DATA_H_
