// The script interface of the hyperlink element, HTMLAnchorElement: href (read as the resolved
// URL), the reflected target, download, ping, rel, hreflang, type, name and referrerPolicy, and
// toString giving the href. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_names.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/anchor_element.h"
#include "engine/html/elements/hyperlink_href_bindings.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::TraceNodeWrappersOf;

// Each accessor row below shares these flags: the property sits on the prototype and is installed
// in the main world as well as in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The content attribute names are named arrays with static storage because they serve as template
// arguments of Reflected::Get and Set; a string literal cannot be used there directly.
constexpr char kTarget[] = "target";
constexpr char kDownload[] = "download";
constexpr char kPing[] = "ping";
constexpr char kRel[] = "rel";
constexpr char kHreflang[] = "hreflang";
constexpr char kType[] = "type";
constexpr char kName[] = "name";
// All lower case, as the content attribute is spelled; the script property in the table is
// referrerPolicy. The two spellings are separate and must both be kept.
constexpr char kReferrerPolicy[] = "referrerpolicy";

constexpr char kAnchorElementInterface[] = "HTMLAnchorElement";
using Reflected = element_bindings::ReflectedAttributes<AnchorElement, kAnchorElementInterface>;

// A plain function with V8's callback signature, so that the table can hold its address; the
// template argument fixes the element type the shared code works on.
void HrefGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  hyperlink_bindings::HrefGetter<AnchorElement>(info);
}

void HrefSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  hyperlink_bindings::HrefSetter<AnchorElement, kAnchorElementInterface>(info);
}

// Gives the same text as ReturnHref below. When HolderOf yields null, the callback ends without
// setting a return value.
void ToStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (AnchorElement* anchor = HolderOf<AnchorElement>(info))
    hyperlink_bindings::ReturnHref(info, anchor);
}

// A row holds the script name, getter, setter, two unused slots and the flags. Only href has
// callbacks of its own, since it reads as a resolved URL; the other rows go through Reflected,
// which gets the attribute name at compile time.
const MemberEntry kAnchorAccessors[] = {
    {"href", &HrefGetter, &HrefSetter, nullptr, nullptr, kReader},
    {"target", &Reflected::Get<kTarget>, &Reflected::Set<kTarget>, nullptr, nullptr, kReader},
    {"download", &Reflected::Get<kDownload>, &Reflected::Set<kDownload>, nullptr, nullptr, kReader},
    {"ping", &Reflected::Get<kPing>, &Reflected::Set<kPing>, nullptr, nullptr, kReader},
    {"rel", &Reflected::Get<kRel>, &Reflected::Set<kRel>, nullptr, nullptr, kReader},
    {"hreflang", &Reflected::Get<kHreflang>, &Reflected::Set<kHreflang>, nullptr, nullptr, kReader},
    {"type", &Reflected::Get<kType>, &Reflected::Set<kType>, nullptr, nullptr, kReader},
    {"name", &Reflected::Get<kName>, &Reflected::Set<kName>, nullptr, nullptr, kReader},
    {"referrerPolicy", &Reflected::Get<kReferrerPolicy>, &Reflected::Set<kReferrerPolicy>, nullptr,
     nullptr, kReader},
};

// The parent template comes from HtmlElement's record for the same isolate and world, so the
// inheritance chain stays within one world.
void InstallAnchorElement(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLAnchorElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // The signature ties the accessors and toString to objects made from this template or one
  // inheriting from it; V8 throws a TypeError for other receivers before the callback runs.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAnchorAccessors, std::size(kAnchorAccessors));
  // Set directly on the prototype template rather than through the accessor table; DontEnum keeps
  // it out of for-in loops.
  t->PrototypeTemplate()->Set(
      v8::String::NewFromUtf8Literal(isolate, "toString"),
      v8::FunctionTemplate::New(isolate, &ToStringMethod, v8::Local<v8::Value>(), signature),
      v8::DontEnum);
}

v8::Local<v8::FunctionTemplate> AnchorElementTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &AnchorElement::kWrapperTypeRecord,
                                       &InstallAnchorElement);
}

}  // namespace

// The last entry names HtmlElement's record as the parent, the same one InstallAnchorElement takes
// its parent template from. The two must agree.
const WrapperTypeRecord AnchorElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &AnchorElementTemplate,
                                                             nullptr,
                                                             &TraceNodeWrappersOf,
                                                             nullptr,
                                                             "HTMLAnchorElement",
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};

namespace hyperlink_bindings {

// An absent href reads as the empty string, and one that does not resolve as itself.
void ReturnHref(const v8::FunctionCallbackInfo<v8::Value>& info, AnchorElement* link) {
  RefString text = link->GetHrefAttribute();
  // Null means the attribute is absent. An empty href="" is not null, so it goes on to be resolved
  // and reads as the document's base URL.
  if (text.IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  runtime_base::ParsedUrl url = link->Href();
  if (!url.is_valid()) {
    ReturnString(info, text);
    return;
  }
  v8::Local<v8::String> resolved;
  // The length is passed explicitly, so the URL text needs no terminator. V8 gives an empty handle
  // when it cannot make the string, for example when it is too long; the return value is then left
  // unset.
  if (v8::String::NewFromUtf8(info.GetIsolate(), url.text().data(), v8::NewStringType::kNormal,
                              static_cast<int>(url.text().size()))
          .ToLocal(&resolved)) {
    info.GetReturnValue().Set(resolved);
  }
}

}  // namespace hyperlink_bindings

}  // namespace engine
