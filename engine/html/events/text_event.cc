/*
 * Makes text-insertion events and exposes their text to scripts. The factories for real input
 * start from CreateBubbling and then fill in only the fields that differ, leaving the rest at
 * their defaults; CreateEmpty skips that step and leaves the event blank. Scripts can read the
 * text but cannot construct such an event.
 */
#include "engine/html/events/text_event.h"

#include <iterator>

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

TextEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<TextEvent*>(NativeOfWrapper(info.Holder()));
}

void DataGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  // An event from CreateEmpty has a null text; the script gets an empty string for it, not null.
  if (event->data().IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(event->data())));
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"data", &DataGetter, nullptr, nullptr, nullptr, kReader},
};

// Text events are made by the engine and by createEvent only: the interface has no constructor.
void TextEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetIsolate()->ThrowException(
      v8::Exception::TypeError(EngineStringFromText(info.GetIsolate(), kNoScriptConstructor)));
}

// Passing the UIEvent template of the same world as parent gives script objects the UIEvent
// members by inheritance.
void InstallTextEvent(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  (void)SetUpEventInterface(isolate, world, t, "TextEvent", UIEventTemplate(isolate, world),
                            &TextEventConstructor, 0, kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord TextEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &TextEventTemplate, nullptr, nullptr, nullptr, "TextEvent",
    kWrapperClassIdOther << 1};

TextEvent* TextEvent::CreateEmpty() { return MakeGarbageCollected<TextEvent>(); }

TextEvent* TextEvent::CreateBubbling(EventTarget* view) {
  // Made on the first call and never deleted, so later events share one interned name.
  static const InternedString* const kTextInput = new InternedString("textInput");
  UIEventInit init;
  init.bubbles = true;
  init.cancelable = true;
  init.composed = true;
  init.view = view;
  return MakeGarbageCollected<TextEvent>(kTextInput->string(), init, EventTimeNow());
}

TextEvent* TextEvent::Create(EventTarget* view, const RefString& data, int32_t input_type) {
  TextEvent* event = CreateBubbling(view);
  event->data_ = data;
  event->input_type_ = input_type;
  return event;
}

// The style flag and the fragment keep their defaults, false and null; the null fragment tells a
// plain paste from a markup paste.
TextEvent* TextEvent::CreateForPlainTextPaste(EventTarget* view, const RefString& data,
                                              bool should_smart_replace) {
  TextEvent* event = CreateBubbling(view);
  event->data_ = data;
  event->input_type_ = kTextEventInputTypePaste;
  event->should_smart_replace_ = should_smart_replace;
  return event;
}

TextEvent* TextEvent::CreateForFragmentPaste(EventTarget* view, DocumentFragment* fragment,
                                             bool should_smart_replace, bool should_match_style) {
  TextEvent* event = CreateBubbling(view);
  MakeRefString(&event->data_, "");
  event->input_type_ = kTextEventInputTypePaste;
  event->pasting_fragment_ = fragment;
  // The event already exists when the pointer is stored, so the collector must be told of the new
  // edge; without the barrier a marking pass in progress could miss the fragment.
  HeapWriteBarrier(event, fragment);
  event->should_smart_replace_ = should_smart_replace;
  event->should_match_style_ = should_match_style;
  return event;
}

// The base call is needed as well: without it, whatever UIEvent keeps on the heap would go
// unmarked through this event.
void TextEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(pasting_fragment_);
  UIEvent::Trace(tracer);
}

v8::Local<v8::FunctionTemplate> TextEventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TextEvent::kWrapperTypeRecord,
                                       &InstallTextEvent);
}

}  // namespace engine
