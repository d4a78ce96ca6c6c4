#include "app/api/binding/bound_function_data.h"

#include <v8-isolate.h>

namespace app {

BoundFunctionData::BoundFunctionData(v8::Isolate* isolate) {
  v8::Local<v8::External> external = v8::External::New(isolate, this);
  if (external.IsEmpty()) return;
  handle_.Reset(isolate, external);
  handle_.SetWeak(this, &ReleaseBoundFunctionData, v8::WeakCallbackType::kParameter);
}

BoundFunctionData::~BoundFunctionData() {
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
  info.SetSecondPassCallback(&DeleteBoundFunctionData);
}

void DeleteBoundFunctionData(const v8::WeakCallbackInfo<BoundFunctionData>& info) {
  delete info.GetParameter();
}

}  // namespace app
