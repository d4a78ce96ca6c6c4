#include "engine/inspector/script_debugger.h"

#include <stdint.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

constexpr char kUnknownObjectMessage[] = "no script object has that id";
constexpr char kObjectGoneMessage[] = "the script object's context is gone";
constexpr char kObjectIdPrefix[] = "object.";
// The wrapped objects kept; older ones are let go first.
constexpr size_t kMaxWrappedObjects = 4096;

class DebuggerWithoutDomains final : public ScriptDebugger {
 public:
  bool HandlesMethod(const RefString&) const override { return false; }
  void DispatchMessage(const RefString&) override {}
  RefString StateText() const override { return MakeProtocolText("{}"); }

  bool UnwrapObject(const RefString& object_id, RefString* error, v8::Local<v8::Value>* value,
                    v8::Local<v8::Context>* context) override {
    auto found = objects_.find(RefStringToUtf8(object_id));
    if (found == objects_.end()) {
      *error = MakeProtocolText(kUnknownObjectMessage);
      return false;
    }
    v8::Isolate* isolate = found->second.isolate;
    v8::Local<v8::Context> held_context = found->second.context.Get(isolate);
    if (held_context.IsEmpty()) {
      *error = MakeProtocolText(kObjectGoneMessage);
      return false;
    }
    *context = held_context;
    *value = found->second.value.Get(isolate);
    return true;
  }

  RefString WrapObject(v8::Local<v8::Context> context, v8::Local<v8::Value> value,
                       const RefString& group) override {
    if (context.IsEmpty() || value.IsEmpty()) return RefString();
    v8::Isolate* isolate = context->GetIsolate();
    const std::string id = kObjectIdPrefix + std::to_string(++next_id_);
    Held& held = objects_[id];
    held.isolate = isolate;
    held.context.Reset(isolate, context);
    held.context.SetWeak();
    held.value.Reset(isolate, value);
    held.group = group;
    order_.push_back(id);
    if (order_.size() > kMaxWrappedObjects) {
      objects_.erase(order_.front());
      order_.pop_front();
    }
    std::string class_name = "Object";
    if (value->IsObject()) {
      v8::String::Utf8Value name(isolate, value.As<v8::Object>()->GetConstructorName());
      if (*name != nullptr) class_name = *name;
    }
    ProtocolObject record;
    record.SetString("type", MakeProtocolText("object"));
    record.SetString("className", MakeProtocolTextFromUtf8(class_name));
    record.SetString("objectId", MakeProtocolTextFromUtf8(id));
    return record.ToJsonText();
  }

  void SetInspectedObject(std::unique_ptr<InspectableObject> object) override {
    inspected_ = std::move(object);
  }

 private:
  struct Held {
    v8::Isolate* isolate = nullptr;
    v8::Global<v8::Context> context;
    v8::Global<v8::Value> value;
    RefString group;
  };
  std::unordered_map<std::string, Held> objects_;
  std::deque<std::string> order_;
  uint64_t next_id_ = 0;
  std::unique_ptr<InspectableObject> inspected_;
};

class InspectorWithoutDomains final : public ScriptInspector {
 public:
  std::unique_ptr<ScriptDebugger> Connect(int32_t, ScriptDebuggerChannel*,
                                          const RefString&) override {
    return std::make_unique<DebuggerWithoutDomains>();
  }
};

}  // namespace

ScriptInspector* ScriptInspectorWithoutDomains() {
  // Stateless, so one instance serves every thread.
  static InspectorWithoutDomains* const inspector = new InspectorWithoutDomains();
  return inspector;
}

}  // namespace engine
