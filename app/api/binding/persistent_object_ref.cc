#include "app/api/binding/persistent_object_ref.h"

namespace app {

void PersistentObjectHolder::Reset(v8::Isolate* isolate, v8::Local<v8::Object> value) {
  handle_.Reset();
  if (value.IsEmpty()) return;
  isolate_ = isolate;
  handle_.Reset(isolate, value);
}

void PersistentObjectHolder::Release() {
  if (--count_ == 0) delete this;
}

v8::Local<v8::Object> PersistentObjectHolder::Get() const {
  if (handle_.IsEmpty()) return {};
  return handle_.Get(isolate_);
}

PersistentObjectRef::PersistentObjectRef(const PersistentObjectRef& other)
    : ScriptDictionary(other), holder_(other.holder_) {
  if (holder_ != nullptr) holder_->AddRef();
}

PersistentObjectRef& PersistentObjectRef::operator=(const PersistentObjectRef& other) {
  ScriptDictionary::operator=(other);
  // The new share is taken before the old one goes, so self-assignment keeps the holder.
  if (other.holder_ != nullptr) other.holder_->AddRef();
  if (holder_ != nullptr) holder_->Release();
  holder_ = other.holder_;
  return *this;
}

PersistentObjectRef::~PersistentObjectRef() {
  if (holder_ != nullptr) holder_->Release();
}

v8::Local<v8::Object> PersistentObjectRef::Get() const {
  if (holder_ == nullptr) return {};
  return holder_->Get();
}

bool ConvertToPersistentObjectRef(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  PersistentObjectRef* out) {
  if (value.IsEmpty() || !value->IsObject()) return false;
  PersistentObjectRef made;
  // The dictionary part carries the engine instance; its own object handle stays empty.
  static_cast<ScriptDictionary&>(made) = ScriptDictionary(isolate, v8::Local<v8::Object>());
  made.holder_ = new PersistentObjectHolder;
  made.holder_->Reset(isolate, value.As<v8::Object>());
  *out = made;  // `made` drops its share when it goes
  return true;
}

}  // namespace app
