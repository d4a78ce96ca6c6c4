// CollectedObjectWatcher: watches one script object without keeping it alive and runs its
// subclass's action once when the collector frees that object; then the watcher deletes itself.
//
//   class Reporter final : public app::CollectedObjectWatcher {
//    public:
//     Reporter(v8::Isolate* isolate, v8::Local<v8::Object> object)
//         : CollectedObjectWatcher(isolate, object) {}
//     void OnObjectCollected() override { ... }   // the object is gone
//   };
//   new Reporter(isolate, object);   // owns itself from now on
//
// Ownership: a watcher made with an object owns itself: the collector's second pass deletes it
// after the action ran. A watcher made without an object never acts and is deleted by whoever
// made it. A watcher deleted while it still watches stops watching first, so no callback reaches
// it later; the weak links it handed out read as dead once it is gone. Thread of the script
// engine instance only; the collector runs the callbacks there.

#ifndef APP_API_MODULES_COLLECTED_OBJECT_WATCHER_H_
#define APP_API_MODULES_COLLECTED_OBJECT_WATCHER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-weak-callback-info.h>

#include "base/memory/weak_link.h"

namespace app {

class CollectedObjectWatcher {
 public:
  // Watches `object` when it is not empty.
  CollectedObjectWatcher(v8::Isolate* isolate, v8::Local<v8::Object> object);
  CollectedObjectWatcher(const CollectedObjectWatcher&) = delete;
  CollectedObjectWatcher& operator=(const CollectedObjectWatcher&) = delete;
  virtual ~CollectedObjectWatcher();

  // The watched object was collected; runs once, from the collector's first pass, and must not
  // call into the script engine.
  virtual void OnObjectCollected() = 0;

  // True while the object lives and is watched.
  bool watching() const { return !object_.IsEmpty(); }

 protected:
  base::WeakLink<CollectedObjectWatcher> GetWeakLink() { return weak_links_.GetWeakLink(); }

 private:
  static void OnWeakCallback(const v8::WeakCallbackInfo<CollectedObjectWatcher>& info);
  static void DeleteWatcher(const v8::WeakCallbackInfo<CollectedObjectWatcher>& info);

  v8::Global<v8::Object> object_;
  base::WeakLinkIssuerFor<CollectedObjectWatcher> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_MODULES_COLLECTED_OBJECT_WATCHER_H_
