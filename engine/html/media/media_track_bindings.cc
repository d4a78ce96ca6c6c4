// The script interfaces of a media resource's audio and video tracks ("AudioTrack", "VideoTrack":
// id, kind, label, language, and enabled or selected).

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/html/media/media_track.h"
#include "engine/html/media/video_track.h"

namespace engine {
namespace {

// Shared by every row of both tables, so a change here moves all the accessors of both interfaces
// together.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The native object behind the receiver, or null when it is missing or of another type. The record
// is compared by address, so only the exact type passes, and that is what makes the static_cast
// valid. Callers that get null return without setting a value, and script then reads undefined.
template <typename Track>
Track* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* native = NativeOfWrapper(info.Holder());
  if (native == nullptr || native->GetWrapperTypeRecord() != &Track::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<Track*>(native);
}

// The getters both track types share, stamped out once per type. Each copy checks for its own
// record: the audio Id getter given a video track gets null from Holder and returns nothing,
// although both classes derive from MediaTrack.
template <typename Track>
struct CommonMembers {
  static void Id(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (Track* track = Holder<Track>(info)) SetReturnString(info.GetReturnValue(), track->id());
  }
  static void Kind(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (Track* track = Holder<Track>(info)) {
      // The kind is held as an InternedString, so its text is taken with string(); label() and
      // language() already return the plain string.
      SetReturnString(info.GetReturnValue(), track->kind().string());
    }
  }
  static void Label(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (Track* track = Holder<Track>(info)) SetReturnString(info.GetReturnValue(), track->label());
  }
  static void Language(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (Track* track = Holder<Track>(info)) {
      SetReturnString(info.GetReturnValue(), track->language());
    }
  }
};

void EnabledGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (AudioTrack* track = Holder<AudioTrack>(info)) info.GetReturnValue().Set(track->enabled());
}
// The order matters: the receiver and the argument count are checked first, then the value is
// converted, and the track changes only if the conversion reported no error. SetEnabled itself
// ignores a value equal to the current one, so assigning true twice from script notifies the
// element at most once.
void EnabledSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  AudioTrack* track = Holder<AudioTrack>(info);
  if (track == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "AudioTrack", "enabled");
  bool enabled = ConvertToBoolean(info.GetIsolate(), info[0], errors);
  if (!errors.HadError()) track->SetEnabled(enabled);
}
void SelectedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VideoTrack* track = Holder<VideoTrack>(info)) info.GetReturnValue().Set(track->selected());
}
// Follows the same order as the enabled setter, but hands the result to SetSelected, so any effect
// of selecting a track belongs to VideoTrack and not to this callback.
void SelectedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VideoTrack* track = Holder<VideoTrack>(info);
  if (track == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VideoTrack", "selected");
  bool selected = ConvertToBoolean(info.GetIsolate(), info[0], errors);
  if (!errors.HadError()) track->SetSelected(selected);
}

using Audio = CommonMembers<AudioTrack>;
using Video = CommonMembers<VideoTrack>;

// A row gives the name, the getter and then the setter; only "enabled" has a setter. The table is
// passed on with std::size, so a new row needs no count changed elsewhere.
const MemberEntry kAudioAccessors[] = {
    {"id", &Audio::Id, nullptr, nullptr, nullptr, kReader},
    {"kind", &Audio::Kind, nullptr, nullptr, nullptr, kReader},
    {"label", &Audio::Label, nullptr, nullptr, nullptr, kReader},
    {"language", &Audio::Language, nullptr, nullptr, nullptr, kReader},
    {"enabled", &EnabledGetter, &EnabledSetter, nullptr, nullptr, kReader},
};
// Differs from the audio table in its last row and in using the getters made for VideoTrack, which
// would return nothing for an audio track.
const MemberEntry kVideoAccessors[] = {
    {"id", &Video::Id, nullptr, nullptr, nullptr, kReader},
    {"kind", &Video::Kind, nullptr, nullptr, nullptr, kReader},
    {"label", &Video::Label, nullptr, nullptr, nullptr, kReader},
    {"language", &Video::Language, nullptr, nullptr, nullptr, kReader},
    {"selected", &SelectedGetter, &SelectedSetter, nullptr, nullptr, kReader},
};

// Fills the template for one world. The signature is made from the same template that receives the
// accessors, so it stands for objects created from that template. Holder still checks the native
// type inside each callback.
void InstallAudio(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "AudioTrack", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAudioAccessors, std::size(kAudioAccessors));
}
void InstallVideo(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "VideoTrack", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kVideoAccessors, std::size(kVideoAccessors));
}

// Pairs the record with the function that fills its template. It has to be the record Holder
// compares with, and the record in turn points back to this function.
v8::Local<v8::FunctionTemplate> AudioTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &AudioTrack::kWrapperTypeRecord,
                                       &InstallAudio);
}
v8::Local<v8::FunctionTemplate> VideoTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &VideoTrack::kWrapperTypeRecord,
                                       &InstallVideo);
}

}  // namespace

// Defined here because it refers to AudioTemplate, which is local to this file. Its address serves
// as the type's identity: GetWrapperTypeRecord returns it and Holder compares it, so a copy with
// equal contents would not match.
const WrapperTypeRecord AudioTrack::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &AudioTemplate, nullptr, nullptr, nullptr, "AudioTrack",
    kWrapperClassIdOther << 1};

// Must name VideoTemplate: with the audio one, video tracks would get "enabled" in place of
// "selected".
const WrapperTypeRecord VideoTrack::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &VideoTemplate, nullptr, nullptr, nullptr, "VideoTrack",
    kWrapperClassIdOther << 1};

}  // namespace engine
