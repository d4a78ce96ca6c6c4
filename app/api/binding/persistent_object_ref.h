// PersistentObjectRef: native code's strong reference to a script object, shared by its copies.
//
//   app::PersistentObjectRef item;
//   if (!app::ConvertToPersistentObjectRef(isolate, value, &item)) return cursor->ThrowError();
//   app::PersistentObjectRef kept = item;            // both share one holder (count 2)
//   v8::Local<v8::Object> object = kept.Get();       // in a handle scope of the engine thread
//
// Copies share one counted holder of a strong persistent handle: the object stays alive while
// any copy lives, and the last copy to go disposes the handle and frees the holder. The
// reference is a ScriptDictionary whose GetHandle answers the held object, so the dictionary
// readers work on it directly.
//
// Thread: the count is plain, not atomic. References are made, copied and released on the thread
// that runs their engine instance only.

#ifndef APP_API_BINDING_PERSISTENT_OBJECT_REF_H_
#define APP_API_BINDING_PERSISTENT_OBJECT_REF_H_

#include <stdint.h>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-value.h>

#include "app/api/binding/script_dictionary.h"

namespace app {

// The record shared by the copies of one reference.
class PersistentObjectHolder {
 public:
  PersistentObjectHolder() = default;
  PersistentObjectHolder(const PersistentObjectHolder&) = delete;
  PersistentObjectHolder& operator=(const PersistentObjectHolder&) = delete;

  // Disposes the current handle; a non-empty `value` becomes the new strongly held object of
  // `isolate`.
  void Reset(v8::Isolate* isolate, v8::Local<v8::Object> value);

  void AddRef() { ++count_; }
  // Subtracts one; at 0 disposes the handle and deletes the holder.
  void Release();

  v8::Isolate* isolate() const { return isolate_; }
  int64_t count() const { return count_; }
  bool IsEmpty() const { return handle_.IsEmpty(); }
  // A local handle to the object; empty when none is held.
  v8::Local<v8::Object> Get() const;

 private:
  ~PersistentObjectHolder() { handle_.Reset(); }

  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Object> handle_;
  int64_t count_ = 1;
};

class PersistentObjectRef : public ScriptDictionary {
 public:
  // Holds nothing; Get() answers an empty handle.
  PersistentObjectRef() = default;
  PersistentObjectRef(const PersistentObjectRef& other);
  PersistentObjectRef& operator=(const PersistentObjectRef& other);
  ~PersistentObjectRef() override;

  // The held object as a local handle, or empty.
  v8::Local<v8::Object> Get() const;
  v8::Local<v8::Object> GetHandle() const override { return Get(); }
  bool IsEmpty() const { return holder_ == nullptr || holder_->IsEmpty(); }
  // The number of references sharing the holder; 0 for none.
  int64_t share_count() const { return holder_ != nullptr ? holder_->count() : 0; }

 private:
  friend bool ConvertToPersistentObjectRef(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                           PersistentObjectRef* out);

  PersistentObjectHolder* holder_ = nullptr;
};

// False, leaving `*out` as it was, when `value` is not an object; else `*out` holds the object
// through a new holder (the one it held before is released) and the answer is true.
bool ConvertToPersistentObjectRef(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  PersistentObjectRef* out);

}  // namespace app

#endif  // APP_API_BINDING_PERSISTENT_OBJECT_REF_H_
