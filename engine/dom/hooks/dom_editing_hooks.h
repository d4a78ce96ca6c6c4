// DomEditingHooks: what the node tree asks of the editing engine, declared here and implemented by
// the editing layer at start-up: the per-document editing record (made by the document's
// constructor, told after layout, cleared at teardown) and the script selection object of a tree
// scope. Both are opaque here.
//
//   engine::EditingRecord* record = engine::DomServices::Current().editing->
//       CreateEditingRecord(document);
//
// Without an editing layer no record is made and the other hooks are never reached (they trap
// there). Main thread only.

#ifndef ENGINE_DOM_HOOKS_DOM_EDITING_HOOKS_H_
#define ENGINE_DOM_HOOKS_DOM_EDITING_HOOKS_H_

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class EditingRecord;
class Element;
class NodeScope;
class WrappableObject;

class DomEditingHooks {
 public:
  virtual ~DomEditingHooks() = default;

  // The collected editing record of a new document, or null.
  virtual EditingRecord* CreateEditingRecord(Document& document) = 0;
  virtual void TraceEditingRecord(const EditingRecord* record, runtime_base::GcTracer* tracer) = 0;
  // After a layout of the document.
  virtual void EditingRecordDidLayout(EditingRecord* record) = 0;
  // Teardown: the record drops what it stores.
  virtual void ClearEditingRecord(EditingRecord* record) = 0;
  // A new script selection object bound to `scope`, or null.
  virtual WrappableObject* CreateSelection(NodeScope& scope) { return nullptr; }
  // A script opened the document again (document.open()): the selection of the frame showing it
  // is cleared.
  virtual void ClearFrameSelection(Document& document) {}
  // An editing host took the focus: its frame's spell checker may check what it holds.
  virtual void DidBeginEditingInHost(Element& host) {}
};

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOM_EDITING_HOOKS_H_
