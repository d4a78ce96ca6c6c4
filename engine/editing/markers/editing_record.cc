#include "engine/editing/markers/editing_record.h"

#include "engine/dom/hooks/dom_editing_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/editing/selection/script_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/frame_marker_hooks.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Whether the calling thread's new documents get a record.
thread_local bool t_making_records = false;
thread_local EditingBeganNotifier t_editing_began = nullptr;

// The node tree's editing hooks: one record per document, and the script selection objects of
// tree scopes, made while they are on.
class EditingRecordHooks final : public DomEditingHooks {
 public:
  EditingRecord* CreateEditingRecord(Document& document) override {
    if (!t_making_records) return nullptr;
    return MakeGarbageCollected<EditingRecord>(&document);
  }
  void TraceEditingRecord(const EditingRecord* record, runtime_base::GcTracer* tracer) override {
    tracer->TraceMember(record);
  }
  void EditingRecordDidLayout(EditingRecord* record) override { record->DidLayout(); }
  void ClearEditingRecord(EditingRecord* record) override { record->Clear(); }
  void DidBeginEditingInHost(Element& host) override {
    if (t_editing_began != nullptr) t_editing_began(host);
  }
  WrappableObject* CreateSelection(NodeScope& scope) override {
    if (!t_making_records) return nullptr;
    return CreateScriptSelection(scope);
  }
  void ClearFrameSelection(Document& document) override {
    InProcessFrame* frame = document.frame();
    SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
    // A frame that shows another document keeps its selection.
    if (owner != nullptr && owner->document() == &document) owner->Clear();
  }
};

EditingRecordHooks g_editing_record_hooks;

void RemoveMarkersOfDocumentUnderWords(Document& document, const std::vector<RefString>& words) {
  if (DocumentMarkers* markers = DocumentMarkers::Of(document)) {
    markers->ClearMarkersUnderWords(words);
  }
}

}  // namespace

void InstallEditingRecords() {
  t_making_records = true;
  DomServices::Current().editing = &g_editing_record_hooks;
  SetMarkersUnderWordsRemover(&RemoveMarkersOfDocumentUnderWords);
}

void SetEditingBeganNotifier(EditingBeganNotifier notifier) { t_editing_began = notifier; }

void UninstallEditingRecords() {
  // Note: the hooks stay installed, making no more records: documents that hold one still trace,
  // lay out and tear it down through them.
  t_making_records = false;
}

}  // namespace engine
