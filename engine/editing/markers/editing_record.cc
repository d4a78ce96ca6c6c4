#include "engine/editing/markers/editing_record.h"

#include "engine/dom/hooks/dom_editing_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// The node tree's editing hooks: one record per document.
class EditingRecordHooks final : public DomEditingHooks {
 public:
  EditingRecord* CreateEditingRecord(Document& document) override {
    return MakeGarbageCollected<EditingRecord>(&document);
  }
  void TraceEditingRecord(const EditingRecord* record, runtime_base::GcTracer* tracer) override {
    tracer->TraceMember(record);
  }
  void EditingRecordDidLayout(EditingRecord* record) override { record->DidLayout(); }
  void ClearEditingRecord(EditingRecord* record) override { record->Clear(); }
};

EditingRecordHooks g_editing_record_hooks;

}  // namespace

void InstallEditingRecords() { DomServices::Current().editing = &g_editing_record_hooks; }

void UninstallEditingRecords() { DomServices::Current().editing = DomServices::Inert().editing; }

}  // namespace engine
