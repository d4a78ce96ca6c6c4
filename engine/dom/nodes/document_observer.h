// DocumentObserver: an object of another subsystem (editing, frames, inspection) that must learn
// when its document is torn down and stop pointing at it. The document keeps its observers in its
// shutdown notifier (a WeakObserverNotifier, execution_context.h), weakly.
//
//   class Watcher final : public engine::DocumentObserver {
//     void DocumentShutdown(engine::Document* document) override { ... }
//   };
//   watcher->SetDocument(document);          // attached; SetDocument(nullptr) detaches
//
// Attaching while the document notifies (its iteration state lacks bit 1) and detaching while it
// forbids removal (bits 2 and 4 clear) are fatal traps. A document collected without being torn
// down leaves its observers with no document, untold. An observer must be a collected object
// whose first base this is. Main thread only.

#ifndef ENGINE_DOM_NODES_DOCUMENT_OBSERVER_H_
#define ENGINE_DOM_NODES_DOCUMENT_OBSERVER_H_

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;

class DocumentObserver {
 public:
  virtual ~DocumentObserver() = default;
  // Told once when the document is torn down; the observer is detached right after.
  virtual void DocumentShutdown(Document* document) {}
  virtual void Trace(runtime_base::GcTracer* tracer) const {}

  Document* document() const { return document_; }
  // Moves the observer to `document` (null: detaches); the same document again leaves it in the
  // set once.
  void SetDocument(Document* document);
  void ClearDocument();

 private:
  // A collected document's pre-finalizer clears the pointer without touching its set.
  friend class Document;
  Document* document_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_OBSERVER_H_
