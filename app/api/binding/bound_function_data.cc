#include "app/api/binding/bound_function_data.h"

#include <v8-isolate.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace app {

namespace {

// The objects whose External the collector has not released yet, per engine instance.
struct LiveObjects {
  std::mutex mutex;
  std::unordered_map<v8::Isolate*, std::unordered_set<BoundFunctionData*>> by_isolate;
};

LiveObjects& Live() {
  static LiveObjects* const live = new LiveObjects;  // never destroyed: any thread may use it
  return *live;
}

void Forget(v8::Isolate* isolate, BoundFunctionData* data) {
  LiveObjects& live = Live();
  std::lock_guard<std::mutex> hold(live.mutex);
  auto objects = live.by_isolate.find(isolate);
  if (objects == live.by_isolate.end()) return;
  objects->second.erase(data);
  if (objects->second.empty()) live.by_isolate.erase(objects);
}

}  // namespace

BoundFunctionData::BoundFunctionData(v8::Isolate* isolate) : isolate_(isolate) {
  v8::Local<v8::External> external = v8::External::New(isolate, this);
  if (external.IsEmpty()) return;
  handle_.Reset(isolate, external);
  handle_.SetWeak(this, &ReleaseBoundFunctionData, v8::WeakCallbackType::kParameter);
  LiveObjects& live = Live();
  std::lock_guard<std::mutex> hold(live.mutex);
  live.by_isolate[isolate].insert(this);
}

BoundFunctionData::~BoundFunctionData() {
  Forget(isolate_, this);
  if (!handle_.IsEmpty()) handle_.Reset();
}

v8::Local<v8::External> BoundFunctionData::GetExternal(v8::Isolate* isolate) const {
  if (handle_.IsEmpty()) return {};
  return handle_.Get(isolate);
}

BoundFunctionData* BoundFunctionData::FromData(v8::Local<v8::Value> data) {
  if (data.IsEmpty() || !data->IsExternal()) return nullptr;
  return static_cast<BoundFunctionData*>(data.As<v8::External>()->Value());
}

void ReleaseBoundFunctionData(const v8::WeakCallbackInfo<BoundFunctionData>& info) {
  BoundFunctionData* data = info.GetParameter();
  data->handle_.Reset();
  // The second pass owns it from here; the teardown no longer may delete it.
  Forget(data->isolate_, data);
  info.SetSecondPassCallback(&DeleteBoundFunctionData);
}

void DeleteBoundFunctionData(const v8::WeakCallbackInfo<BoundFunctionData>& info) {
  delete info.GetParameter();
}

void DeleteBoundFunctionDataOf(v8::Isolate* isolate) {
  std::unordered_set<BoundFunctionData*> objects;
  {
    LiveObjects& live = Live();
    std::lock_guard<std::mutex> hold(live.mutex);
    auto found = live.by_isolate.find(isolate);
    if (found == live.by_isolate.end()) return;
    objects = std::move(found->second);
    live.by_isolate.erase(found);
  }
  // Each destructor disposes of the object's handle, so no weak callback comes for it later.
  for (BoundFunctionData* data : objects) delete data;
}

}  // namespace app
