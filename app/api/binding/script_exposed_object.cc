#include "app/api/binding/script_exposed_object.h"

#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-primitive.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/api/binding/script_dictionary.h"
#include "base/check/check.h"

namespace app {

namespace {

// The attached objects per engine instance: what unwrapping may hand out and what the teardown
// deletes. An object leaves the set when its collection begins or when it is destroyed.
struct AttachedObjects {
  std::mutex mutex;
  std::unordered_map<v8::Isolate*, std::unordered_set<ScriptExposedObject*>> by_isolate;
};

AttachedObjects& Attached() {
  static AttachedObjects* const attached = new AttachedObjects;  // never destroyed
  return *attached;
}

void Remember(v8::Isolate* isolate, ScriptExposedObject* object) {
  AttachedObjects& attached = Attached();
  std::lock_guard<std::mutex> hold(attached.mutex);
  attached.by_isolate[isolate].insert(object);
}

void Forget(v8::Isolate* isolate, ScriptExposedObject* object) {
  AttachedObjects& attached = Attached();
  std::lock_guard<std::mutex> hold(attached.mutex);
  auto objects = attached.by_isolate.find(isolate);
  if (objects == attached.by_isolate.end()) return;
  objects->second.erase(object);
  if (objects->second.empty()) attached.by_isolate.erase(objects);
}

bool IsAttached(v8::Isolate* isolate, void* pointer) {
  AttachedObjects& attached = Attached();
  std::lock_guard<std::mutex> hold(attached.mutex);
  auto objects = attached.by_isolate.find(isolate);
  if (objects == attached.by_isolate.end()) return false;
  return objects->second.count(static_cast<ScriptExposedObject*>(pointer)) != 0;
}

}  // namespace

ScriptExposedObject::ScriptExposedObject(const ScriptClassTag* class_tag) : class_tag_(class_tag) {
  KILN_CHECK(class_tag != nullptr, "a script-exposed class needs its class tag");
}

ScriptExposedObject::~ScriptExposedObject() {
  if (isolate_ != nullptr) Forget(isolate_, this);
  if (ticket_ != nullptr) {
    if (ticket_->collecting) {
      // The collector's second pass is still to come: it frees the ticket and deletes nothing.
      ticket_->object = nullptr;
    } else {
      delete ticket_;
    }
    ticket_ = nullptr;
  }
  if (wrapper_.IsEmpty()) return;
  // The wrapper outlives us as an empty shell: bound members on it refuse to run.
  v8::HandleScope scope(isolate_);
  wrapper_.Get(isolate_)->SetAlignedPointerInInternalField(0, nullptr);
  wrapper_.ClearWeak();
  wrapper_.Reset();
}

void ScriptExposedObject::AttachWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  KILN_CHECK(wrapper_.IsEmpty(), "a script-exposed object is attached to a second wrapper");
  KILN_CHECK(!wrapper.IsEmpty() && wrapper->InternalFieldCount() == 1,
             "a wrapper needs exactly one internal field");
  isolate_ = isolate;
  wrapper->SetAlignedPointerInInternalField(0, this);
  wrapper_.Reset(isolate, wrapper);
  ticket_ = new CollectionTicket{this};
  wrapper_.SetWeak(ticket_, &OnWrapperCollected, v8::WeakCallbackType::kParameter);
  Remember(isolate, this);

  // A wrapper may finish its own set-up in script.
  v8::Local<v8::Function> init;
  if (ScriptDictionary(isolate, wrapper).GetFunction(kWrapperInitFunctionName, &init)) {
    v8::TryCatch ignore(isolate);
    v8::MaybeLocal<v8::Value> ignored =
        init->Call(isolate->GetCurrentContext(), wrapper, 0, nullptr);
    (void)ignored;
  }
  OnWrapperAttached(isolate);
}

v8::Local<v8::Object> ScriptExposedObject::GetWrapper() const {
  if (wrapper_.IsEmpty()) return {};
  return wrapper_.Get(isolate_);
}

bool ScriptExposedObject::IsA(const ScriptClassTag* tag) const {
  for (const ScriptClassTag* own = class_tag_; own != nullptr; own = own->parent) {
    if (own == tag) return true;
  }
  return false;
}

void ScriptExposedObject::OnWrapperAttached(v8::Isolate*) {}

void ScriptExposedObject::OnWrapperCollected(const v8::WeakCallbackInfo<CollectionTicket>& info) {
  CollectionTicket* ticket = info.GetParameter();
  ScriptExposedObject* object = ticket->object;
  object->wrapper_.Reset();
  // From here the collector owns the deletion; neither unwrapping nor the teardown sees it.
  Forget(object->isolate_, object);
  if (object->delete_in_first_pass_) {
    object->ticket_ = nullptr;
    delete ticket;
    delete object;
    return;
  }
  ticket->collecting = true;
  info.SetSecondPassCallback(&DeleteAfterCollection);
}

void ScriptExposedObject::DeleteAfterCollection(
    const v8::WeakCallbackInfo<CollectionTicket>& info) {
  CollectionTicket* ticket = info.GetParameter();
  ScriptExposedObject* object = ticket->object;
  if (object != nullptr) {
    object->ticket_ = nullptr;
    delete object;
  }
  delete ticket;
}

ScriptExposedObject* GetWrappedNative(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsObject()) return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  if (object->InternalFieldCount() != 1) return nullptr;
  void* pointer = object->GetAlignedPointerFromInternalField(0);
  // Note: an object made by someone else's template may carry any pointer in its one field;
  // only objects we attached are read as ours.
  if (pointer == nullptr || !IsAttached(isolate, pointer)) return nullptr;
  return static_cast<ScriptExposedObject*>(pointer);
}

void DeleteScriptExposedObjectsOf(v8::Isolate* isolate) {
  // One at a time: deleting an object may delete others it owns (windows their views, owners
  // their subscribers), which leave the set in their destructors and so are not deleted twice.
  AttachedObjects& attached = Attached();
  for (;;) {
    ScriptExposedObject* object;
    {
      std::lock_guard<std::mutex> hold(attached.mutex);
      auto found = attached.by_isolate.find(isolate);
      if (found == attached.by_isolate.end()) return;
      object = *found->second.begin();
      found->second.erase(found->second.begin());
      if (found->second.empty()) attached.by_isolate.erase(found);
    }
    delete object;
  }
}

bool UnwrapNativeArgument(v8::Isolate* isolate, v8::Local<v8::Value> value, NativeReference* out) {
  if (value.IsEmpty()) return false;
  if (value->IsNullOrUndefined()) {
    *out = NativeReference();
    return true;
  }
  ScriptExposedObject* native = GetWrappedNative(isolate, value);
  if (native == nullptr) return false;
  *out = NativeReference{value.As<v8::Object>(), native};
  return true;
}

}  // namespace app
