/*
 * Adds a data transfer to mouse events, for drags coming from native input and for events that
 * script constructs. Both creation paths allocate the event first, then store the transfer and run
 * the write barrier; Trace keeps it alive from then on. The script path first checks the
 * dictionary's member against the interface record set through SetDataTransferInterfaceRecord, so
 * that record has to be set before script can pass a transfer in.
 */
#include "engine/dom/events/drag_event.h"

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/events/event_node_hooks.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// A borrowed pointer shared by the whole process, not kept per isolate.
const WrapperTypeRecord* g_data_transfer_record = nullptr;

DragEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<DragEvent*>(NativeOfWrapper(info.Holder()));
}

// Reads a DragEventInit (the MouseEventInit members first); a dataTransfer that is neither null
// nor a data transfer is a type error. False with the error recorded.
bool ReadDragEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, DragEventInit* init,
                       BindingErrorState& errors) {
  if (!ReadMouseEventInit(isolate, value, init, errors, "DragEventInit")) return false;
  // Without a dictionary object there is no member to read, and `init` keeps its null data
  // transfer.
  if (!value->IsObject()) return true;
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> member;
  if (!value.As<v8::Object>()
           ->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, "dataTransfer"))
           .ToLocal(&member)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  if (member->IsNullOrUndefined()) return true;
  // The order matters: HasInstance is reached only for an object and with a record to compare
  // against. A plain `{dataTransfer: {}}` gets as far as HasInstance and ends in the type error.
  if (!member->IsObject() || g_data_transfer_record == nullptr ||
      !EngineInstanceData::From(isolate)->HasInstance(g_data_transfer_record, member)) {
    errors.ThrowTypeError(DictionaryMemberTypeMessage("DragEventInit", "dataTransfer",
                                                      kMemberObjectOfTypePrefix, "DataTransfer")
                              .c_str());
    return false;
  }
  // The cast relies on the HasInstance test above; an unrelated object has no such native object
  // behind it.
  init->data_transfer = static_cast<WrappableObject*>(NativeOfWrapper(member.As<v8::Object>()));
  return true;
}

void DragEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "DragEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  DragEventInit init;
  // Nothing is allocated until the whole dictionary has been read, so a failure leaves no
  // half-filled event behind.
  if (!ReadDragEventInit(isolate, info[1], &init, errors)) return;
  DragEvent* event = DragEvent::Construct(type, init);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &DragEvent::kWrapperTypeRecord, info.This()));
}

void DataTransferGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DragEvent* event = HolderEvent(info);
  // Events from createEvent, and drags or dictionaries without a transfer, read as null.
  if (event == nullptr || event->data_transfer() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper =
      WrapNative(event->data_transfer(), info.Holder(), info.GetIsolate());
  // When no wrapper can be made, the return value is left at its default, undefined.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"dataTransfer", &DataTransferGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallDragEvent(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  (void)SetUpEventInterface(isolate, world, t, "DragEvent", MouseEventTemplate(isolate, world),
                            &DragEventConstructor, 1, kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord DragEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &DragEventTemplate, nullptr, nullptr, nullptr, "DragEvent",
    kWrapperClassIdOther << 1};

DragEvent* DragEvent::CreateFromPlatformEvent(const RefString& type, EventTarget* view,
                                              const runtime_base::NativeMouseInput& input,
                                              WrappableObject* data_transfer) {
  UIEventInit init;
  init.bubbles = true;
  init.cancelable = !type.EqualsCString("dragleave") && !type.EqualsCString("dragend");
  init.composed = true;
  init.view = view;
  // Stamped with the time of the input, not of this call, so a delay before dispatch does not show
  // in the event's time.
  auto* event = MakeGarbageCollected<DragEvent>(
      type, init, EventTimeFromInputTimeStamp(input.header.time_stamp));
  event->FillFromNativeInput(input, RefString(), nullptr);
  event->data_transfer_ = data_transfer;
  // The event is already on the collected heap when the pointer is stored. The barrier tells the
  // collector about the new reference; a marking pass that had already visited the event could
  // otherwise miss the transfer and free it.
  HeapWriteBarrier(event, data_transfer);
  return event;
}

// Unlike the native path this starts from the empty event and lets ConstructFromInit apply the
// type and the mouse members; the transfer is added afterwards because that call knows only the
// base dictionary.
DragEvent* DragEvent::Construct(const RefString& type, const DragEventInit& init) {
  auto* event = MakeGarbageCollected<DragEvent>();
  event->ConstructFromInit(type, init);
  event->data_transfer_ = init.data_transfer;
  HeapWriteBarrier(event, init.data_transfer);
  return event;
}

// The hook table is consulted on each call, so the function that is current at dispatch makes the
// record.
EventDispatchRecord* DragEvent::CreateDispatchRecord() {
  return GetEventNodeHooks().create_drag_record(this);
}

void DragEvent::Trace(GcTracer* tracer) const {
  // This member is this class's own to trace; the base call covers the rest. Leaving out either
  // would let the collector free objects the event still points to.
  tracer->TraceMember(data_transfer_);
  MouseEvent::Trace(tracer);
}

void SetDataTransferInterfaceRecord(const WrapperTypeRecord* record) {
  // Read afresh by each constructor call, so a new record applies from the next `new DragEvent`
  // on.
  g_data_transfer_record = record;
}

const WrapperTypeRecord* DataTransferInterfaceRecord() { return g_data_transfer_record; }

v8::Local<v8::FunctionTemplate> DragEventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DragEvent::kWrapperTypeRecord,
                                       &InstallDragEvent);
}

}  // namespace engine
