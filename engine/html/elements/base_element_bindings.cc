// The script interface of the base element, HTMLBaseElement: href (read as what the element
// names, resolved against the document's URL) and the reflected target. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/elements/base_element.h"
#include "engine/html/element_binding_helpers.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// Shared by both accessors: they sit on the prototype and are present in the main world and in the
// others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// These names are arrays with static storage because they serve as template arguments, which a
// string literal cannot do.
constexpr char kBaseInterface[] = "HTMLBaseElement";
constexpr char kHref[] = "href";
constexpr char kTarget[] = "target";
using Reflected = element_bindings::ReflectedAttributes<BaseElement, kBaseInterface>;

// Reading gives the resolved URL, not the attribute's text, so this getter is written out instead
// of being taken from Reflected. After script sets x in a document at /dir/page, it reads back a
// URL ending in /dir/x.
void HrefGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BaseElement* base = HolderOf<BaseElement>(info);
  // With no holder the getter ends without a return value, and script sees undefined.
  if (base == nullptr) return;
  runtime_base::ParsedUrl url = base->Href();
  const std::string& text = url.text();
  v8::Local<v8::String> value;
  // The length is passed explicitly, so V8 does not search for a terminating null. Creating the
  // string can fail, for instance above V8's length limit, and then no value is set.
  if (v8::String::NewFromUtf8(info.GetIsolate(), text.data(), v8::NewStringType::kNormal,
                              static_cast<int>(text.size()))
          .ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

const MemberEntry kBaseAccessors[] = {
    {"href", &HrefGetter, &Reflected::Set<kHref>, nullptr, nullptr, kReader},
    {"target", &Reflected::Get<kTarget>, &Reflected::Set<kTarget>, nullptr, nullptr, kReader},
};

void InstallBaseElement(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kBaseInterface,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // The signature ties the accessors to receivers made from this template or one inheriting from
  // it; V8 rejects other receivers before the callback runs.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kBaseAccessors, std::size(kBaseAccessors));
}

v8::Local<v8::FunctionTemplate> BaseElementTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &BaseElement::kWrapperTypeRecord,
                                       &InstallBaseElement);
}

}  // namespace

// Joins the C++ class to its script side: the template function above supplies the interface, and
// the last entry points to the record of HtmlElement, the C++ base class.
const WrapperTypeRecord BaseElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                           &BaseElementTemplate,
                                                           nullptr,
                                                           &TraceNodeWrappersOf,
                                                           nullptr,
                                                           kBaseInterface,
                                                           kWrapperClassIdNode << 1,
                                                           &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
