// The script interfaces of text tracks ("TextTrack": kind, label, language, id, mode, cues,
// activeCues, addCue, removeCue, oncuechange) and of a media element's text track list
// ("TextTrackList": length, indexed access, getTrackById).

#include <v8.h>

#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/script_interfaces/event_handler_property.h"
#include "engine/media/tracks/text_track.h"
#include "engine/media/tracks/text_track_cue.h"
#include "engine/media/tracks/text_track_cue_list.h"

namespace engine {
namespace {

// Flags shared by the accessor rows below, including those with a setter: the member sits on the
// prototype and is offered in the main world and in other worlds.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// Shares the prototype bit with kReader but takes the method forms of the world bits, so the two
// constants are not interchangeable between the accessor and method tables.
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The type check comes before the static_cast, which verifies nothing itself. A holder of another
// type yields null, and the getters and methods that test for it then return without setting a
// value, so script reads undefined.
TextTrack* HolderTrack(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (!EngineInstanceData::From(info.GetIsolate())
           ->HasInstance(&TextTrack::kWrapperTypeRecord, info.Holder())) {
    return nullptr;
  }
  return static_cast<TextTrack*>(NativeOfWrapper(info.Holder()));
}

// Separates two outcomes: a null object becomes script null, while an empty wrapper handle leaves
// the return value untouched. CuesForScript() giving null for a disabled track therefore reads as
// null, not undefined.
void ReturnWrapped(const v8::FunctionCallbackInfo<v8::Value>& info, WrappableObject* object) {
  if (object == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(object, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void KindGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrack* track = HolderTrack(info)) {
    SetReturnString(info.GetReturnValue(), track->core().kind.string());
  }
}
void LabelGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrack* track = HolderTrack(info)) {
    SetReturnString(info.GetReturnValue(), track->core().label.string());
  }
}
void LanguageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrack* track = HolderTrack(info)) {
    SetReturnString(info.GetReturnValue(), track->core().language.string());
  }
}
void IdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrack* track = HolderTrack(info))
    SetReturnString(info.GetReturnValue(), track->core().id);
}
void ModeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrack* track = HolderTrack(info)) {
    SetReturnString(info.GetReturnValue(), track->mode().string());
  }
}
// Converts first, then maps the text to one of the shared keywords, and only then touches the
// track. A failed conversion or an unknown word leaves the mode as it was.
void ModeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextTrack* track = HolderTrack(info);
  if (track == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "TextTrack", "mode");
  RefString text = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  // Modes are compared by identity, so SetMode is given the shared keyword found here and not a
  // string built from the script's text.
  const InternedString* mode = TextTrackModeKeyword(text);
  // An unknown word is not an exception: assigning "off" finds no keyword, logs a warning if the
  // track's context is a document, and returns. With no context, or one of another kind, it is
  // ignored silently.
  if (mode == nullptr) {
    ExecutionContext* context = track->GetExecutionContext();
    if (context != nullptr && context->IsDocument()) {
      static_cast<Document*>(context)->AddConsoleMessage(
          {.source = kConsoleSourceScript,
           .level = kConsoleLevelWarning,
           .text = "A text track's mode is 'disabled', 'hidden' or 'showing'; the value was "
                   "ignored."});
    }
    return;
  }
  // SetMode is virtual: for a track element's track, this assignment can also make the element
  // start loading its cues.
  track->SetMode(*mode);
}
void CuesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrack* track = HolderTrack(info)) ReturnWrapped(info, track->CuesForScript());
}
void ActiveCuesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrack* track = HolderTrack(info)) ReturnWrapped(info, track->ActiveCuesForScript());
}

// Returns the first argument as a cue, or null after recording a TypeError in `errors`. Callers
// need only test for null, and must not report a second error.
TextTrackCue* CueArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                          BindingErrorState& errors) {
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return nullptr;
  }
  // Must precede the cast below, since As<v8::Object>() does not convert. For example,
  // addCue(null) passes the count check with one argument, fails here and gets the TypeError.
  if (!EngineInstanceData::From(info.GetIsolate())
           ->HasInstance(&TextTrackCue::kWrapperTypeRecord, info[0])) {
    errors.ThrowTypeError(ArgumentTypeMessage(1, "TextTrackCue").c_str());
    return nullptr;
  }
  return static_cast<TextTrackCue*>(NativeOfWrapper(info[0].As<v8::Object>()));
}

void AddCueMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextTrack* track = HolderTrack(info);
  if (track == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "TextTrack", "addCue");
  if (TextTrackCue* cue = CueArgument(info, errors)) track->AddCue(cue);
}
// Unlike addCue, hands the error state on to the track, so that RemoveCue can report a failure of
// its own under the same "removeCue" context.
void RemoveCueMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextTrack* track = HolderTrack(info);
  if (track == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "TextTrack", "removeCue");
  if (TextTrackCue* cue = CueArgument(info, errors)) track->RemoveCue(cue, &errors);
}

void OnCueChangeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetEventHandlerProperty(info, HolderTrack(info), "cuechange");
}
void OnCueChangeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventHandlerProperty(info, HolderTrack(info), "cuechange");
}

