// The script interfaces of the media elements: HTMLMediaElement (its states, times, ranges,
// load, play, pause, canPlayType, rate, volume and the reflected attributes), HTMLAudioElement
// and HTMLVideoElement below it, and the Audio constructor. Main thread only.

#include <math.h>
#include <v8.h>

#include <stdint.h>
#include <stdlib.h>

#include <iterator>
#include <string>

#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/dom/names/dom_names.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/media/audio_element.h"
#include "engine/html/media/media_controls_token_list.h"
#include "engine/html/media/media_element.h"
#include "engine/html/media/media_error.h"
#include "engine/html/media/time_range_list.h"
#include "engine/html/media/video_element.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

using element_bindings::ReturnString;
using element_bindings::ReturnWrapper;
using element_bindings::TraceNodeWrappersOf;

// Flags shared by the accessor tables below, readers and writers alike. The member sits on the
// prototype and is defined for the main world and the other script worlds, so code in each sees
// the same attributes. kMethod does the same for the method tables.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterface[] = "HTMLMediaElement";

// Turns the receiver of a callback into its MediaElement, or null when it is not one. Callers
// treat null as nothing to do and return without throwing, so a script that calls a getter on a
// foreign object reads undefined. Nearly all callbacks here start with this call, directly or
// through VideoHolder, because the static_cast at the end is valid only after the record test.
MediaElement* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  // An object with fewer than two internal fields is not taken for an engine wrapper. The count is
  // tested first so that NativeOfWrapper is not called on a plain object.
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr) return nullptr;
  const WrapperTypeRecord* record = native->GetWrapperTypeRecord();
  // Records are compared by address and the parent chain is not walked. A further interface below
  // HTMLMediaElement therefore has to be named here as well; otherwise Holder gives null for its
  // elements and the inherited members do nothing on them.
  if (record != &MediaElement::kWrapperTypeRecord && record != &kAudioElementRecord &&
      record != &kVideoElementRecord) {
    return nullptr;
  }
  return static_cast<MediaElement*>(native);
}

QualifiedName* Name(const char* text) { return AttributeName(text); }

// Bridges the std::string values used by the URL and number code to the string type that
// attributes and return values use. The size is passed explicitly, so the text is not cut at an
// embedded zero byte.
RefString Utf8Text(const std::string& text) {
  RefString result;
  MakeRefStringFromUtf8(&result, text.data(), text.size());
  return result;
}

// Reads a double argument (or value) of a setter; NaN and infinities are a type error.
bool ReadFiniteDouble(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member,
                      double* out) {
  // A setter called without a value gives up quietly: false is returned and no error is raised.
  // The callers treat this like a failed conversion and leave the element as it was.
  if (info.Length() < 1) return false;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, member);
  // Conversion can run script, for example a valueOf method on the assigned object, and that
  // script can throw. *out is written only after the error test, so on failure the caller's
  // variable keeps its initial value.
  const double value = ConvertToRestrictedDouble(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return false;
  *out = value;
  return true;
}

// The src attribute reflects as a URL: resolved against the document when it can be.
void SrcGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The attribute is read afresh on each call, so the result follows later changes to the
  // attribute or to whatever the document resolves against.
  MediaElement* element = Holder(info);
  if (element == nullptr) return;
  const RefString value = element->GetAttributeByQualifiedName(Name("src"));
  Document* document = element->document();
  // With no attribute there is nothing to resolve, and without a document there is nothing to
  // resolve against, so the raw value goes back as it is.
  if (value.IsNull() || document == nullptr) {
    ReturnString(info, value);
    return;
  }
  const runtime_base::ParsedUrl url = document->ResolveUrl(value);
  // Text that does not resolve to a valid URL is returned exactly as written in the attribute.
  // Script can thus still read back what it assigned, instead of getting an error or a blank.
  ReturnString(info, url.is_valid() ? Utf8Text(url.text()) : value);
}

