/*
 * Exposes an input method's composition text to script and builds the native event that carries
 * it. Construct allocates the event from a filled UIEventInit and then adds the text, which
 * DataGetter later hands to script from the wrapper's native object. CompositionEventTemplate
 * passes InstallCompositionEvent along as the installer, so the accessor table takes effect when
 * the template for an isolate and world is set up.
 */
#include "engine/dom/events/composition_event.h"

#include <iterator>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

void DataGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* event = static_cast<CompositionEvent*>(NativeOfWrapper(info.Holder()));
  if (event == nullptr) return;
  // Script sees a null text as the empty string, never as null, and the conversion below gets a
  // non-null string.
  if (event->data().IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(event->data())));
}

// FIXME: scripts cannot construct composition events yet (the constructor with its init
// dictionary); the engine's input method handling and createEvent make them.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"data", &DataGetter, nullptr, nullptr, nullptr, kReader},
};

// Taking UIEvent's template of the same world as parent puts the UIEvent members on the prototype
// chain of these events.
void InstallCompositionEvent(v8::Isolate* isolate, const ScriptWorld& world,
                             v8::Local<v8::FunctionTemplate> t) {
  (void)SetUpEventInterface(isolate, world, t, "CompositionEvent", UIEventTemplate(isolate, world),
                            &IllegalConstructorCallback, 0, kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord CompositionEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &CompositionEventTemplate, nullptr, nullptr, nullptr,
    "CompositionEvent",     kWrapperClassIdOther << 1};

CompositionEvent* CompositionEvent::Construct(const RefString& type, EventTarget* view,
                                              const RefString& data) {
  UIEventInit init;
  init.bubbles = true;
  init.cancelable = true;
  init.composed = true;
  init.view = view;
  auto* event = MakeGarbageCollected<CompositionEvent>(type, init, EventTimeNow());
  // The constructor takes no text, so it is stored here, before the caller can see the event.
  event->data_ = data;
  return event;
}

v8::Local<v8::FunctionTemplate> CompositionEventTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &CompositionEvent::kWrapperTypeRecord,
                                       &InstallCompositionEvent);
}

}  // namespace engine
