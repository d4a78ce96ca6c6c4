// The script interfaces of the picture and source elements: HTMLPictureElement (nothing of its
// own) and HTMLSourceElement (the reflected src, type, srcset, sizes and media). Main thread
// only.

#include <v8.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/picture_element.h"
#include "engine/html/elements/source_element.h"

namespace engine {
namespace {

using element_bindings::TraceNodeWrappersOf;

// The accessors sit on the prototype, and are offered in the main world as well as in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// The names are arrays with static storage because they serve as template arguments, which a
// string literal cannot do.
constexpr char kSourceInterface[] = "HTMLSourceElement";
constexpr char kSrc[] = "src";
constexpr char kType[] = "type";
constexpr char kSrcset[] = "srcset";
constexpr char kSizes[] = "sizes";
constexpr char kMedia[] = "media";
using Reflected = element_bindings::ReflectedAttributes<SourceElement, kSourceInterface>;

// Each row gives the name script sees, the getter, the setter, two unused slots and the flags. The
// name is written twice, as a literal and as a template argument, and the two must agree or a
// property would reflect another attribute.
const MemberEntry kSourceAccessors[] = {
    {"src", &Reflected::Get<kSrc>, &Reflected::Set<kSrc>, nullptr, nullptr, kReader},
    {"type", &Reflected::Get<kType>, &Reflected::Set<kType>, nullptr, nullptr, kReader},
    {"srcset", &Reflected::Get<kSrcset>, &Reflected::Set<kSrcset>, nullptr, nullptr, kReader},
    {"sizes", &Reflected::Get<kSizes>, &Reflected::Set<kSizes>, nullptr, nullptr, kReader},
    {"media", &Reflected::Get<kMedia>, &Reflected::Set<kMedia>, nullptr, nullptr, kReader},
};

void InstallSource(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  // The parent template is fetched for the same isolate and world, so the interface inherits from
  // the HtmlElement template of its own world.
  SetUpInterfaceTemplate(isolate, t, kSourceInterface,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // A signature made from this template lets V8 reject a call whose receiver was not created from
  // it or from a template that inherits from it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kSourceAccessors, std::size(kSourceAccessors));
}

// The record's address and the installer go in together; a further interface needs its own pair of
// both.
v8::Local<v8::FunctionTemplate> SourceTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &SourceElement::kWrapperTypeRecord,
                                       &InstallSource);
}

// Sets up only the name and the parent, as there are no accessors to define.
void InstallPicture(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLPictureElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
}

v8::Local<v8::FunctionTemplate> PictureTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &PictureElement::kWrapperTypeRecord,
                                       &InstallPicture);
}

}  // namespace

// The fields are positional, so their order must match WrapperTypeRecord. The template function
// leads to InstallSource, and the last field links to the parent's record.
const WrapperTypeRecord SourceElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &SourceTemplate,
                                                             nullptr,
                                                             &TraceNodeWrappersOf,
                                                             nullptr,
                                                             kSourceInterface,
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};

// Laid out like the source element's record, with its own template function and interface name.
const WrapperTypeRecord PictureElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                              &PictureTemplate,
                                                              nullptr,
                                                              &TraceNodeWrappersOf,
                                                              nullptr,
                                                              "HTMLPictureElement",
                                                              kWrapperClassIdNode << 1,
                                                              &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