// Shared body of the setters that store text in an attribute: src, preload, controlslist and
// poster. The name serves twice, as the attribute to write and as the member named in a conversion
// error. If the conversion fails, as it does for a Symbol or a toString that throws, the attribute
// keeps its old value.
void StringAttributeSetter(const v8::FunctionCallbackInfo<v8::Value>& info, const char* name) {
  MediaElement* element = Holder(info);
  if (element == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, name);
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  element->SetAttribute(Name(name), value);
}

// Writes just the attribute; no loading is started from here. Any reaction to the new source
// belongs to the element's own handling of SetAttribute.
void SrcSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StringAttributeSetter(info, "src");
}

// Reads the address held by the element, not the src attribute. The two can differ, and no
// resolving against the document happens here.
void CurrentSrcGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) {
    ReturnString(info, Utf8Text(element->current_source_address()));
  }
}

// preload reads as its keyword ("none", "metadata" or "auto"; "auto" for any other value).
void PreloadGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  if (element == nullptr) return;
  const RefString value = element->GetAttributeByQualifiedName(Name("preload"));
  // "auto" is the starting answer, and the two tests below can replace it. They ignore ASCII case,
  // so preload="MetaData" reads as "metadata", while a missing attribute or an unknown word such
  // as "soon" stays "auto". The null test comes before each comparison so that a missing attribute
  // is never compared.
  const char* keyword = "auto";
  if (!value.IsNull() && EqualsIgnoringAsciiCase(value, "none")) keyword = "none";
  if (!value.IsNull() && EqualsIgnoringAsciiCase(value, "metadata")) keyword = "metadata";
  ReturnString(info, InternedString(keyword).string());
}

// The text is stored unchecked, so an unknown keyword stays in the attribute as written. It is
// PreloadGetter that maps it to "auto" when the property is read.
void PreloadSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StringAttributeSetter(info, "preload");
}

// Getter of a boolean attribute, where presence alone counts: loop="false" still reads as true.
// The attribute name is a template argument because a callback receives nothing but info, so each
// attribute needs a function of its own to put in the table.
template <const char* kAttribute>
void BooleanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) {
    info.GetReturnValue().Set(element->HasAttribute(Name(kAttribute)));
  }
}

// Uses JavaScript truthiness, which runs no script and cannot throw, so no BindingErrorState is
// needed here. Assigning the string "false" therefore turns the attribute on, while 0, null and ""
// turn it off.
template <const char* kAttribute>
void BooleanSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  if (element == nullptr || info.Length() < 1) return;
  element->SetBooleanAttribute(Name(kAttribute), info[0]->BooleanValue(info.GetIsolate()));
}

// These are named arrays because a string literal cannot be a template argument; BooleanGetter and
// BooleanSetter need an object with a fixed address.
constexpr char kAutoplay[] = "autoplay";
constexpr char kLoop[] = "loop";
constexpr char kControls[] = "controls";
// The defaultMuted property reflects the attribute called "muted". The muted property is separate:
// MutedGetter and MutedSetter go to the element's current state and do not touch the attribute
// here.
constexpr char kDefaultMuted[] = "muted";

// Scripts compare this value with the NETWORK_ constants that kConstants places on the interface,
// as they compare readyState with the HAVE_ constants.
void NetworkStateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) info.GetReturnValue().Set(element->network_state());
}

void ReadyStateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) info.GetReturnValue().Set(element->ready_state());
}

void SeekingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) info.GetReturnValue().Set(element->seeking());
}

void PausedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) info.GetReturnValue().Set(element->paused());
}

void EndedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) {
    info.GetReturnValue().Set(element->EndedPlaybackForwards());
  }
}

void DurationGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) info.GetReturnValue().Set(element->duration());
}

void CurrentTimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) {
    info.GetReturnValue().Set(element->CurrentTimeForScript());
  }
}

void CurrentTimeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  double time = 0;
  // The receiver is tested before the value is read, so on a wrong receiver the conversion, and
  // any script it would run, does not take place. Assigning NaN or Infinity raises a type error
  // and no seek is requested.
  if (element == nullptr || !ReadFiniteDouble(info, "currentTime", &time)) return;
  element->SetCurrentTimeFromScript(time);
}

void PlaybackRateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) info.GetReturnValue().Set(element->playback_rate());
}

// Finite values are passed on without a range test, zero and negative rates included. Any limit on
// the rate is up to SetPlaybackRate.
void PlaybackRateSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  double rate = 0;
  if (element == nullptr || !ReadFiniteDouble(info, "playbackRate", &rate)) return;
  element->SetPlaybackRate(rate);
}

void DefaultPlaybackRateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) {
    info.GetReturnValue().Set(element->default_playback_rate());
  }
}

void DefaultPlaybackRateSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  double rate = 0;
  if (element == nullptr || !ReadFiniteDouble(info, "defaultPlaybackRate", &rate)) return;
  element->SetDefaultPlaybackRate(rate);
}

void VolumeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) info.GetReturnValue().Set(element->volume());
}

void VolumeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  if (element == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "volume");
  // Unlike the time and rate setters, this one converts without refusing NaN or infinities, since
  // the element makes that test itself. The same errors object is handed on to SetVolume, so a
  // refusal by the element is reported with the interface and member names given above.
  const double value = ConvertToNumberSlow(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  // The element refuses NaN and the infinities before its range test.
  element->SetVolume(value, &errors);
}

void MutedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) info.GetReturnValue().Set(element->muted());
}

// Changes the element's current muting through SetMuted. To change the attribute behind it,
// scripts use defaultMuted.
void MutedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  if (element == nullptr || info.Length() < 1) return;
  element->SetMuted(info[0]->BooleanValue(info.GetIsolate()));
}

void ErrorGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) ReturnWrapper(info, element->error());
}

void BufferedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) ReturnWrapper(info, element->Buffered());
}

void ControlsListGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) ReturnWrapper(info, element->ControlsList());
}

// Assigning to controlsList assigns the controlslist attribute (the list follows it).
void ControlsListSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StringAttributeSetter(info, "controlslist");
}

void SeekableGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) ReturnWrapper(info, element->Seekable());
}

void PlayedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) ReturnWrapper(info, element->Played());
}

void LoadMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) element->Load();
}

void PauseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MediaElement* element = Holder(info)) element->PauseFromScript();
}

// play(): a promise settled when playback starts, pauses or fails.
void PlayMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  if (element == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  // Without a script state no promise can be made, so the call ends before playback is requested
  // and script gets undefined.
  if (state == nullptr) return;
  // The pending promise is garbage collected and must not be deleted here. One reference goes to
  // the element, which settles it later, possibly long after this callback has returned.
  auto* promise = MakeGarbageCollected<PendingPromise>(state);
  // The handle is taken before playback is requested, so the value returned to script does not
  // depend on what PlayWithPromise does with the pending promise, such as settling it at once.
  PromiseHandle handle = promise->Promise();
  element->PlayWithPromise(promise);
  info.GetReturnValue().Set(handle.V8Promise(isolate));
}

// canPlayType(type): "" (cannot), "maybe" or "probably".
void CanPlayTypeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The element is used just to check the receiver. The answer comes from a static function and
  // depends on the type text, not on the state of this element.
  if (Holder(info) == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterface, "canPlayType");
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, info.Length()).c_str());
    return;
  }
  RefString type = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  const int32_t support =
      MediaElement::SupportsSourceType(type.IsNull() ? std::string() : RefStringToUtf8(type));
  // Support level 2 gives "probably" and 1 gives "maybe"; anything else, 0 or a negative value
  // included, gives the empty string. So a level added later in SupportsSourceType would read as
  // "cannot play" until it is mapped here.
  const char* answer = support == 2 ? "probably" : support == 1 ? "maybe" : "";
  ReturnString(info, InternedString(answer).string());
}

