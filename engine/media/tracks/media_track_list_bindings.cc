// The script interfaces of the audio and video track lists: AudioTrackList and VideoTrackList,
// event targets with length, indexed tracks and getTrackById, and selectedIndex for video.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/script_interfaces/event_handler_property.h"
#include "engine/html/media/media_track.h"
#include "engine/media/tracks/media_track_list.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// Every callback here gets its list through this check. It yields null for an object with too few
// internal fields, for one whose native object is gone, and for a wrapper of another interface.
MediaTrackList* HolderList(v8::Local<v8::Object> holder) {
  // The interface templates are set up with two internal fields, so an object with fewer cannot be
  // a list's wrapper, and the fields must not be read before this is known.
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr) return nullptr;
  const WrapperTypeRecord* record = native->GetWrapperTypeRecord();
  // The record's address identifies the type, which is what makes the static_cast below valid. A
  // list of type 0 returns kWrapperTypeRecord and is turned away as well.
  if (record != &MediaTrackList::kAudioListRecord && record != &MediaTrackList::kVideoListRecord) {
    return nullptr;
  }
  return static_cast<MediaTrackList*>(native);
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // When there is no list the return value is left unset, and the script reads undefined.
  if (MediaTrackList* list = HolderList(info.Holder())) info.GetReturnValue().Set(list->length());
}

void SelectedIndexGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaTrackList* list = HolderList(info.Holder())) {
    info.GetReturnValue().Set(list->SelectedIndex());
  }
}

void GetTrackByIdMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaTrackList* list = HolderList(info.Holder());
  if (list == nullptr) return;
  // One callback serves both interfaces, so the name used in error messages is picked from the
  // list's type.
  BindingErrorState errors(info.GetIsolate(), kOperationContext,
                           list->type() == kAudioTrackType ? "AudioTrackList" : "VideoTrackList",
                           "getTrackById");
  // Calling getTrackById() without an argument throws a TypeError; extra arguments are ignored.
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return;
  }
  const RefString id = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // Converting the argument can run script, such as an object's toString, and that can throw. The
  // exception is then left pending and no result is set.
  if (errors.HadError()) return;
  MediaTrack* track = list->GetTrackById(id);
  if (track == nullptr) {
    // An unknown id gives an explicit null, unlike an index out of range, which gives undefined.
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(track, info.Holder(), info.GetIsolate());
  // An empty handle means no wrapper could be made; the return value then stays unset.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Answers list[index]. Setting no return value tells V8 that the index was not intercepted, so
// ordinary property lookup goes on: with two tracks, list[2] normally reads as undefined.
void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  MediaTrackList* list = HolderList(info.Holder());
  if (list == nullptr || list->Item(index) == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(list->Item(index), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The event name is a template argument, which gives each handler attribute its own plain function
// pointer without any callback data.
template <const char* kType>
void HandlerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetEventHandlerProperty(info, HolderList(info.Holder()), kType);
}
template <const char* kType>
void HandlerSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventHandlerProperty(info, HolderList(info.Holder()), kType);
}
// Arrays rather than pointers to literals, because a string literal may not be a template argument
// while the address of a named static array may.
constexpr char kChange[] = "change";
constexpr char kAddTrack[] = "addtrack";
constexpr char kRemoveTrack[] = "removetrack";

// The three handler rows are shared by both accessor tables, so a handler added here shows up on
// audio and video lists alike. The last row has no trailing comma; the tables supply the
// separators.
#define KILN_TRACK_LIST_HANDLERS                                                                   \
  {"onchange", &HandlerGetter<kChange>, &HandlerSetter<kChange>, nullptr, nullptr, kReader},       \
      {"onaddtrack", &HandlerGetter<kAddTrack>, &HandlerSetter<kAddTrack>, nullptr, nullptr,       \
       kReader},                                                                                   \
  {                                                                                                \
    "onremovetrack", &HandlerGetter<kRemoveTrack>, &HandlerSetter<kRemoveTrack>, nullptr, nullptr, \
        kReader                                                                                    \
  }

const MemberEntry kAudioAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader}, KILN_TRACK_LIST_HANDLERS};
// Only this table has selectedIndex, so AudioTrackList does not expose it.
const MemberEntry kVideoAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
    {"selectedIndex", &SelectedIndexGetter, nullptr, nullptr, nullptr, kReader},
    KILN_TRACK_LIST_HANDLERS};
#undef KILN_TRACK_LIST_HANDLERS
const MethodEntry kMethods[] = {{"getTrackById", &GetTrackByIdMethod, 1, kMethod}};

// The flag is a template parameter so that each interface has its own installer with the signature
// FindOrCreateInterfaceTemplate takes. The parent template is EventTarget's, through which the
// lists inherit the listener methods.
template <bool kVideo>
void InstallList(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kVideo ? "VideoTrackList" : "AudioTrackList",
                         EventTargetTemplate(isolate, world), 2);
  // With this signature V8 rejects a call whose receiver was not made from the template, before
  // the callback runs.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  if (kVideo) {
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kVideoAccessors, std::size(kVideoAccessors));
  } else {
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kAudioAccessors, std::size(kAudioAccessors));
  }
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
  // Only a getter is given, so writes to an index are not intercepted. The handler sits on the
  // instance template, as indexes belong to each list object and not to the prototype.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
}

v8::Local<v8::FunctionTemplate> AudioListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  // The record's address is the key under which the template is looked up for this isolate and
  // world; the installer is there for the case that none exists yet.
  return FindOrCreateInterfaceTemplate(isolate, world, &MediaTrackList::kAudioListRecord,
                                       &InstallList<false>);
}

v8::Local<v8::FunctionTemplate> VideoListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MediaTrackList::kVideoListRecord,
                                       &InstallList<true>);
}

// A list keeps the wrappers of its tracks as long as its own.
void TraceListWrappers(void* visitor, const WrappableObject* object) {
  const auto* list = static_cast<const MediaTrackList*>(object);
  // Without these edges a track's wrapper could be collected while its list's wrapper lives, and
  // properties that a script had put on it would be lost.
  for (uint32_t i = 0; i < list->length(); ++i) {
    static_cast<WrapperEdgeVisitor*>(visitor)->TraceWrappers(list->Item(i));
  }
}

}  // namespace

// Defined here rather than beside the class's other methods because it points to the template and
// tracing functions of this file. HolderList depends on the audio and video records being distinct
// objects.
const WrapperTypeRecord MediaTrackList::kAudioListRecord = {
    kEngineOwnedWrapperTag, &AudioListTemplate,       nullptr, &TraceListWrappers, nullptr,
    "AudioTrackList",       kWrapperClassIdOther << 1};

const WrapperTypeRecord MediaTrackList::kVideoListRecord = {
    kEngineOwnedWrapperTag, &VideoListTemplate,       nullptr, &TraceListWrappers, nullptr,
    "VideoTrackList",       kWrapperClassIdOther << 1};

}  // namespace engine
