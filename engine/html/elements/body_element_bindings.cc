// The script interface of the body element, HTMLBodyElement: the reflected legacy attributes
// text, link, vLink, aLink, bgColor and background, and the window's own handler properties
// (onpopstate, onhashchange, ...), which the body forwards to its window as it does the
// window-reflecting ones every HTML element carries (onload, ...). Main thread only.

#include <v8.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/body_element.h"
#include "engine/html/elements/event_handler_properties.h"

namespace engine {
namespace {

using element_bindings::TraceNodeWrappersOf;

// The flags given to the six reflected attributes below; the handler properties are installed by a
// separate call and do not use them.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

constexpr char kBodyInterface[] = "HTMLBodyElement";
// These are the attribute names as markup has them, in lower case. They are arrays so that
// Reflected can take them as template arguments.
constexpr char kText[] = "text";
constexpr char kLink[] = "link";
constexpr char kVlink[] = "vlink";
constexpr char kAlink[] = "alink";
constexpr char kBgcolor[] = "bgcolor";
constexpr char kBackground[] = "background";
using Reflected = element_bindings::ReflectedAttributes<BodyElement, kBodyInterface>;

// The script name and the attribute name can differ in case: setting vLink writes the vlink
// attribute. The setters know nothing of colours or images; those effects follow from the
// attribute change, for example in BodyElement::OnAttributeChanged.
const MemberEntry kBodyAccessors[] = {
    {"text", &Reflected::Get<kText>, &Reflected::Set<kText>, nullptr, nullptr, kReader},
    {"link", &Reflected::Get<kLink>, &Reflected::Set<kLink>, nullptr, nullptr, kReader},
    {"vLink", &Reflected::Get<kVlink>, &Reflected::Set<kVlink>, nullptr, nullptr, kReader},
    {"aLink", &Reflected::Get<kAlink>, &Reflected::Set<kAlink>, nullptr, nullptr, kReader},
    {"bgColor", &Reflected::Get<kBgcolor>, &Reflected::Set<kBgcolor>, nullptr, nullptr, kReader},
    {"background", &Reflected::Get<kBackground>, &Reflected::Set<kBackground>, nullptr, nullptr,
     kReader},
};

void InstallBodyElement(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  // HtmlElement's template for the same isolate and world is obtained first, so that
  // HTMLBodyElement can inherit from it.
  SetUpInterfaceTemplate(isolate, t, kBodyInterface,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // The accessors are bound to this signature, so V8 refuses to run them on an object that is not
  // made from this template or one inheriting from it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kBodyAccessors, std::size(kBodyAccessors));
  // The holder kind selects the handler properties that the body forwards to its window. They go
  // on the same template, after the reflected attributes.
  InstallEventHandlerProperties(isolate, t, HandlerPropertyHolder::kWindowForwardingElement);
}

// The template is looked up by this class's record; InstallBodyElement is handed over to fill in a
// new one.
v8::Local<v8::FunctionTemplate> BodyElementTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &BodyElement::kWrapperTypeRecord,
                                       &InstallBodyElement);
}

}  // namespace

// The second entry is how other code reaches the interface: InstallBodyElement reads that same
// slot of HtmlElement's record. The last entry mirrors the C++ base class and has to change with
// it.
const WrapperTypeRecord BodyElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                           &BodyElementTemplate,
                                                           nullptr,
                                                           &TraceNodeWrappersOf,
                                                           nullptr,
                                                           kBodyInterface,
                                                           kWrapperClassIdNode << 1,
                                                           &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
