/*
 * Gives ProgressEvent its constructors and its script interface. A script construction runs from
 * ProgressEventConstructor through ReadProgressEventInit, which fills a ProgressEventInit, to a
 * collected event tied to the object that `new` made; the getters later find that event again
 * through the holder. Native callers skip the dictionary and use Create or the constructors
 * directly. The type record and the template function refer to each other, so a wrapper request
 * can reach the installer that lists the accessors.
 */
#include "engine/dom/events/progress_event.h"

#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

struct ProgressEventInit : EventInit {
  bool length_computable = false;
  uint64_t loaded = 0;
  uint64_t total = 0;
};

// Reads the dictionary's members in their order (the event's flags first, then
// lengthComputable, loaded and total); undefined and null give the defaults, and the counts wrap
// as unsigned 64-bit integers. False with the error recorded.
bool ReadProgressEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value,
                           ProgressEventInit* init, BindingErrorState& errors) {
  v8::Local<v8::Object> object;
  // ReadEventInit fills the inherited flags and hands back the dictionary object, which stays
  // empty when there is nothing further to read; the next line then keeps the defaults false, 0
  // and 0.
  if (!ReadEventInit(isolate, value, "ProgressEventInit", init, errors, &object)) return false;
  if (object.IsEmpty()) return true;
  v8::Local<v8::Value> member;
  if (!ReadOptionsMember(isolate, object, "lengthComputable", &member, errors)) return false;
  // Needs no undefined check, unlike the counts: a missing member is undefined, which converts to
  // false, and BooleanValue runs no script and cannot throw.
  init->length_computable = member->BooleanValue(isolate);
  if (!ReadOptionsMember(isolate, object, "loaded", &member, errors)) return false;
  // A missing count keeps its 0. A given one may run script while converting (valueOf), so the
  // error state is checked before the next member is read. With wrapping, -1 is stored as 2^64 -
  // 1.
  if (!member->IsUndefined()) {
    init->loaded = ConvertToUnsigned64(isolate, member, kWrapConversion, errors);
    if (errors.HadError()) return false;
  }
  if (!ReadOptionsMember(isolate, object, "total", &member, errors)) return false;
  if (!member->IsUndefined()) {
    init->total = ConvertToUnsigned64(isolate, member, kWrapConversion, errors);
    if (errors.HadError()) return false;
  }
  return true;
}

void ProgressEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "ProgressEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  ProgressEventInit init;
  if (!ReadProgressEventInit(isolate, info[1], &init, errors)) return;
  // `init` is passed as its EventInit base, which carries just the flags, so the three progress
  // values have to go as separate arguments.
  auto* event = MakeGarbageCollected<ProgressEvent>(type, init, init.length_computable, init.loaded,
                                                    init.total);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &ProgressEvent::kWrapperTypeRecord, info.This()));
}

// May give null, which is why each getter tests it; the return value is then left unset and script
// reads undefined.
ProgressEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ProgressEvent*>(NativeOfWrapper(info.Holder()));
}

void LengthComputableGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ProgressEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set(event->length_computable());
  }
}

// The counts are numbers (exact up to 2^53).
void LoadedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast rounds above 2^53: a stored 9007199254740993 reads as 9007199254740992.
  if (ProgressEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set(static_cast<double>(event->loaded()));
  }
}

void TotalGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ProgressEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set(static_cast<double>(event->total()));
  }
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"lengthComputable", &LengthComputableGetter, nullptr, nullptr, nullptr, kReader},
    {"loaded", &LoadedGetter, nullptr, nullptr, nullptr, kReader},
    {"total", &TotalGetter, nullptr, nullptr, nullptr, kReader},
};

// The 1 agrees with the count ProgressEventConstructor passes to BeginEventConstructor; keep the
// two equal. EventTemplate is the parent, which supplies the inherited event members.
void InstallProgressEvent(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  SetUpEventInterface(isolate, world, t, "ProgressEvent", EventTemplate(isolate, world),
                      &ProgressEventConstructor, 1, kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord ProgressEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ProgressEventTemplate,   nullptr, nullptr, nullptr,
    "ProgressEvent",        kWrapperClassIdOther << 1};

// The base is default-constructed here and then set up in the body, while the dictionary
// constructor below passes its flags and time straight to Event.
ProgressEvent::ProgressEvent(const RefString& type, bool length_computable, uint64_t loaded,
                             uint64_t total)
    : length_computable_(length_computable), loaded_(loaded), total_(total) {
  ConstructWithCurrentTime(type, /*bubbles=*/false, /*cancelable=*/false, /*composed=*/false);
}

ProgressEvent* ProgressEvent::Create(const RefString& type, bool length_computable, uint64_t loaded,
                                     uint64_t total) {
  return MakeGarbageCollected<ProgressEvent>(type, length_computable, loaded, total);
}

ProgressEvent::ProgressEvent(const RefString& type, const EventInit& init, bool length_computable,
                             uint64_t loaded, uint64_t total)
    : Event(type, init.bubbles, init.cancelable, init.composed, EventTimeNow()),
      length_computable_(length_computable),
      loaded_(loaded),
      total_(total) {}

// The URL is for native readers: kAccessors has no entry for it, and the type record is inherited
// from ProgressEvent, so script sees the same three progress members.
ResourceProgressEvent::ResourceProgressEvent(const RefString& type, bool length_computable,
                                             uint64_t loaded, uint64_t total, std::string url)
    : ProgressEvent(type, length_computable, loaded, total), url_(std::move(url)) {}

v8::Local<v8::FunctionTemplate> ProgressEventTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ProgressEvent::kWrapperTypeRecord,
                                       &InstallProgressEvent);
}

}  // namespace engine