// The track lists: null while the track layer is not installed.
void TrackListGetter(const v8::FunctionCallbackInfo<v8::Value>& info, bool video) {
  MediaElement* element = Holder(info);
  if (element == nullptr) return;
  WrappableObject* list = video ? element->video_tracks() : element->audio_tracks();
  if (list == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(list, info.Holder(), info.GetIsolate());
  // An empty handle means that no wrapper was made. The return value is then left alone and script
  // sees undefined.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The text tracks: null while the track layer is not installed.
void TextTracksGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  if (element == nullptr) return;
  // The text track code is reached through a table of functions instead of direct calls, so it may
  // be absent. Both the table and the list have to exist before list_object is called, which turns
  // the list into the object that gets wrapped.
  const TextTrackListHooks* hooks = GetTextTrackListHooks();
  TextTrackList* list = element->TextTracks();
  if (hooks == nullptr || list == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(hooks->list_object(list), info.Holder(),
                                            info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// addTextTrack(kind, label = "", language = "").
void AddTextTrackMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  if (element == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterface, "addTextTrack");
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, info.Length()).c_str());
    return;
  }
  const RefString kind = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // Both optional texts start as the empty string, index 0 for the label and index 1 for the
  // language. An argument that is left out or undefined keeps this default.
  RefString texts[2] = {InternedString("").string(), InternedString("").string()};
  for (int i = 0; i < 2; ++i) {
    // A skipped argument does not end the loop, because a later one may still be given. For
    // addTextTrack("captions", undefined, "en") there are three arguments: i = 0 looks at info[1],
    // finds undefined and keeps the label "", then i = 1 looks at info[2] and sets the language to
    // "en". A null argument is not skipped but converted like any other value.
    if (info.Length() <= i + 1 || info[i + 1]->IsUndefined()) continue;
    texts[i] = ConvertToRefString(isolate, info[i + 1], errors);
    if (errors.HadError()) return;
  }
  // The hooks are looked up after all arguments have been converted, so an error thrown by a
  // conversion is the one script sees, even when text tracks are not available.
  const TextTrackListHooks* hooks = GetTextTrackListHooks();
  if (hooks == nullptr) {
    errors.ThrowDomException(kMediaNotSupportedError, "Text tracks are not available.");
    return;
  }
  WrappableObject* track = hooks->add_text_track(element, kind, texts[0], texts[1], &errors);
  // The hook can fail by raising an error through the errors object or by returning null. In both
  // cases nothing is wrapped or returned.
  if (track == nullptr || errors.HadError()) return;
  v8::Local<v8::Value> wrapper = WrapNative(track, info.Holder(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void AudioTracksGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TrackListGetter(info, false);
}

void VideoTracksGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TrackListGetter(info, true);
}

// One row for each attribute of HTMLMediaElement: its script name, getter, setter and flags. A
// null setter makes the attribute read-only; the flags are kReader even for rows that have a
// setter. For a member that can be assigned, the setter function must go here too, or assignment
// from script will not reach it.
const MemberEntry kAccessors[] = {
    {"audioTracks", &AudioTracksGetter, nullptr, nullptr, nullptr, kReader},
    {"videoTracks", &VideoTracksGetter, nullptr, nullptr, nullptr, kReader},
    {"textTracks", &TextTracksGetter, nullptr, nullptr, nullptr, kReader},
    {"src", &SrcGetter, &SrcSetter, nullptr, nullptr, kReader},
    {"currentSrc", &CurrentSrcGetter, nullptr, nullptr, nullptr, kReader},
    {"preload", &PreloadGetter, &PreloadSetter, nullptr, nullptr, kReader},
    {"networkState", &NetworkStateGetter, nullptr, nullptr, nullptr, kReader},
    {"readyState", &ReadyStateGetter, nullptr, nullptr, nullptr, kReader},
    {"seeking", &SeekingGetter, nullptr, nullptr, nullptr, kReader},
    {"paused", &PausedGetter, nullptr, nullptr, nullptr, kReader},
    {"ended", &EndedGetter, nullptr, nullptr, nullptr, kReader},
    {"duration", &DurationGetter, nullptr, nullptr, nullptr, kReader},
    {"currentTime", &CurrentTimeGetter, &CurrentTimeSetter, nullptr, nullptr, kReader},
    {"playbackRate", &PlaybackRateGetter, &PlaybackRateSetter, nullptr, nullptr, kReader},
    {"defaultPlaybackRate", &DefaultPlaybackRateGetter, &DefaultPlaybackRateSetter, nullptr,
     nullptr, kReader},
    {"volume", &VolumeGetter, &VolumeSetter, nullptr, nullptr, kReader},
    {"muted", &MutedGetter, &MutedSetter, nullptr, nullptr, kReader},
    {"defaultMuted", &BooleanGetter<kDefaultMuted>, &BooleanSetter<kDefaultMuted>, nullptr,
     nullptr, kReader},
    {"autoplay", &BooleanGetter<kAutoplay>, &BooleanSetter<kAutoplay>, nullptr, nullptr, kReader},
    {"loop", &BooleanGetter<kLoop>, &BooleanSetter<kLoop>, nullptr, nullptr, kReader},
    {"controls", &BooleanGetter<kControls>, &BooleanSetter<kControls>, nullptr, nullptr, kReader},
    {"controlsList", &ControlsListGetter, &ControlsListSetter, nullptr, nullptr, kReader},
    {"error", &ErrorGetter, nullptr, nullptr, nullptr, kReader},
    {"buffered", &BufferedGetter, nullptr, nullptr, nullptr, kReader},
    {"seekable", &SeekableGetter, nullptr, nullptr, nullptr, kReader},
    {"played", &PlayedGetter, nullptr, nullptr, nullptr, kReader},
};
// The number is 1 for the two methods that throw a type error when called without an argument, and
// 0 for the rest. The callbacks do that check themselves, so the number here and the test in the
// callback have to be kept in step.
const MethodEntry kMethods[] = {
    {"load", &LoadMethod, 0, kMethod},
    {"play", &PlayMethod, 0, kMethod},
    {"pause", &PauseMethod, 0, kMethod},
    {"canPlayType", &CanPlayTypeMethod, 1, kMethod},
    {"addTextTrack", &AddTextTrackMethod, 1, kMethod},
};
// Values come from the same enumerators the engine uses, so script constants cannot drift from
// them.
const ConstantEntry kConstants[] = {
    {"NETWORK_EMPTY", kNetworkEmpty, 0, kConstantInt16},
    {"NETWORK_IDLE", kNetworkIdle, 0, kConstantInt16},
    {"NETWORK_LOADING", kNetworkLoading, 0, kConstantInt16},
    {"NETWORK_NO_SOURCE", kNetworkNoSource, 0, kConstantInt16},
    {"HAVE_NOTHING", kHaveNothing, 0, kConstantInt16},
    {"HAVE_METADATA", kHaveMetadata, 0, kConstantInt16},
    {"HAVE_CURRENT_DATA", kHaveCurrentData, 0, kConstantInt16},
    {"HAVE_FUTURE_DATA", kHaveFutureData, 0, kConstantInt16},
    {"HAVE_ENOUGH_DATA", kHaveEnoughData, 0, kConstantInt16},
};

void InstallMediaElement(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kAccessors,
                                              std::size(kAccessors), kMethods, std::size(kMethods));
  // Both the function template and its prototype template are passed, so scripts can read a
  // constant from the interface itself, as HTMLMediaElement.HAVE_METADATA, and also from an
  // element.
  DefineConstants(isolate, t, t->PrototypeTemplate(), kConstants, std::size(kConstants));
}

