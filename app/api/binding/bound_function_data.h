// BoundFunctionData: carries one bound callback into the script engine as the data of a function
// template.
//
//   auto* data = new WideStringFunctionData(isolate, std::move(callback), /*flags=*/0);
//   v8::FunctionTemplate::New(isolate, &DispatchWideStringCall, data->GetExternal(isolate), ...);
//
// The object is owned by the engine: its base constructor makes an engine External that points at
// the object and keeps it in a weak persistent handle. When the collector finds the External
// unreachable, ReleaseBoundFunctionData (first pass) disposes of the handle and
// DeleteBoundFunctionData (second pass) deletes the object. The collector need not find every
// one before the engine instance goes, so the instance's teardown deletes those still alive with
// DeleteBoundFunctionDataOf. Each signature has its own subclass, so the deleting destructor
// releases the callback with the right type. Engine-thread only; objects of different instances
// may live on different threads.

#ifndef APP_API_BINDING_BOUND_FUNCTION_DATA_H_
#define APP_API_BINDING_BOUND_FUNCTION_DATA_H_

#include <stdint.h>

#include <v8-external.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-weak-callback-info.h>

#include "base/callback/bound_callback.h"

namespace app {

class BoundFunctionData {
 public:
  BoundFunctionData(const BoundFunctionData&) = delete;
  BoundFunctionData& operator=(const BoundFunctionData&) = delete;

  // Disposes of the weak handle when it is still set.
  virtual ~BoundFunctionData();

  // A local handle of the External; empty once the handle is disposed (or if making it failed).
  v8::Local<v8::External> GetExternal(v8::Isolate* isolate) const;

  // The object behind a template's data value; null when the value is no External.
  static BoundFunctionData* FromData(v8::Local<v8::Value> data);

 protected:
  explicit BoundFunctionData(v8::Isolate* isolate);

 private:
  friend void ReleaseBoundFunctionData(const v8::WeakCallbackInfo<BoundFunctionData>& info);

  v8::Isolate* isolate_;
  v8::Global<v8::External> handle_;
};

// A BoundFunctionData with the callback it carries and the flags word of its signature (bit 0:
// the first parameter comes from the call's holder). The callback is released by the destructor.
class CallbackFunctionData : public BoundFunctionData {
 public:
  const base::BoundCallback& callback() const { return callback_; }
  uint32_t flags() const { return flags_; }

 protected:
  CallbackFunctionData(v8::Isolate* isolate, const base::BoundCallback& callback, uint32_t flags)
      : BoundFunctionData(isolate), callback_(callback), flags_(flags) {}

 private:
  base::BoundCallback callback_;
  uint32_t flags_;
};

// First-pass weak callback: disposes of the handle and asks for DeleteBoundFunctionData.
void ReleaseBoundFunctionData(const v8::WeakCallbackInfo<BoundFunctionData>& info);

// Second-pass weak callback: deletes the parameter (when not null) through its virtual
// destructor.
void DeleteBoundFunctionData(const v8::WeakCallbackInfo<BoundFunctionData>& info);

// Deletes every object of `isolate` that the collector has not released yet. Called by the
// teardown of an engine instance, before the instance is disposed of, on its thread; objects
// whose release has begun (a second pass pending) are left to it.
void DeleteBoundFunctionDataOf(v8::Isolate* isolate);

}  // namespace app

#endif  // APP_API_BINDING_BOUND_FUNCTION_DATA_H_
