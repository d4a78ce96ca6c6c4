// EditingRecord: the editing layer's record of one document, made by the document's constructor
// through the node tree's editing hooks (engine/dom/hooks/dom_editing_hooks.h), told after each
// layout and cleared when the document is torn down. It holds the document's markers.
//
//   engine::InstallEditingRecords();                  // at start-up, before documents are made
//   engine::DocumentMarkers* markers = engine::DocumentMarkers::Of(*document);
//
// Documents made before the hooks are installed have no record. A collected object owned by its
// document; main thread only.

#ifndef ENGINE_EDITING_MARKERS_EDITING_RECORD_H_
#define ENGINE_EDITING_MARKERS_EDITING_RECORD_H_

#include "engine/editing/markers/document_markers.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;

class EditingRecord final {
 public:
  explicit EditingRecord(Document* document) : markers_(document, this) {}
  void Trace(runtime_base::GcTracer* tracer) const { markers_.Trace(tracer); }

  DocumentMarkers& markers() { return markers_; }
  // The document was laid out: the rectangles of the text matches are recomputed when asked.
  void DidLayout() { markers_.RepaintAllMarkers(); }
  // Teardown: the markers go.
  void Clear() { markers_.Clear(); }

 private:
  DocumentMarkers markers_;
};

// Installs the editing hooks of the node tree on the calling thread; after Uninstall new documents
// get no record, while those made meanwhile keep theirs (the hooks stay to serve them).
void InstallEditingRecords();
void UninstallEditingRecords();

// What the hooks tell when an editing host took the focus (installed by the layer that owns the
// spell checker; null: nobody hears).
using EditingBeganNotifier = void (*)(Element& host);
void SetEditingBeganNotifier(EditingBeganNotifier notifier);

}  // namespace engine

#endif  // ENGINE_EDITING_MARKERS_EDITING_RECORD_H_