// Templates are looked up by isolate, world and record, and InstallMediaElement fills in a new
// one. The audio and video installers call this to get their parent, so the order in which the
// interfaces are first asked for does not matter.
v8::Local<v8::FunctionTemplate> MediaElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MediaElement::kWrapperTypeRecord,
                                       &InstallMediaElement);
}

// An interface below HTMLMediaElement with no members of its own.
template <const char* kName>
void InstallMediaSubInterface(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::FunctionTemplate> t) {
  // Asking for the parent template here links the new interface below HTMLMediaElement. The
  // inherited accessors then reach Holder with the audio element's record, which is why Holder
  // accepts it.
  SetUpInterfaceTemplate(isolate, t, kName, MediaElementTemplate(isolate, world), 2);
}

constexpr char kAudioInterface[] = "HTMLAudioElement";
constexpr char kVideoInterface[] = "HTMLVideoElement";

v8::Local<v8::FunctionTemplate> AudioElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &kAudioElementRecord,
                                       &InstallMediaSubInterface<kAudioInterface>);
}

// Receiver check for the members that only video has. Holder has to succeed first, so
// ToVideoElement never gets null; callers test the result for null before using it.
VideoElement* VideoHolder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MediaElement* element = Holder(info);
  return element != nullptr ? ToVideoElement(element) : nullptr;
}

void VideoWidthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VideoElement* video = VideoHolder(info)) info.GetReturnValue().Set(video->VideoWidth());
}

void VideoHeightGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VideoElement* video = VideoHolder(info)) info.GetReturnValue().Set(video->VideoHeight());
}

// poster reflects as a URL: resolved against the document when it can be.
void PosterGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VideoElement* video = VideoHolder(info);
  if (video == nullptr) return;
  const RefString value = video->GetAttributeByQualifiedName(Name("poster"));
  Document* document = video->document();
  if (value.IsNull() || document == nullptr) {
    ReturnString(info, value);
    return;
  }
  // Follows the same rule as src: a valid result is returned as the full address, and text that
  // cannot be resolved comes back as written.
  const runtime_base::ParsedUrl url = document->ResolveUrl(value);
  ReturnString(info, url.is_valid() ? Utf8Text(url.text()) : value);
}

void PosterSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // StringAttributeSetter accepts any media element, so the video test has to come first; it keeps
  // this setter from putting a poster attribute on an audio element.
  if (VideoHolder(info) != nullptr) StringAttributeSetter(info, "poster");
}

// Shared reader of width and height, which parses the attribute text as a decimal number. Leading
// digits are enough: "640px" reads as 640. Text without a number, such as "auto", a missing
// attribute, and negative values such as "-5" read as 0.
void WidthOrHeightGetter(const v8::FunctionCallbackInfo<v8::Value>& info, const char* name) {
  VideoElement* video = VideoHolder(info);
  if (video == nullptr) return;
  const RefString value = video->GetAttributeByQualifiedName(Name(name));
  uint32_t number = 0;
  if (!value.IsNull()) {
    // The copy must stay alive in a local, because end points into its buffer and is compared with
    // it below.
    const std::string text = RefStringToUtf8(value);
    char* end = nullptr;
    const long long parsed = strtoll(text.c_str(), &end, 10);
    // end equal to the start means that no digits were found. The upper limit is 2147483647, so
    // "3000000000" reads as 0. Text too long for a long long is clamped by strtoll to its largest
    // value, which also fails this limit and gives 0.
    if (end != text.c_str() && parsed >= 0 && parsed <= INT32_MAX) {
      number = static_cast<uint32_t>(parsed);
    }
  }
  info.GetReturnValue().Set(number);
}

void WidthOrHeightSetter(const v8::FunctionCallbackInfo<v8::Value>& info, const char* name) {
  VideoElement* video = VideoHolder(info);
  if (video == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kVideoInterface, name);
  // Wrapping takes the number modulo 2 to the power 32 instead of refusing it. Assigning -1
  // becomes 4294967295, which lies past the signed range, so "0" is stored; 4294967301 becomes 5
  // and is stored as "5".
  const uint32_t value = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  // Values past the signed range reflect as 0.
  const uint32_t stored = value > INT32_MAX ? 0 : value;
  // The attribute gets the plain decimal text, without a unit, in the form that
  // WidthOrHeightGetter parses. Since the value was limited above, what is written here reads back
  // as the same number.
  const std::string text = std::to_string(stored);
  video->SetAttribute(Name(name), Utf8Text(text));
}

