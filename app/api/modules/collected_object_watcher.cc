#include "app/api/modules/collected_object_watcher.h"

namespace app {

CollectedObjectWatcher::CollectedObjectWatcher(v8::Isolate* isolate, v8::Local<v8::Object> object) {
  if (object.IsEmpty()) return;
  object_.Reset(isolate, object);
  object_.SetWeak(this, &CollectedObjectWatcher::OnWeakCallback, v8::WeakCallbackType::kParameter);
}

CollectedObjectWatcher::~CollectedObjectWatcher() {
  if (!object_.IsEmpty()) {
    object_.ClearWeak();
    object_.Reset();
  }
  weak_links_.Invalidate();
}

void CollectedObjectWatcher::OnWeakCallback(
    const v8::WeakCallbackInfo<CollectedObjectWatcher>& info) {
  CollectedObjectWatcher* watcher = info.GetParameter();
  watcher->object_.Reset();
  watcher->OnObjectCollected();
  info.SetSecondPassCallback(&CollectedObjectWatcher::DeleteWatcher);
}

void CollectedObjectWatcher::DeleteWatcher(
    const v8::WeakCallbackInfo<CollectedObjectWatcher>& info) {
  delete info.GetParameter();
}

}  // namespace app
