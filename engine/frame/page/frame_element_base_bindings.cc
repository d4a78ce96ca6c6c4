// The script interface of the page's frame elements, HTMLIFrameElement: contentWindow (the
// content frame's window, null once the element let its frame go) and contentDocument (that
// window's document, null as well when the caller's origin may not reach it). The rest is the
// shared interface of every HTML element. Main thread only.

#include <v8.h>

#include <iterator>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/frame_element_base.h"
#include "engine/frame/page/inline_frame_element.h"
#include "engine/frame/window_proxy.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

void ContentWindowGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().SetNull();
  FrameElementBase* element = HolderOf<FrameElementBase>(info);
  InProcessFrame* frame =
      element != nullptr ? InProcessFrame::InProcessOrNull(element->ContentFrame()) : nullptr;
  if (frame == nullptr) return;
  v8::Local<v8::Value> proxy = FrameGlobalProxyForWorld(frame, info.GetIsolate());
  if (!proxy.IsEmpty()) info.GetReturnValue().Set(proxy);
}

void ContentDocumentGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().SetNull();
  FrameElementBase* element = HolderOf<FrameElementBase>(info);
  Document* content = element != nullptr ? element->ContentDocument() : nullptr;
  if (content == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  WrappableObject* caller_object = WindowObjectOfContext(isolate->GetCurrentContext());
  if (!IsWindowObject(caller_object)) return;
  Document* caller = static_cast<WindowObject*>(caller_object)->document();
  if (caller == nullptr || !caller->origin().CanAccess(content->origin())) return;
  v8::Local<v8::Value> wrapper = WrapNative(content, info.Holder(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// sandbox: an iframe's sandbox token list (null on a frame element); assigning to it sets the
// list's value, the attribute.
void SandboxGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().SetNull();
  FrameElementBase* element = HolderOf<FrameElementBase>(info);
  if (element == nullptr || !element->localName().string().EqualsCString("iframe")) return;
  auto* iframe = static_cast<InlineFrameElement*>(element);
  v8::Local<v8::Value> wrapper =
      WrapNative(iframe->sandbox_list(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void SandboxSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameElementBase* element = HolderOf<FrameElementBase>(info);
  if (element == nullptr || info.Length() < 1 ||
      !element->localName().string().EqualsCString("iframe")) {
    return;
  }
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLIFrameElement", "sandbox");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  static_cast<InlineFrameElement*>(element)->sandbox_list()->SetValue(value);
}

const MemberEntry kFrameElementAccessors[] = {
    {"contentWindow", &ContentWindowGetter, nullptr, nullptr, nullptr, kReader},
    {"contentDocument", &ContentDocumentGetter, nullptr, nullptr, nullptr, kReader},
    {"sandbox", &SandboxGetter, &SandboxSetter, nullptr, nullptr, kReader},
};

void InstallFrameElement(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLIFrameElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kFrameElementAccessors, std::size(kFrameElementAccessors));
}

v8::Local<v8::FunctionTemplate> FrameElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FrameElementBase::kWrapperTypeRecord,
                                       &InstallFrameElement);
}

}  // namespace

// FIXME: frame elements share the iframe element's interface until they have one of their own.
const WrapperTypeRecord FrameElementBase::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                                &FrameElementTemplate,
                                                                nullptr,
                                                                &TraceNodeWrappersOf,
                                                                nullptr,
                                                                "HTMLIFrameElement",
                                                                kWrapperClassIdNode << 1,
                                                                &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