// The next four functions just supply the attribute name, since the table's callbacks have no
// parameter for it.
void WidthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WidthOrHeightGetter(info, "width");
}
void WidthSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WidthOrHeightSetter(info, "width");
}
void HeightGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WidthOrHeightGetter(info, "height");
}
void HeightSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WidthOrHeightSetter(info, "height");
}

void WebkitEnterFullscreen(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VideoElement* video = VideoHolder(info)) video->EnterFullscreen();
}

void WebkitExitFullscreen(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VideoElement* video = VideoHolder(info)) video->ExitFullscreen();
}

void WebkitSupportsFullscreenGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VideoElement* video = VideoHolder(info)) {
    info.GetReturnValue().Set(video->SupportsFullscreen());
  }
}

// Members that exist on video elements alone; the shared ones are inherited from the
// HTMLMediaElement prototype and must not be repeated here. As in kAccessors, a null setter makes
// a row read-only.
const MemberEntry kVideoAccessors[] = {
    {"width", &WidthGetter, &WidthSetter, nullptr, nullptr, kReader},
    {"height", &HeightGetter, &HeightSetter, nullptr, nullptr, kReader},
    {"videoWidth", &VideoWidthGetter, nullptr, nullptr, nullptr, kReader},
    {"videoHeight", &VideoHeightGetter, nullptr, nullptr, nullptr, kReader},
    {"poster", &PosterGetter, &PosterSetter, nullptr, nullptr, kReader},
    {"webkitSupportsFullscreen", &WebkitSupportsFullscreenGetter, nullptr, nullptr, nullptr,
     kReader},
};

const MethodEntry kVideoMethods[] = {
    {"webkitEnterFullscreen", &WebkitEnterFullscreen, 0, kMethod},
    {"webkitExitFullscreen", &WebkitExitFullscreen, 0, kMethod},
};

void InstallVideoElement(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  // The parent link and the name are set up before members are added. Unlike audio, video has
  // members of its own, so it cannot use InstallMediaSubInterface.
  SetUpInterfaceTemplate(isolate, t, kVideoInterface, MediaElementTemplate(isolate, world), 2);
  // The signature ties the members to objects made from this template: V8 checks the receiver
  // against it before calling back. It has to be created from t itself, not from the parent, or an
  // audio element would pass that check.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kVideoAccessors, std::size(kVideoAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kVideoMethods, std::size(kVideoMethods));
}

v8::Local<v8::FunctionTemplate> VideoElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &kVideoElementRecord,
                                       &InstallVideoElement);
}

// new Audio(src): an audio element of the window's document with preload "auto" and, when a
// source text was given, that src (which starts its load).
void ConstructAudio(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "Audio", nullptr);
  // Calling Audio() without new is refused before anything else is looked at, so no element is
  // created.
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The document comes from the window of the current context. The cast is made only after
  // IsWindowObject has confirmed the type, and a global of another kind leads to the type error
  // below.
  WrappableObject* global = WindowObjectOfContext(context);
  WindowObject* window = IsWindowObject(global) ? static_cast<WindowObject*>(global) : nullptr;
  Document* document = window != nullptr ? window->document() : nullptr;
  if (document == nullptr) {
    errors.ThrowTypeError("The Audio constructor needs a window with a document.");
    return;
  }
  // Stays null when the argument is left out or undefined, and that null is what later tells "no
  // source" from a given one. Conversion happens before the element is created, so a throwing
  // toString leaves no element behind.
  RefString source;
  if (info.Length() >= 1 && !info[0]->IsUndefined()) {
    source = ConvertToRefString(isolate, info[0], errors);
    if (errors.HadError()) return;
  }
  AudioElement* audio = AudioElement::Create(*document);
  // preload is set before src because setting src starts the load, and the load should find
  // preload already in place. With new Audio() the src step is skipped and the element has preload
  // alone.
  audio->SetAttribute(Name("preload"), InternedString("auto").string());
  if (!source.IsNull()) audio->SetAttribute(Name("src"), source);
  v8::Local<v8::Value> wrapper = WrapNative(audio, context->Global(), isolate);
  // Returning an object from a construct call makes it the result of new, in place of the object
  // V8 prepared. Script thus receives the wrapper of a real audio element.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Sets up a bare constructor function, with no members or parent. Its length is 0 because the
