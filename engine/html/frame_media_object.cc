/*
 * Answers script's questions about the media type and media queries of a window, and installs the
 * two members that script sees under the name StyleMedia. The callbacks at the top unwrap the
 * native object and pass on to MediaType and MatchesMediaText. Both look up the window's document
 * afresh and build media values from it for a single answer, so nothing is cached and a resized
 * frame is seen at the next call.
 */
#include "engine/html/frame_media_object.h"

#include <memory>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/css/media/cached_media_values.h"
#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The window's document while a frame shows it, else null.
Document* ShownDocument(const WindowObject* window) {
  // Script can keep the object after its window has lost the frame, so the frame is checked at
  // each question.
  if (window == nullptr || window->frame() == nullptr) return nullptr;
  return window->document();
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

FrameMediaObject* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast is unchecked; it relies on the signature given at installation, which makes V8 reject
  // receivers of other types.
  return static_cast<FrameMediaObject*>(NativeOfWrapper(info.Holder()));
}

void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder(info)->MediaType());
}

// matchMedium(mediaquery)
void MatchMediumMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "StyleMedia", "matchMedium");
  RefString text;
  // A missing or undefined argument leaves the text null instead of turning it into the word
  // undefined.
  if (info.Length() >= 1 && !info[0]->IsUndefined()) {
    text = ConvertToRefString(isolate, info[0], errors);
    if (errors.HadError()) return;
  }
  info.GetReturnValue().Set(Holder(info)->MatchesMediaText(text));
}

const MemberEntry kAccessors[] = {
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kMethods[] = {
    {"matchMedium", &MatchMediumMethod, 0, kMethod},
};

void InstallFrameMediaObject(v8::Isolate* isolate, const ScriptWorld& world,
                             v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "StyleMedia", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> FrameMediaObjectTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FrameMediaObject::kWrapperTypeRecord,
                                       &InstallFrameMediaObject);
}

}  // namespace

const WrapperTypeRecord FrameMediaObject::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &FrameMediaObjectTemplate, nullptr, nullptr, nullptr, "StyleMedia",
    kWrapperClassIdOther << 1};

void FrameMediaObject::Trace(GcTracer* tracer) const { tracer->TraceMember(window_); }

RefString FrameMediaObject::MediaType() const {
  Document* document = ShownDocument(window_);
  RefString type;
  if (document != nullptr) type = CreateMediaValues(document)->MediaType();
  // Script gets a string in either case, never a null one.
  if (type.IsNull()) MakeRefString(&type, "");
  return type;
}

bool FrameMediaObject::MatchesMediaText(const RefString& text) const {
  Document* document = ShownDocument(window_);
  if (document == nullptr) return false;
  ParsedMediaQueryList* list = ParsedMediaQueryList::ParseText(text);
  if (list == nullptr) return false;
  // The evaluator takes a bare pointer to these values, so they are declared first and destroyed
  // after it.
  std::unique_ptr<MediaEnvironment> values = CreateMediaValues(document);
  MediaEvaluator evaluator(RefString(), values.get());
  // Unlike a sheet's media list, an empty list matches nothing here.
  bool matches = list->size() != 0 && list->Evaluate(evaluator);
  // ParseText hands over a reference, given back once the result has been computed.
  ParsedMediaQueryList::Release(list);
  return matches;
}

}  // namespace engine
