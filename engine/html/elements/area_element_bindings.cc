// The script interface of the image map's area element, HTMLAreaElement: href (read as the
// resolved URL) and toString giving it, the reflected alt, coords, shape, target, download,
// ping, rel and referrerPolicy. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_names.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/area_element.h"
#include "engine/html/elements/hyperlink_href_bindings.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::TraceNodeWrappersOf;

// Shared by the accessor rows only; the toString row spells out its flags with the method variants
// of the world bits.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// Named arrays, because they are passed as template arguments to Reflected::Get and Set, where a
// string literal is not allowed.
constexpr char kAlt[] = "alt";
constexpr char kCoords[] = "coords";
constexpr char kShape[] = "shape";
constexpr char kTarget[] = "target";
constexpr char kDownload[] = "download";
constexpr char kPing[] = "ping";
constexpr char kRel[] = "rel";
// The attribute is lower case while the script property in the table is referrerPolicy.
constexpr char kReferrerPolicy[] = "referrerpolicy";

// Used both as a template argument and as the name given to the interface setup; the wrapper
// record below repeats the same text and must match it.
constexpr char kAreaInterface[] = "HTMLAreaElement";
using Reflected = element_bindings::ReflectedAttributes<AreaElement, kAreaInterface>;

// Serves the href accessor and the toString method alike. The template argument makes the shared
// code work on an AreaElement.
void HrefGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  hyperlink_bindings::HrefGetter<AreaElement>(info);
}

void HrefSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  hyperlink_bindings::HrefSetter<AreaElement, kAreaInterface>(info);
}

// Only href has its own callbacks; the other rows differ just in the attribute name given to
// Reflected. A new reflected property needs a name constant above and a row here.
const MemberEntry kAreaAccessors[] = {
    {"href", &HrefGetter, &HrefSetter, nullptr, nullptr, kReader},
    {"alt", &Reflected::Get<kAlt>, &Reflected::Set<kAlt>, nullptr, nullptr, kReader},
    {"coords", &Reflected::Get<kCoords>, &Reflected::Set<kCoords>, nullptr, nullptr, kReader},
    {"shape", &Reflected::Get<kShape>, &Reflected::Set<kShape>, nullptr, nullptr, kReader},
    {"target", &Reflected::Get<kTarget>, &Reflected::Set<kTarget>, nullptr, nullptr, kReader},
    {"download", &Reflected::Get<kDownload>, &Reflected::Set<kDownload>, nullptr, nullptr, kReader},
    {"ping", &Reflected::Get<kPing>, &Reflected::Set<kPing>, nullptr, nullptr, kReader},
    {"rel", &Reflected::Get<kRel>, &Reflected::Set<kRel>, nullptr, nullptr, kReader},
    {"referrerPolicy", &Reflected::Get<kReferrerPolicy>, &Reflected::Set<kReferrerPolicy>, nullptr,
     nullptr, kReader},
};

// toString reuses the href getter directly: V8 hands getters installed as functions and methods
// the same kind of callback info, and so both give the same text.
const MethodEntry kAreaMethods[] = {
    {"toString", &HrefGetter, 0, kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds},
};

// Hands both tables to the shared setup helper. The counts come from std::size, so added rows are
// picked up without further changes.
void InstallAreaElement(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kAreaInterface, kAreaAccessors,
                                              std::size(kAreaAccessors), kAreaMethods,
                                              std::size(kAreaMethods));
}

// Passes the record's address together with the installer, so the template found or created
// belongs to this interface and to the given world.
v8::Local<v8::FunctionTemplate> AreaElementTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &AreaElement::kWrapperTypeRecord,
                                       &InstallAreaElement);
}

}  // namespace

// The parent is HtmlElement's record although the C++ class derives from AnchorElement. The script
// interface therefore does not inherit from HTMLAnchorElement, which is why href, target, rel and
// the other link properties are listed again in this file's table.
const WrapperTypeRecord AreaElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                           &AreaElementTemplate,
                                                           nullptr,
                                                           &TraceNodeWrappersOf,
                                                           nullptr,
                                                           "HTMLAreaElement",
                                                           kWrapperClassIdNode << 1,
                                                           &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
