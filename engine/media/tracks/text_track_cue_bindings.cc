// The script interfaces of text-track cues ("TextTrackCue": id, startTime, endTime,
// pauseOnExit, track, onenter, onexit) and of cue lists ("TextTrackCueList": length, indexed
// access, getCueById).

#include <math.h>
#include <v8.h>

#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/dom/script_interfaces/event_handler_property.h"
#include "engine/heap/gc_allocation.h"
#include "engine/media/tracks/text_track.h"
#include "engine/media/tracks/text_track_cue.h"
#include "engine/media/tracks/text_track_cue_list.h"

namespace engine {
namespace {

// The accessor entries below share these flags, with or without a setter: the member goes on the
// prototype, in the main world and in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// Null when the holder has no native object or is not a cue; the accessors that call this directly
// then return without setting a value.
TextTrackCue* HolderCue(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* native = NativeOfWrapper(info.Holder());
  if (native == nullptr) return nullptr;
  // Asks for an instance of the cue interface rather than comparing type records, because classes
  // derived from TextTrackCue can have a record of their own. The static_cast below relies on this
  // check.
  if (!EngineInstanceData::From(info.GetIsolate())
           ->HasInstance(&TextTrackCue::kWrapperTypeRecord, info.Holder())) {
    return nullptr;
  }
  return static_cast<TextTrackCue*>(native);
}

void IdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrackCue* cue = HolderCue(info))
    SetReturnString(info.GetReturnValue(), cue->id().string());
}
// Converting an object to a string can run its script toString, which may throw. The error check
// therefore comes before the store, and a failed conversion leaves the id as it was.
void IdSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextTrackCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "TextTrackCue", "id");
  RefString id = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  cue->SetId(InternedString(id));
}

void StartTimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrackCue* cue = HolderCue(info)) info.GetReturnValue().Set(cue->start_time());
}
// Two kinds of bad time end differently. A value that converts to NaN or infinity is refused with
// an error by the conversion. A value of -1 converts without error and is then ignored by
// SetStartTime, so script sees no exception and reads back the old time.
void StartTimeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextTrackCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "TextTrackCue", "startTime");
  double time = ConvertToRestrictedDouble(info.GetIsolate(), info[0], errors);
  if (!errors.HadError()) cue->SetStartTime(time);
}
void EndTimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrackCue* cue = HolderCue(info)) info.GetReturnValue().Set(cue->end_time());
}
// Nothing here compares the end with the start: an end time before the start time is stored as
// given.
void EndTimeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextTrackCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "TextTrackCue", "endTime");
  double time = ConvertToRestrictedDouble(info.GetIsolate(), info[0], errors);
  if (!errors.HadError()) cue->SetEndTime(time);
}
void PauseOnExitGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrackCue* cue = HolderCue(info)) info.GetReturnValue().Set(cue->pause_on_exit());
}
void PauseOnExitSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextTrackCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "TextTrackCue", "pauseOnExit");
  bool pause = ConvertToBoolean(info.GetIsolate(), info[0], errors);
  if (!errors.HadError()) cue->SetPauseOnExit(pause);
}
// A cue that belongs to no track reads as null in script, not undefined.
void TrackGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextTrackCue* cue = HolderCue(info);
  if (cue == nullptr) return;
  if (cue->track() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(cue->track(), info.Holder(), info.GetIsolate());
  // An empty handle means that no wrapper could be made. The return value is then left unset
  // rather than given an empty handle.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The event type is passed without the "on" of the property name: onenter reads and writes the
// handler for "enter".
void HandlerGetter(const v8::FunctionCallbackInfo<v8::Value>& info, const char* type) {
  GetEventHandlerProperty(info, HolderCue(info), type);
}
void HandlerSetter(const v8::FunctionCallbackInfo<v8::Value>& info, const char* type) {
  SetEventHandlerProperty(info, HolderCue(info), type);
}
void OnEnterGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HandlerGetter(info, "enter");
}
void OnEnterSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HandlerSetter(info, "enter");
}
void OnExitGetter(const v8::FunctionCallbackInfo<v8::Value>& info) { HandlerGetter(info, "exit"); }
void OnExitSetter(const v8::FunctionCallbackInfo<v8::Value>& info) { HandlerSetter(info, "exit"); }

