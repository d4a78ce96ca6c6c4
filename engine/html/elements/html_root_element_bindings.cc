// The script interface of the root element, HTMLHtmlElement: the reflected version attribute.
// Main thread only.

#include <v8.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/html_root_element.h"

namespace engine {
namespace {

using element_bindings::TraceNodeWrappersOf;

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// A named array with static storage, because a string literal cannot be a template argument;
// kVersion is one for the same reason.
constexpr char kRootInterface[] = "HTMLHtmlElement";
constexpr char kVersion[] = "version";
using Reflected = element_bindings::ReflectedAttributes<HtmlRootElement, kRootInterface>;

// The attribute name appears twice, as the entry's text and as kVersion in the accessors, so
// renaming it means changing both. The table's length is taken with std::size, so a new row needs
// no count updated.
const MemberEntry kRootAccessors[] = {
    {"version", &Reflected::Get<kVersion>, &Reflected::Set<kVersion>, nullptr, nullptr, kReader},
};

void InstallRootElement(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  // The parent template is fetched for the same isolate and world, so both ends of the inheritance
  // chain belong together.
  SetUpInterfaceTemplate(isolate, t, kRootInterface,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // A V8 signature restricts callbacks to receivers made from this template or one inheriting from
  // it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kRootAccessors, std::size(kRootAccessors));
}

v8::Local<v8::FunctionTemplate> RootElementTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  // InstallRootElement is passed as a callback, to fill in the template when the lookup has to
  // create one.
  return FindOrCreateInterfaceTemplate(isolate, world, &HtmlRootElement::kWrapperTypeRecord,
                                       &InstallRootElement);
}

}  // namespace

// Initialized by position, so the order must follow the fields of WrapperTypeRecord. The last
// entry takes only the address of the parent's record, so it does not matter which of the two
// records is initialized first.
const WrapperTypeRecord HtmlRootElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &RootElementTemplate,
                                                               nullptr,
                                                               &TraceNodeWrappersOf,
                                                               nullptr,
                                                               kRootInterface,
                                                               kWrapperClassIdNode << 1,
                                                               &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
