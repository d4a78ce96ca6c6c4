/*
 * Makes the event that tells a page its URL's fragment changed, and gives script its old and new
 * URL. Events come from three places: HashChangeEvent::Create for native code,
 * HashChangeEventConstructor for script's `new`, and MakeEmptyHashChangeEvent for the creator that
 * InstallHashChangeEventCreator registers. The URLs are kept as RefStrings, where a null one
 * stands for a URL that was not given. The getters check the holder through HolderEvent and answer
 * through ReturnText, which hides the null from script.
 */
#include "engine/html/events/hash_change_event.h"

#include <iterator>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/events/event_factory.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

RefString Utf8(const std::string& text) {
  RefString made;
  // Passes the length along, so the text does not end at a NUL byte inside it.
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

// A text as script's string; a null text reads as the empty string.
void ReturnText(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  if (text.IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

HashChangeEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  // Checked before the native pointer is looked up, so an object without the two internal fields
  // of a wrapper gives null.
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  // Compares the record's address, so the cast is reached only for an object whose own record is
  // this one. For anything else the getters set no value and script reads undefined.
  if (native == nullptr || native->GetWrapperTypeRecord() != &HashChangeEvent::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<HashChangeEvent*>(native);
}

void OldUrlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HashChangeEvent* event = HolderEvent(info)) {
    ReturnText(info, event->old_url());
  }
}

void NewUrlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HashChangeEvent* event = HolderEvent(info)) {
    ReturnText(info, event->new_url());
  }
}

// One text member of the dictionary (a USV string; absent: the empty string). False with the
// error thrown.
bool ReadUrlMember(v8::Isolate* isolate, v8::Local<v8::Object> dictionary, const char* name,
                   BindingErrorState& errors, RefString* out) {
  // No dictionary was handed back, so there is nothing to read: `out` keeps its null text, and
  // that counts as success.
  if (dictionary.IsEmpty()) return true;
  // Reading the member can run a script getter. What it throws is caught here and handed to
  // `errors`, so it leaves the constructor by the same way as the other errors.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> value;
  if (!dictionary->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, name))
           .ToLocal(&value)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  // Undefined counts as absent and leaves `out` null; a JavaScript null goes on to the conversion
  // like other values.
  if (value->IsUndefined()) return true;
  *out = ConvertToUsvString(isolate, value, errors);
  // The conversion can fail too, for example when an object's toString throws, and only the error
  // state tells.
  return !errors.HadError();
}

void HashChangeEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "HashChangeEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventInit init;
  v8::Local<v8::Object> dictionary;
  if (!ReadEventInit(isolate, info[1], "HashChangeEventInit", &init, errors, &dictionary)) return;
  // The dictionary's members are read in the order of their names.
  RefString new_url;
  RefString old_url;
  // Stops at the first failure: when newURL throws, oldURL is not read and its getter does not
  // run.
  if (!ReadUrlMember(isolate, dictionary, "newURL", errors, &new_url) ||
      !ReadUrlMember(isolate, dictionary, "oldURL", errors, &old_url)) {
    return;
  }
  // The old URL goes first here, though it was read second; both are RefStrings, so the compiler
  // would not notice a swap.
  auto* event = MakeGarbageCollected<HashChangeEvent>(type, init, old_url, new_url);
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, event, &HashChangeEvent::kWrapperTypeRecord, info.This()));
}

// Both members carry the same flags: they sit on the prototype and exist in the main world and in
// the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"oldURL", &OldUrlGetter, nullptr, nullptr, nullptr, kReader},
    {"newURL", &NewUrlGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallHashChangeEvent(v8::Isolate* isolate, const ScriptWorld& world,
                            v8::Local<v8::FunctionTemplate> t) {
  SetUpEventInterface(isolate, world, t, "HashChangeEvent", EventTemplate(isolate, world),
                      &HashChangeEventConstructor, 1, kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> HashChangeEventTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  // The record's address names the interface, and the installer is passed along for the case where
  // this world has no template yet.
  return FindOrCreateInterfaceTemplate(isolate, world, &HashChangeEvent::kWrapperTypeRecord,
                                       &InstallHashChangeEvent);
}

// Gives an event without a type or URLs set here, for a caller that asks for it by interface name
// and initialises it afterwards.
Event* MakeEmptyHashChangeEvent() { return MakeGarbageCollected<HashChangeEvent>(); }

}  // namespace

// The URLs are taken by value and moved in, so a temporary such as Utf8's result is not copied
// again. The time stamp is the moment of construction.
HashChangeEvent::HashChangeEvent(const RefString& type, const EventInit& init, RefString old_url,
                                 RefString new_url)
    : Event(type, init.bubbles, init.cancelable, init.composed, EventTimeNow()),
      old_url_(std::move(old_url)),
      new_url_(std::move(new_url)) {}

// Expects UTF-8 in both URLs and leaves the event's flags at the defaults of EventInit. The
// interned type is made once and shared by later events.
HashChangeEvent* HashChangeEvent::Create(const std::string& old_url, const std::string& new_url) {
  static const InternedString hashchange("hashchange");
  return MakeGarbageCollected<HashChangeEvent>(hashchange.string(), EventInit{}, Utf8(old_url),
                                               Utf8(new_url));
}

// Has to run before an event can be made by this name through the creator; the name is registered
// in lower case.
void InstallHashChangeEventCreator() {
  (void)InstallEventCreator("hashchangeevent", &MakeEmptyHashChangeEvent);
}

// HolderEvent recognises events by this object's address, so the constructor, the template lookup
// and the event itself must all use this one record. The last entry links it to the record of
// Event.
const WrapperTypeRecord HashChangeEvent::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &HashChangeEventTemplate,
                                                               nullptr,
                                                               nullptr,
                                                               nullptr,
                                                               "HashChangeEvent",
                                                               kWrapperClassIdOther << 1,
                                                               &Event::kWrapperTypeRecord};

}  // namespace engine
