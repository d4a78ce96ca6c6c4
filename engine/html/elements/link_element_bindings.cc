// The script interface of the link element, HTMLLinkElement: the reflected attributes rel, href
// (read as the resolved URL), type, media, hreflang, as, crossOrigin and referrerPolicy, the
// boolean disabled, the sizes and relList token lists (assigning to relList sets rel) and sheet,
// the style sheet the link attached (null while none has loaded, or when its load failed). The load
// and error handlers are the shared ones of every HTML element. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/dom/names/dom_names.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/elements/link_relation_list.h"
#include "engine/html/elements/link_resource.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::ReturnWrapper;
using element_bindings::TraceNodeWrappersOf;

// Used by every entry of the table below, those with a setter included, so all the accessors sit
// on the prototype and exist in the main world and the other worlds alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The attribute names the members reflect, each made once on the main thread.
constexpr char kRel[] = "rel";
constexpr char kHref[] = "href";
constexpr char kType[] = "type";
constexpr char kMedia[] = "media";
constexpr char kHreflang[] = "hreflang";
constexpr char kAs[] = "as";
// The content attribute is spelled in lower case while the script member is crossOrigin; the table
// pairs the two spellings, and the same holds for referrerpolicy.
constexpr char kCrossOrigin[] = "crossorigin";
constexpr char kReferrerPolicy[] = "referrerpolicy";
constexpr char kDisabled[] = "disabled";

// A named array and not a literal, because a string literal cannot be a template argument in the
// alias below.
constexpr char kLinkElementInterface[] = "HTMLLinkElement";
using Reflected = element_bindings::ReflectedAttributes<LinkElement, kLinkElementInterface>;

// href reads as the resolved URL; a text that does not resolve reads as itself.
void HrefGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // With no link behind the receiver the callback returns without setting a value, which script
  // sees as undefined. The other getters here do the same.
  LinkElement* link = HolderOf<LinkElement>(info);
  if (link == nullptr) return;
  RefString text = link->GetAttributeByQualifiedName(Reflected::Name<kHref>());
  runtime_base::ParsedUrl url = link->Href();
  if (!url.is_valid()) {
    ReturnString(info, text);
    return;
  }
  info.GetReturnValue().Set(
      v8::String::NewFromUtf8(info.GetIsolate(), url.text().c_str()).ToLocalChecked());
}

// Reports presence and never looks at the value: disabled="" and disabled="no" both read as true.
void DisabledGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (LinkElement* link = HolderOf<LinkElement>(info)) {
    info.GetReturnValue().Set(link->HasAttribute(Reflected::Name<kDisabled>()));
  }
}

// Converts by script truthiness, so 0, null and "" remove the attribute while the string "false"
// sets it. A call without an argument changes nothing.
void DisabledSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  LinkElement* link = HolderOf<LinkElement>(info);
  if (link == nullptr || info.Length() < 1) return;
  if (info[0]->BooleanValue(info.GetIsolate())) {
    // The value written is empty because DisabledGetter, like the link itself, goes by the
    // attribute's presence.
    RefString empty;
    MakeRefString(&empty, "");
    link->SetAttribute(Reflected::Name<kDisabled>(), empty);
  } else {
    (void)link->RemoveAttribute(Reflected::Name<kDisabled>());
  }
}

void SizesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  LinkElement* link = HolderOf<LinkElement>(info);
  if (link == nullptr) return;
  // WrapNative can hand back an empty handle, so the result is checked before it is set; in that
  // case the return value stays undefined.
  v8::Local<v8::Value> wrapper = WrapNative(link->sizes(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Returns the wrapper of the link's own list object, the one that follows the rel attribute, not a
// copy of its tokens.
void RelListGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  LinkElement* link = HolderOf<LinkElement>(info);
  if (link == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(link->RelList(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void SheetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  LinkElement* link = HolderOf<LinkElement>(info);
  if (link == nullptr) return;
  // Null when the link has no resource yet or has one of another kind, such as an import; both
  // cases are passed on as a null sheet.
  LinkStyleSheetResource* resource = link->StylesheetResource();
  ReturnWrapper(info, resource != nullptr ? resource->AttachedSheet() : nullptr);
}

// Assigning to relList assigns its value: the rel attribute.
void RelListSetter(const v8::FunctionCallbackInfo<v8::Value>& info) { Reflected::Set<kRel>(info); }

// Each entry gives the script name, the getter and then the setter. sizes and sheet have a null
// setter. href pairs its own getter with the plain reflected setter, so a write stores the text as
// given and only a read resolves it.
const MemberEntry kLinkAccessors[] = {
    {"rel", &Reflected::Get<kRel>, &Reflected::Set<kRel>, nullptr, nullptr, kReader},
    {"href", &HrefGetter, &Reflected::Set<kHref>, nullptr, nullptr, kReader},
    {"type", &Reflected::Get<kType>, &Reflected::Set<kType>, nullptr, nullptr, kReader},
    {"media", &Reflected::Get<kMedia>, &Reflected::Set<kMedia>, nullptr, nullptr, kReader},
    {"hreflang", &Reflected::Get<kHreflang>, &Reflected::Set<kHreflang>, nullptr, nullptr, kReader},
    {"as", &Reflected::Get<kAs>, &Reflected::Set<kAs>, nullptr, nullptr, kReader},
    {"crossOrigin", &Reflected::Get<kCrossOrigin>, &Reflected::Set<kCrossOrigin>, nullptr, nullptr,
     kReader},
    {"referrerPolicy", &Reflected::Get<kReferrerPolicy>, &Reflected::Set<kReferrerPolicy>, nullptr,
     nullptr, kReader},
    {"disabled", &DisabledGetter, &DisabledSetter, nullptr, nullptr, kReader},
    {"sizes", &SizesGetter, nullptr, nullptr, nullptr, kReader},
    {"relList", &RelListGetter, &RelListSetter, nullptr, nullptr, kReader},
    {"sheet", &SheetGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallLinkElement(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  // The parent template is fetched for the same isolate and world, so that this interface inherits
  // the HtmlElement members of its own world.
  SetUpInterfaceTemplate(isolate, t, "HTMLLinkElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // The signature makes V8 reject a call whose receiver was not made from this template or one
  // inheriting from it, so it has to be built from t before the accessors are defined with it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kLinkAccessors, std::size(kLinkAccessors));
}

// The address of the type record identifies the interface in the lookup, and InstallLinkElement is
// handed over to fill in a template that has to be made.
v8::Local<v8::FunctionTemplate> LinkElementTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &LinkElement::kWrapperTypeRecord,
                                       &InstallLinkElement);
}

}  // namespace

// The last field links to the HtmlElement record, which must name the same parent that
// InstallLinkElement takes its parent template from.
const WrapperTypeRecord LinkElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                           &LinkElementTemplate,
                                                           nullptr,
                                                           &TraceNodeWrappersOf,
                                                           nullptr,
                                                           "HTMLLinkElement",
                                                           kWrapperClassIdNode << 1,
                                                           &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
