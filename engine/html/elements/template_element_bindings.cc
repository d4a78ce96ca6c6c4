// The script interfaces of the template and title elements: HTMLTemplateElement with its content
// fragment, and HTMLTitleElement with its text. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/template_element.h"
#include "engine/html/elements/title_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::TraceNodeWrappersOf;

// Where both accessors of this file appear: on the prototype, in the main world and in the others.
// It does not make a member read-only; text uses it together with a setter.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// Reading the property is what makes the contents on first use, so this getter can change the
// template. Later reads wrap the same fragment, because Content caches it.
void ContentGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TemplateElement* element = HolderOf<TemplateElement>(info);
  if (element == nullptr) return;
  TemplateContentFragment* content = element->Content();
  // Content gives null when the element has no document, and scripts then see null.
  if (content == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(content, info.Holder(), info.GetIsolate());
  // An empty handle means that wrapping failed; it must not be passed on, so the return value is
  // left unset.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The slot after the getter is the setter, as the text entry below shows; null here means that
// content has none.
const MemberEntry kTemplateAccessors[] = {
    {"content", &ContentGetter, nullptr, nullptr, nullptr, kReader},
};

// Takes the parent template for the same isolate and world, so the prototype chain stays within
// one world. The signature is built from this very template, which lets V8 reject receivers that
// are not instances of it.
void InstallTemplateElement(v8::Isolate* isolate, const ScriptWorld& world,
                            v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLTemplateElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kTemplateAccessors, std::size(kTemplateAccessors));
}

v8::Local<v8::FunctionTemplate> TemplateElementTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  // The template is looked up by world and type record; InstallTemplateElement is the callback
  // that sets up a new one.
  return FindOrCreateInterfaceTemplate(isolate, world, &TemplateElement::kWrapperTypeRecord,
                                       &InstallTemplateElement);
}

// A template's wrapper keeps its contents' wrapper (and what scripts hung on it) alive.
void TraceTemplateWrappers(void* visitor, const WrappableObject* object) {
  TraceNodeWrappersOf(visitor, object);
  const auto* element = static_cast<const TemplateElement*>(object);
  // Uses the contents only if they exist: calling Content here would create nodes in the middle of
  // a trace. Contents made while a trace is under way are reported by the write barrier in Content
  // instead. The cast above holds because this function is installed only in the record of
  // TemplateElement.
  if (DocumentFragment* content = element->TemplateContentIfMade()) {
    static_cast<WrapperEdgeVisitor*>(visitor)->TraceWrappers(content);
  }
}

void TextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TitleElement* element = HolderOf<TitleElement>(info)) {
    ReturnString(info, element->TitleText());
  }
}

// Converts the argument before touching the element. Conversion can run script and throw, for
// example from an object's toString, and in that case the title keeps its old text. The error
// state carries the interface and property names for the message.
void TextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TitleElement* element = HolderOf<TitleElement>(info);
  if (element == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLTitleElement", "text");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  element->SetText(value);
}

const MemberEntry kTitleAccessors[] = {
    {"text", &TextGetter, &TextSetter, nullptr, nullptr, kReader},
};

void InstallTitleElement(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLTitleElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kTitleAccessors, std::size(kTitleAccessors));
}

v8::Local<v8::FunctionTemplate> TitleElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TitleElement::kWrapperTypeRecord,
                                       &InstallTitleElement);
}

}  // namespace

// The record's address serves as the class identity: ToTemplateElement compares against it, and
// the template lookup above is keyed by it. The last field links to the parent interface, matching
// the parent template used at installation.
const WrapperTypeRecord TemplateElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &TemplateElementTemplate,
                                                               nullptr,
                                                               &TraceTemplateWrappers,
                                                               nullptr,
                                                               "HTMLTemplateElement",
                                                               kWrapperClassIdNode << 1,
                                                               &HtmlElement::kWrapperTypeRecord};

// Uses the plain node tracing function, since a title has no separate contents fragment to keep
// alive.
const WrapperTypeRecord TitleElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                            &TitleElementTemplate,
                                                            nullptr,
                                                            &TraceNodeWrappersOf,
                                                            nullptr,
                                                            "HTMLTitleElement",
                                                            kWrapperClassIdNode << 1,
                                                            &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
