/*
 * Makes clipboard events for native code and for script, and shows their data transfer to script.
 * CreateClipboardEvent builds the native kind with its transfer, while ClipboardEventConstructor
 * builds one from script's arguments with none. Both stamp the current time, and
 * ClipboardDataGetter reads the transfer back as a wrapper or null. ClipboardEventTemplate finds
 * the interface's template or has InstallClipboardEvent set it up.
 */
#include "engine/html/events/clipboard_event.h"

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Hands out a reference into the holder, so the holder must outlive its users; the ones below are
// never deleted.
const RefString& Interned(const InternedString* const& holder) { return holder->string(); }

ClipboardEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ClipboardEvent*>(NativeOfWrapper(info.Holder()));
}

void ClipboardDataGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ClipboardEvent* event = HolderEvent(info);
  // Without a native event the return value is left alone, and script reads undefined, not null.
  if (event == nullptr) return;
  if (event->clipboard_data() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper =
      WrapNative(event->clipboard_data(), info.Holder(), info.GetIsolate());
  // An empty handle means no wrapper could be made; nothing is set then.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// A script-made event carries no data transfer: the interface that would recognise one lives in
// the editing layer above this one.
void ClipboardEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "ClipboardEvent", nullptr);
  RefString type;
  // Each step that fails ends the constructor here, before an event is allocated. The type is read
  // ahead of the dictionary.
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventInit init;
  // The last argument would hand back the dictionary for further members; this constructor reads
  // none, so it passes null.
  if (!ReadEventInit(isolate, info[1], "ClipboardEventInit", &init, errors, nullptr)) return;
  auto* event = MakeGarbageCollected<ClipboardEvent>(type, init, nullptr, EventTimeNow());
  // Ties the event to the object `new` has already made, so that object is the event's wrapper.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &ClipboardEvent::kWrapperTypeRecord, info.This()));
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"clipboardData", &ClipboardDataGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallClipboardEvent(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  (void)SetUpEventInterface(isolate, world, t, "ClipboardEvent", EventTemplate(isolate, world),
                            &ClipboardEventConstructor, 1, kAccessors, std::size(kAccessors));
}

}  // namespace

const RefString& ClipboardEventTypeCopy() {
  // Made on the first call and kept for the process, so no destructor runs at exit while the text
  // may still be in use. The four functions below work alike.
  static const InternedString* const kType = new InternedString("copy");
  return Interned(kType);
}

const RefString& ClipboardEventTypeCut() {
  static const InternedString* const kType = new InternedString("cut");
  return Interned(kType);
}

const RefString& ClipboardEventTypePaste() {
  static const InternedString* const kType = new InternedString("paste");
  return Interned(kType);
}

const RefString& ClipboardEventTypeBeforeCopy() {
  static const InternedString* const kType = new InternedString("beforecopy");
  return Interned(kType);
}

const RefString& ClipboardEventTypeBeforeCut() {
  static const InternedString* const kType = new InternedString("beforecut");
  return Interned(kType);
}

const WrapperTypeRecord ClipboardEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ClipboardEventTemplate,  nullptr, nullptr, nullptr,
    "ClipboardEvent",       kWrapperClassIdOther << 1};

// Takes only the three flags from `init`. The time comes from the caller, and the transfer is
// stored as a plain pointer that Trace must report.
ClipboardEvent::ClipboardEvent(const RefString& type, const EventInit& init,
                               WrappableObject* data_transfer, int64_t time_stamp)
    : Event(type, init.bubbles, init.cancelable, init.composed, time_stamp),
      clipboard_data_(data_transfer) {}

ClipboardEvent* CreateClipboardEvent(const RefString& type, WrappableObject* data_transfer) {
  EventInit init;
  init.bubbles = true;
  init.cancelable = true;
  init.composed = true;
  auto* event = MakeGarbageCollected<ClipboardEvent>(type, init, data_transfer, EventTimeNow());
  // The constructor stored the transfer without telling the collector, so the barrier reports that
  // store here, once the event exists. The script constructor stores null and has nothing to
  // report.
  HeapWriteBarrier(event, data_transfer);
  return event;
}

// Reports the transfer and then the base class's own members; leaving out either call would hide
// those objects from the collector.
void ClipboardEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(clipboard_data_);
  Event::Trace(tracer);
}

v8::Local<v8::FunctionTemplate> ClipboardEventTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ClipboardEvent::kWrapperTypeRecord,
                                       &InstallClipboardEvent);
}

}  // namespace engine
