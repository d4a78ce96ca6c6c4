// DragEvent: the mouse event of a drag (dragstart, drag, dragend at the dragged node; dragenter,
// dragover, dragleave and drop at what lies under it), carrying the drag's data transfer; with its
// script interface ("DragEvent": the constructor from a type and a DragEventInit, dataTransfer).
//
//   engine::DragEvent* event = engine::DragEvent::CreateFromPlatformEvent(
//       drop, window, input, transfer);   // bubbling; dragleave and dragend not cancelable
//   event->data_transfer();               // the editing layer's DataTransfer, or null
//
// The data transfer belongs to the editing layer and is held here as the wrapped object it is;
// the editing layer names its interface record (SetDataTransferInterfaceRecord) so that the
// constructor's dictionary can tell a data transfer from any other object. Collected; main thread.

#ifndef ENGINE_DOM_EVENTS_DRAG_EVENT_H_
#define ENGINE_DOM_EVENTS_DRAG_EVENT_H_

#include <v8.h>

#include "engine/dom/events/mouse_event.h"

namespace engine {

struct DragEventInit : MouseEventInit {
  WrappableObject* data_transfer = nullptr;
};

class DragEvent final : public MouseEvent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent: no data transfer.
  DragEvent() = default;
  DragEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp)
      : MouseEvent(type, init, time_stamp) {}

  // The drag event of `type` from native input in `view` (may be null): bubbling and composed,
  // cancelable but for dragleave and dragend; `data_transfer` may be null.
  static DragEvent* CreateFromPlatformEvent(const RefString& type, EventTarget* view,
                                            const runtime_base::NativeMouseInput& input,
                                            WrappableObject* data_transfer);
  // The script constructor's event.
  static DragEvent* Construct(const RefString& type, const DragEventInit& init);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "DragEvent"; }
  // The drag kind of dispatch: the path takes the related target as each scope sees it.
  EventDispatchRecord* CreateDispatchRecord() override;
  void Trace(GcTracer* tracer) const override;

  WrappableObject* data_transfer() const { return data_transfer_; }

 private:
  WrappableObject* data_transfer_ = nullptr;
};

// The record of the DataTransfer interface (null until the editing layer names it; then the
// constructor refuses a dataTransfer member of any other kind, and without it every non-null one).
void SetDataTransferInterfaceRecord(const WrapperTypeRecord* record);
const WrapperTypeRecord* DataTransferInterfaceRecord();

v8::Local<v8::FunctionTemplate> DragEventTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_DRAG_EVENT_H_