// These names are the ones script sees. The setters repeat them for their error messages, so a
// rename has to change both places. "track" has no setter and is read-only.
const MemberEntry kCueAccessors[] = {
    {"id", &IdGetter, &IdSetter, nullptr, nullptr, kReader},
    {"startTime", &StartTimeGetter, &StartTimeSetter, nullptr, nullptr, kReader},
    {"endTime", &EndTimeGetter, &EndTimeSetter, nullptr, nullptr, kReader},
    {"pauseOnExit", &PauseOnExitGetter, &PauseOnExitSetter, nullptr, nullptr, kReader},
    {"track", &TrackGetter, nullptr, nullptr, nullptr, kReader},
    {"onenter", &OnEnterGetter, &OnEnterSetter, nullptr, nullptr, kReader},
    {"onexit", &OnExitGetter, &OnExitSetter, nullptr, nullptr, kReader},
};

// Builds the cue interface on top of the EventTarget template of the same world, which is how cues
// inherit the event target methods in script.
void InstallCue(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "TextTrackCue", EventTargetTemplate(isolate, world), 2);
  // Ties the accessors to receivers made from this template or from one that inherits from it, so
  // derived cue interfaces can use them too.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kCueAccessors, std::size(kCueAccessors));
}

// Unlike HolderCue, this can compare the type record exactly: TextTrackCueList is final, so no
// subclass brings a different record.
TextTrackCueList* HolderList(v8::Local<v8::Object> holder) {
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr ||
      native->GetWrapperTypeRecord() != &TextTrackCueList::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<TextTrackCueList*>(native);
}

// Turns a missing cue into script null. The holder goes along to WrapNative with the cue.
void ReturnCue(v8::ReturnValue<v8::Value> result, TextTrackCue* cue, v8::Local<v8::Object> holder,
               v8::Isolate* isolate) {
  if (cue == nullptr) {
    result.SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(cue, holder, isolate);
  if (!wrapper.IsEmpty()) result.Set(wrapper);
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrackCueList* list = HolderList(info.Holder())) info.GetReturnValue().Set(list->length());
}
// A call without arguments throws a TypeError, while getCueById("") is valid and returns null,
// because the list never matches the empty id.
void GetCueByIdMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextTrackCueList* list = HolderList(info.Holder());
  if (list == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "TextTrackCueList", "getCueById");
  if (info.Length() < 1) {
    // The count of 0 is exact here: this branch is reached only when no argument was passed.
    errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return;
  }
  RefString id = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  ReturnCue(info.GetReturnValue(), list->GetCueById(id), info.Holder(), info.GetIsolate());
}
void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  TextTrackCueList* list = HolderList(info.Holder());
  // Returning without a value tells V8 that the index was not handled, so the normal property
  // lookup goes on. With two cues, list[5] therefore gives undefined. Going on to ReturnCue would
  // give null instead.
  if (list == nullptr || list->Item(index) == nullptr) return;
  ReturnCue(info.GetReturnValue(), list->Item(index), info.Holder(), info.GetIsolate());
}

const MemberEntry kListAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kListMethods[] = {{"getCueById", &GetCueByIdMethod, 1, kMethod}};

// The list has no parent interface, hence the empty parent template.
void InstallList(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "TextTrackCueList", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kListAccessors, std::size(kListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kListMethods, std::size(kListMethods));
  // The handler sits on the instance template, as indexes belong to each list object while length
  // and getCueById live on the prototype. Only a getter is given, so writes to an index do not
  // reach this code.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
}

// A cue list keeps the wrappers of its cues.
void TraceCueListWrappers(void* visitor, const WrappableObject* object) {
  auto* list = static_cast<const TextTrackCueList*>(object);
  for (uint32_t i = 0; i < list->length(); ++i) {
    // Without this edge a cue's wrapper could be collected while script holds just the list, and
    // properties that script had set on list[0] would be lost with it.
    static_cast<WrapperEdgeVisitor*>(visitor)->TraceWrappers(list->Item(i));
  }
}

}  // namespace

// The template is looked up by the address of the type record and the world, with InstallCue
// passed as the function that fills in a new one. The record in turn points back at this function,
// so the two have to stay paired.
v8::Local<v8::FunctionTemplate> TextTrackCueTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TextTrackCue::kWrapperTypeRecord,
                                       &InstallCue);
}

v8::Local<v8::FunctionTemplate> TextTrackCueListTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TextTrackCueList::kWrapperTypeRecord,
                                       &InstallList);
}

// The address of this record identifies the interface, so there must be just one. The entries are
// positional. The fourth, which the list's record uses for its wrapper tracing, is null here.
const WrapperTypeRecord TextTrackCue::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &TextTrackCueTemplate,    nullptr, nullptr, nullptr,
    "TextTrackCue",         kWrapperClassIdOther << 1};

// HolderList compares against this address before it casts.
const WrapperTypeRecord TextTrackCueList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &TextTrackCueListTemplate, nullptr, &TraceCueListWrappers, nullptr,
    "TextTrackCueList",     kWrapperClassIdOther << 1};

}  // namespace engine
