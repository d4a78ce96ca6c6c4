// The script interface of the track element: HTMLTrackElement with its reflected kind (the
// track's kind keyword: subtitles when missing, metadata for an unknown value), src (resolved),
// srclang, label and default, its readyState with the NONE, LOADING, LOADED and ERROR constants,
// and its track. Main thread only.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/media/cues/track_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::ReturnWrapper;
using element_bindings::TraceNodeWrappersOf;

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// These are named arrays because they serve as template arguments of Reflected, and a string
// literal cannot be one.
constexpr char kInterface[] = "HTMLTrackElement";
constexpr char kKind[] = "kind";
constexpr char kSrc[] = "src";
constexpr char kSrclang[] = "srclang";
constexpr char kLabel[] = "label";

using Reflected = element_bindings::ReflectedAttributes<TrackElement, kInterface>;

// Reads the track, not the attribute: with kind="foo" the script gets "metadata" while the
// attribute keeps "foo". Asking makes the track if there is none yet.
void KindGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TrackElement* element = HolderOf<TrackElement>(info)) {
    ReturnString(info, element->EnsureTrack()->kind().string());
  }
}

// src reflects as a URL: resolved against the document when it can be.
void SrcGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TrackElement* element = HolderOf<TrackElement>(info);
  if (element == nullptr) return;
  const RefString value = element->GetAttributeByQualifiedName(Reflected::Name<kSrc>());
  Document* document = element->document();
  // A missing attribute, or an element without a document to resolve against, gives the stored
  // value unchanged.
  if (value.IsNull() || document == nullptr) {
    ReturnString(info, value);
    return;
  }
  const runtime_base::ParsedUrl url = document->ResolveUrl(value);
  // Text that cannot be resolved is returned as it was written, so the script can still see what
  // was set.
  if (!url.is_valid()) {
    ReturnString(info, value);
    return;
  }
  RefString text;
  MakeRefStringFromUtf8(&text, url.text().data(), url.text().size());
  ReturnString(info, text);
}

void DefaultGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TrackElement* element = HolderOf<TrackElement>(info)) {
    info.GetReturnValue().Set(element->IsDefault());
  }
}

// Works through the presence of the attribute, which is what IsDefault tests, so getter and setter
// agree.
void DefaultSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TrackElement* element = HolderOf<TrackElement>(info);
  if (element == nullptr || info.Length() < 1) return;
  static QualifiedName* const name = AttributeName("default");
  // BooleanValue follows script truthiness and cannot throw, so no error state is needed.
  // Assigning the string "false" therefore sets the attribute, while 0, null or "" removes it.
  if (info[0]->BooleanValue(info.GetIsolate())) {
    RefString empty;
    MakeRefStringFromUtf8(&empty, "", 0);
    element->SetAttribute(name, empty);
  } else {
    (void)element->RemoveAttribute(name);
  }
}

// Unlike the kind and track getters, this makes no track: an element without one answers 0.
void ReadyStateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TrackElement* element = HolderOf<TrackElement>(info)) {
    info.GetReturnValue().Set(element->ReadyState());
  }
}

// EnsureTrack keeps the track it makes, so repeated reads give the same track, and a script can
// reach it before any attribute is set or any load has run.
void TrackGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TrackElement* element = HolderOf<TrackElement>(info)) {
    ReturnWrapper(info, element->EnsureTrack());
  }
}

// An entry with a null second function has no setter, which makes readyState and track read-only.
// The setter of src is the common reflecting one: it stores the text as given, and resolving
// happens only in SrcGetter.
const MemberEntry kAccessors[] = {
    {"kind", &KindGetter, &Reflected::Set<kKind>, nullptr, nullptr, kReader},
    {"src", &SrcGetter, &Reflected::Set<kSrc>, nullptr, nullptr, kReader},
    {"srclang", &Reflected::Get<kSrclang>, &Reflected::Set<kSrclang>, nullptr, nullptr, kReader},
    {"label", &Reflected::Get<kLabel>, &Reflected::Set<kLabel>, nullptr, nullptr, kReader},
    {"default", &DefaultGetter, &DefaultSetter, nullptr, nullptr, kReader},
    {"readyState", &ReadyStateGetter, nullptr, nullptr, nullptr, kReader},
    {"track", &TrackGetter, nullptr, nullptr, nullptr, kReader},
};

// The values come from the constants that ReadyState returns, so a script can compare readyState
// with them directly.
const ConstantEntry kConstants[] = {
    {"NONE", TrackElement::kNone, 0, kConstantInt16},
    {"LOADING", TrackElement::kLoading, 0, kConstantInt16},
    {"LOADED", TrackElement::kLoaded, 0, kConstantInt16},
    {"ERROR", TrackElement::kError, 0, kConstantInt16},
};

// The shared helper sets up the template and its accessors first; the constants are then defined
// with both the interface's template and its prototype's, for use as HTMLTrackElement.LOADED or
// through an element.
void InstallTrackElementInterface(v8::Isolate* isolate, const ScriptWorld& world,
                                  v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kAccessors,
                                              std::size(kAccessors), nullptr, 0);
  DefineConstants(isolate, t, t->PrototypeTemplate(), kConstants, std::size(kConstants));
}

// The installer is passed as a callback, so it need only run when no template is found for this
// isolate and world.
v8::Local<v8::FunctionTemplate> TrackElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TrackElement::kWrapperTypeRecord,
                                       &InstallTrackElementInterface);
}

}  // namespace

// The final entry points to HtmlElement's record, which places this type below it. The address of
// the record identifies the type, and kInterface gives the same name that the reflected attributes
// use.
const WrapperTypeRecord TrackElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                            &TrackElementTemplate,
                                                            nullptr,
                                                            &TraceNodeWrappersOf,
                                                            nullptr,
                                                            kInterface,
                                                            kWrapperClassIdNode << 1,
                                                            &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