// source argument is optional.
void InstallAudioConstructor(v8::Isolate* isolate, const ScriptWorld&,
                             v8::Local<v8::FunctionTemplate> t) {
  t->SetClassName(v8::String::NewFromUtf8Literal(isolate, "Audio"));
  t->SetLength(0);
  t->SetCallHandler(&ConstructAudio);
}

v8::Local<v8::FunctionTemplate> AudioConstructorTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &kAudioConstructorRecord,
                                       &InstallAudioConstructor);
}

// Audio.prototype is HTMLAudioElement.prototype.
void InstallAudioConstructorObject(v8::Local<v8::Context> context, const ScriptWorld&,
                                   v8::Local<v8::Object>, v8::Local<v8::Function> function,
                                   v8::Local<v8::FunctionTemplate>) {
  // Objects made by new Audio() are wrappers of audio elements, so their prototype chain holds
  // HTMLAudioElement.prototype. Sharing that object is what makes "new Audio() instanceof Audio"
  // true.
  element_bindings::ShareInterfacePrototype(context, function, &kAudioElementRecord);
}

}  // namespace

// The address of this record is the identity of the type: Holder compares against it and template
// lookup uses it as a key, so there must be one instance and it must not be copied. The class id
// is shifted up by one bit, which leaves the lowest bit free for a flag. The last field names the
// parent record.
const WrapperTypeRecord MediaElement::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &MediaElementTemplate,
    nullptr,
    &TraceNodeWrappersOf,
    nullptr,
    "HTMLMediaElement",
    (kWrapperClassIdNode << 1) | kWrapperMayHavePendingActivity,
    &HtmlElement::kWrapperTypeRecord};

// Differs from the media element record in its template function, name and parent. The parent
// given here has to agree with the parent template that InstallMediaSubInterface asks for.
const WrapperTypeRecord kAudioElementRecord = {
    kEngineOwnedWrapperTag,
    &AudioElementTemplate,
    nullptr,
    &TraceNodeWrappersOf,
    nullptr,
    "HTMLAudioElement",
    (kWrapperClassIdNode << 1) | kWrapperMayHavePendingActivity,
    &MediaElement::kWrapperTypeRecord};

// Same layout as the audio record, with the video template. InstallVideoElement links to the same
// parent on the template side.
const WrapperTypeRecord kVideoElementRecord = {
    kEngineOwnedWrapperTag,
    &VideoElementTemplate,
    nullptr,
    &TraceNodeWrappersOf,
    nullptr,
    "HTMLVideoElement",
    (kWrapperClassIdNode << 1) | kWrapperMayHavePendingActivity,
    &MediaElement::kWrapperTypeRecord};

// Belongs to the Audio constructor function and not to an element: it has no parent and no
// function for tracing nodes. Its extra last field is the step that runs on the finished function
// in a context, where the prototype is shared; that needs real objects and cannot be done on the
// template.
const WrapperTypeRecord kAudioConstructorRecord = {kEngineOwnedWrapperTag,
                                                   &AudioConstructorTemplate,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   "Audio",
                                                   kWrapperClassIdOther << 1,
                                                   nullptr,
                                                   &InstallAudioConstructorObject};

}  // namespace engine