// Each row holds the name, the getter and then the setter; a null setter makes the attribute
// read-only. Only mode and oncuechange can be assigned.
const MemberEntry kTrackAccessors[] = {
    {"kind", &KindGetter, nullptr, nullptr, nullptr, kReader},
    {"label", &LabelGetter, nullptr, nullptr, nullptr, kReader},
    {"language", &LanguageGetter, nullptr, nullptr, nullptr, kReader},
    {"id", &IdGetter, nullptr, nullptr, nullptr, kReader},
    {"mode", &ModeGetter, &ModeSetter, nullptr, nullptr, kReader},
    {"cues", &CuesGetter, nullptr, nullptr, nullptr, kReader},
    {"activeCues", &ActiveCuesGetter, nullptr, nullptr, nullptr, kReader},
    {"oncuechange", &OnCueChangeGetter, &OnCueChangeSetter, nullptr, nullptr, kReader},
};
const MethodEntry kTrackMethods[] = {
    {"addCue", &AddCueMethod, 1, kMethod},
    {"removeCue", &RemoveCueMethod, 1, kMethod},
};

// Fills the template for one world. The parent template supplies the event target members, and the
// signature ties the accessors and methods to receivers made from this template. Table sizes come
// from std::size, so a new row needs no change here.
void InstallTrack(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "TextTrack", EventTargetTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kTrackAccessors, std::size(kTrackAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kTrackMethods, std::size(kTrackMethods));
}

// Takes the holder instead of the callback info because function callbacks and the indexed
// interceptor have different info types. Comparing the record's address is an exact type test,
// which suffices as TextTrackList is final.
TextTrackList* HolderList(v8::Local<v8::Object> holder) {
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &TextTrackList::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<TextTrackList*>(native);
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextTrackList* list = HolderList(info.Holder())) info.GetReturnValue().Set(list->Length());
}
// A missing argument is a TypeError and a failed conversion stops before the lookup. An id for
// which the list returns no track gives script null through ReturnWrapped.
void GetTrackByIdMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextTrackList* list = HolderList(info.Holder());
  if (list == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "TextTrackList", "getTrackById");
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return;
  }
  RefString id = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (!errors.HadError()) ReturnWrapped(info, list->GetTrackById(id));
}
// Leaving the return value unset tells V8 that the interceptor did not handle the index, so lookup
// goes on as for an ordinary property. An index with no track thus normally reads as undefined,
// not null as in getTrackById.
void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  TextTrackList* list = HolderList(info.Holder());
  if (list == nullptr || list->Item(index) == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(list->Item(index), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The callback info does not carry the event type, so it is a template argument: each type
// instantiates its own function, whose address goes into the accessor table.
template <const char* kType>
void ListHandlerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetEventHandlerProperty(info, HolderList(info.Holder()), kType);
}
template <const char* kType>
void ListHandlerSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventHandlerProperty(info, HolderList(info.Holder()), kType);
}
// Named arrays are required because a string literal cannot be a template argument of pointer
// type. The same array must serve a handler's getter and setter, so that both use one event type.
constexpr char kChange[] = "change";
constexpr char kAddTrack[] = "addtrack";
constexpr char kRemoveTrack[] = "removetrack";

const MemberEntry kListAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
    {"onchange", &ListHandlerGetter<kChange>, &ListHandlerSetter<kChange>, nullptr, nullptr,
     kReader},
    {"onaddtrack", &ListHandlerGetter<kAddTrack>, &ListHandlerSetter<kAddTrack>, nullptr, nullptr,
     kReader},
    {"onremovetrack", &ListHandlerGetter<kRemoveTrack>, &ListHandlerSetter<kRemoveTrack>, nullptr,
     nullptr, kReader},
};
const MethodEntry kListMethods[] = {{"getTrackById", &GetTrackByIdMethod, 1, kMethod}};

void InstallList(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "TextTrackList", EventTargetTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kListAccessors, std::size(kListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kListMethods, std::size(kListMethods));
  // Indexed access belongs to the instance template, since the list object itself answers list[0].
  // Only a getter is supplied, so the interceptor handles no indexed writes.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
}

// Matches the template slot of the wrapper record below. The lookup takes both the world and the
// record, with InstallTrack passed along to fill in a template that has to be created.
v8::Local<v8::FunctionTemplate> TrackTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TextTrack::kWrapperTypeRecord,
                                       &InstallTrack);
}
v8::Local<v8::FunctionTemplate> ListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TextTrackList::kWrapperTypeRecord,
                                       &InstallList);
}

// A track keeps its cue list's wrapper as long as its own.
void TraceTrackWrappers(void* visitor, const WrappableObject* object) {
  // Reads cues() and not CuesForScript(), which gives null while the track is disabled. The edge
  // therefore does not depend on the mode, and the cue list's wrapper survives a spell of being
  // disabled.
  static_cast<WrapperEdgeVisitor*>(visitor)->TraceWrappers(
      static_cast<const TextTrack*>(object)->cues());
}

}  // namespace

// The record's address is the type's identity in HolderTrack and TrackTemplate, so there must be
// exactly one. The fourth entry hooks in TraceTrackWrappers; its cast to TextTrack relies on that
// function being registered for this type only.
const WrapperTypeRecord TextTrack::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &TrackTemplate, nullptr, &TraceTrackWrappers, nullptr, "TextTrack",
    kWrapperClassIdOther << 1};

// The tracing slot is null here, so this record adds no wrapper edges from a list to its tracks.
const WrapperTypeRecord TextTrackList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &ListTemplate, nullptr, nullptr, nullptr, "TextTrackList",
    kWrapperClassIdOther << 1};

}  // namespace engine
