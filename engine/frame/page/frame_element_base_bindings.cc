// The script interfaces of the page's frame elements, HTMLIFrameElement and HTMLFrameElement:
// contentWindow (the content frame's window, null once the element let its frame go),
// contentDocument (that window's document, null as well when the caller's origin may not reach
// it), and the attributes they reflect. Assigning to src or srcdoc sets the attribute, which
// loads the content frame again. HTMLFrameSetElement reflects rows and cols and carries the
// window's own handler properties (onpopstate, ...), which it forwards to its window. Main thread
// only.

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
#include "engine/frame/page/frame_set_element.h"
#include "engine/frame/page/inline_frame_element.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/ascii_case.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/event_handler_properties.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// Every entry of the three accessor tables below carries these flags, so each property sits on its
// interface's prototype and exists in the main script world as well as in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The receiver when it is an iframe or frame element's wrapper, else null.
FrameElementBase* FrameHolderOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Either match is returned as the shared base, so one instance of each accessor template serves
  // both interfaces. Callers must check for null: a getter that returns without setting a value
  // reads as undefined in script.
  if (InlineFrameElement* iframe = HolderOf<InlineFrameElement>(info)) return iframe;
  return HolderOf<FrameElement>(info);
}

// These are named arrays because a string literal cannot be a template argument, while the address
// of a constant with static storage can. The texts are markup names in lower case; the script
// property names, such as noResize for "noresize", stand only in the member tables.
constexpr char kSrc[] = "src";
constexpr char kSrcdoc[] = "srcdoc";
constexpr char kName[] = "name";
constexpr char kAllow[] = "allow";
constexpr char kReferrerPolicy[] = "referrerpolicy";
constexpr char kAllowFullscreen[] = "allowfullscreen";
constexpr char kAllowPaymentRequest[] = "allowpaymentrequest";
constexpr char kWidth[] = "width";
constexpr char kHeight[] = "height";
constexpr char kAlign[] = "align";
constexpr char kScrolling[] = "scrolling";
constexpr char kFrameBorder[] = "frameborder";
constexpr char kLongDesc[] = "longdesc";
constexpr char kMarginWidth[] = "marginwidth";
constexpr char kMarginHeight[] = "marginheight";
constexpr char kNoResize[] = "noresize";
constexpr char kRows[] = "rows";
constexpr char kCols[] = "cols";

// Each attribute's name, made once.
template <const char* kAttribute>
QualifiedName* Attribute() {
  // The static belongs to the template instance, so each name array has its own, made on the first
  // call and not at program start. Later calls cost no lookup and return the same pointer.
  static QualifiedName* const name = AttributeName(kAttribute);
  return name;
}

// Tells the two classes apart by the address of their type record. Anything but a frame counts as
// an iframe, which holds because the element comes from FrameHolderOf. The name goes into the
// message of a failed conversion.
const char* InterfaceOf(const FrameElementBase& element) {
  return element.GetWrapperTypeRecord() == &FrameElement::kWrapperTypeRecord ? "HTMLFrameElement"
                                                                             : "HTMLIFrameElement";
}

// The text the setter's value converts to; false (an exception pending) when it does not. With
// `null_is_empty`, null gives the empty string rather than "null".
bool SetterText(const v8::FunctionCallbackInfo<v8::Value>& info, const char* interface_name,
                const char* attribute, bool null_is_empty, RefString* text) {
  // Only null takes this path; undefined is still converted like any other value. Thus marginWidth
  // = null stores an empty attribute, while name = null, whose setter leaves the flag off, stores
  // the text "null".
  if (null_is_empty && info[0]->IsNull()) {
    MakeRefString(text, "");
    return true;
  }
  // Converting an object can run its own toString, and that script may throw; a symbol throws too.
  // The text is therefore usable only once the error state has been asked.
  BindingErrorState errors(info.GetIsolate(), kSetterContext, interface_name, attribute);
  *text = ConvertToRefString(info.GetIsolate(), info[0], errors);
  return !errors.HadError();
}

// A reflected text attribute of the frame elements; the attribute's text, or the empty string
// without it.
template <const char* kAttribute>
void TextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Reads the attribute afresh on each call and keeps no copy, so a change made through
  // setAttribute shows at once.
  if (FrameElementBase* element = FrameHolderOf(info)) {
    element_bindings::ReturnString(info,
                                   element->GetAttributeByQualifiedName(Attribute<kAttribute>()));
  }
}

template <const char* kAttribute, bool kNullIsEmpty = false>
void TextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameElementBase* element = FrameHolderOf(info);
  // The length check matters because V8 gives undefined for an argument that was not passed, which
  // would otherwise be stored as text.
  if (element == nullptr || info.Length() < 1) return;
  RefString text;
  // A failed conversion must leave before the attribute is touched: the old value stays and script
  // sees the exception.
  if (!SetterText(info, InterfaceOf(*element), kAttribute, kNullIsEmpty, &text)) return;
  // The change takes the same way as setAttribute from script. Loading for src or srcdoc follows
  // from the element's own handling of the attribute, so nothing here touches the content frame.
  element->SetAttribute(Attribute<kAttribute>(), text);
}

// A reflected URL attribute: the attribute resolved against the document's base URL; the
// attribute's own text when it does not resolve, and the empty string without it.
template <const char* kAttribute>
void UrlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameElementBase* element = FrameHolderOf(info);
  if (element == nullptr) return;
  RefString text = element->GetAttributeByQualifiedName(Attribute<kAttribute>());
  Document* document = element->document();
  // An absent attribute has to be told from an empty one before resolving: null text returns here
  // and reads as the empty string, whereas an attribute present with no text goes on to be
  // resolved.
  if (text.IsNull() || document == nullptr) {
    element_bindings::ReturnString(info, text);
    return;
  }
  runtime_base::ParsedUrl url = document->ResolveUrl(text);
  if (!url.is_valid()) {
    element_bindings::ReturnString(info, text);
    return;
  }
  // A reference into `url`, which lives until the function ends; V8 copies the bytes into its own
  // string. The length is passed explicitly, so the text need not end in a zero byte. If V8 cannot
  // make the string, no value is set.
  const std::string& resolved = url.text();
  v8::Local<v8::String> string;
  if (v8::String::NewFromUtf8(info.GetIsolate(), resolved.data(), v8::NewStringType::kNormal,
                              static_cast<int>(resolved.size()))
          .ToLocal(&string)) {
    info.GetReturnValue().Set(string);
  }
}

// A reflected boolean attribute: whether the element has it; assigning adds or removes it.
template <const char* kAttribute>
void BooleanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FrameElementBase* element = FrameHolderOf(info)) {
    // Only presence counts, so allowfullscreen="false" in markup still reads as true.
    info.GetReturnValue().Set(element->HasAttribute(Attribute<kAttribute>()));
  }
}

template <const char* kAttribute>
void BooleanSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameElementBase* element = FrameHolderOf(info);
  if (element == nullptr || info.Length() < 1) return;
  // Uses script truthiness, which cannot throw, so no error state is needed here. The number 1 and
  // even the string 'false' add the attribute with empty text; 0, null and '' remove it.
  element->SetBooleanAttribute(Attribute<kAttribute>(), info[0]->BooleanValue(info.GetIsolate()));
}

// referrerPolicy reads as the keyword the attribute names, in lower case; as the empty string
// for no attribute or any other text.
void ReferrerPolicyGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameElementBase* element = FrameHolderOf(info);
  if (element == nullptr) return;
  RefString text = element->GetAttributeByQualifiedName(Attribute<kReferrerPolicy>());
  uint8_t policy = 0;
  // The parsed policy number is not used; the call only answers whether the text is a keyword.
  // 'No-Referrer' passes and reads as "no-referrer" while the attribute keeps its capitals;
  // 'nowhere' stays in the attribute but reads as the empty string.
  if (text.IsNull() || !ParseReferrerPolicyKeyword(text, &policy)) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  element_bindings::ReturnString(info, AsciiLowerCase(text));
}

void ContentWindowGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Set first so that each early return below gives null instead of undefined.
  info.GetReturnValue().SetNull();
  FrameElementBase* element = FrameHolderOf(info);
  InProcessFrame* frame =
      element != nullptr ? InProcessFrame::InProcessOrNull(element->ContentFrame()) : nullptr;
  if (frame == nullptr) return;
  // The caller's origin is not compared here, unlike in contentDocument: the window proxy is
  // returned for a frame of another origin too. It is the proxy of the calling script world, so in
  // one world contentWindow === frames[0] holds for the first frame.
  v8::Local<v8::Value> proxy = FrameGlobalProxyForWorld(frame, info.GetIsolate());
  if (!proxy.IsEmpty()) info.GetReturnValue().Set(proxy);
}

void ContentDocumentGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().SetNull();
  FrameElementBase* element = FrameHolderOf(info);
  Document* content = element != nullptr ? element->ContentDocument() : nullptr;
  if (content == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  // The caller is the window of the running context, not the document that holds the element; the
  // two can differ when script of one window works on another's elements.
  WrappableObject* caller_object = WindowObjectOfContext(isolate->GetCurrentContext());
  // This test must come before the cast below, since a context's global object need not be a
  // window.
  if (!IsWindowObject(caller_object)) return;
  Document* caller = static_cast<WindowObject*>(caller_object)->document();
  // The origins are compared on every read, against the document the frame shows now. A frame that
  // navigates to an origin the caller cannot access therefore turns from a document to null, with
  // no exception.
  if (caller == nullptr || !caller->origin().CanAccess(content->origin())) return;
  v8::Local<v8::Value> wrapper = WrapNative(content, info.Holder(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// sandbox: an iframe's sandbox token list (null on a frame element); assigning to it sets the
// list's value, the attribute.
void SandboxGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().SetNull();
  InlineFrameElement* iframe = HolderOf<InlineFrameElement>(info);
  if (iframe == nullptr) return;
  v8::Local<v8::Value> wrapper =
      WrapNative(iframe->sandbox_list(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Unlike the plain text setters, this goes through the token list, which stores the attribute and
// has the iframe recompute its sandbox flags. Null gets no special treatment and is converted to
// text. The allow property, by contrast, is reflected as plain text.
void SandboxSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InlineFrameElement* element = HolderOf<InlineFrameElement>(info);
  if (element == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLIFrameElement", "sandbox");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  element->sandbox_list()->SetValue(value);
}

// rows and cols of a frameset: the attributes' text; assigning sets them, which lays the frames
// out again.
template <const char* kAttribute>
void FrameSetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A frameset does not derive from FrameElementBase, so FrameHolderOf would not find it; rows and
  // cols need this getter and the setter below instead of the shared ones.
  if (FrameSetElement* element = HolderOf<FrameSetElement>(info)) {
    element_bindings::ReturnString(info,
                                   element->GetAttributeByQualifiedName(Attribute<kAttribute>()));
  }
}

template <const char* kAttribute>
void FrameSetSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameSetElement* element = HolderOf<FrameSetElement>(info);
  if (element == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLFrameSetElement", kAttribute);
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // Leaving here keeps the present rows or cols, and so the layout, when the value does not
  // convert.
  if (errors.HadError()) return;
  element->SetAttribute(Attribute<kAttribute>(), value);
}

// Members of both frame elements.
#define FRAME_SHARED_MEMBERS                                                                        \
  {"contentWindow", &ContentWindowGetter, nullptr, nullptr, nullptr, kReader},                      \
      {"contentDocument", &ContentDocumentGetter, nullptr, nullptr, nullptr, kReader},              \
      {"src", &UrlGetter<kSrc>, &TextSetter<kSrc>, nullptr, nullptr, kReader},                      \
      {"name", &TextGetter<kName>, &TextSetter<kName>, nullptr, nullptr, kReader},                  \
      {"scrolling", &TextGetter<kScrolling>, &TextSetter<kScrolling>, nullptr, nullptr, kReader},   \
      {"frameBorder", &TextGetter<kFrameBorder>, &TextSetter<kFrameBorder>, nullptr, nullptr,       \
       kReader},                                                                                    \
      {"longDesc", &UrlGetter<kLongDesc>, &TextSetter<kLongDesc>, nullptr, nullptr, kReader},       \
      {"marginWidth", &TextGetter<kMarginWidth>, &TextSetter<kMarginWidth, true>, nullptr, nullptr, \
       kReader},                                                                                    \
  {                                                                                                 \
    "marginHeight", &TextGetter<kMarginHeight>, &TextSetter<kMarginHeight, true>, nullptr,          \
        nullptr, kReader                                                                            \
  }

// The macro expands to a run of comma-separated entries, so shared and own members form one flat
// array. An entry without a setter, such as contentWindow, is read-only. The quoted name is what
// script sees; the template argument is the attribute behind it.
const MemberEntry kInlineFrameAccessors[] = {
    FRAME_SHARED_MEMBERS,
    {"sandbox", &SandboxGetter, &SandboxSetter, nullptr, nullptr, kReader},
    {"srcdoc", &TextGetter<kSrcdoc>, &TextSetter<kSrcdoc>, nullptr, nullptr, kReader},
    {"allow", &TextGetter<kAllow>, &TextSetter<kAllow>, nullptr, nullptr, kReader},
    {"referrerPolicy", &ReferrerPolicyGetter, &TextSetter<kReferrerPolicy>, nullptr, nullptr,
     kReader},
    {"allowFullscreen", &BooleanGetter<kAllowFullscreen>, &BooleanSetter<kAllowFullscreen>, nullptr,
     nullptr, kReader},
    {"allowPaymentRequest", &BooleanGetter<kAllowPaymentRequest>,
     &BooleanSetter<kAllowPaymentRequest>, nullptr, nullptr, kReader},
    {"width", &TextGetter<kWidth>, &TextSetter<kWidth>, nullptr, nullptr, kReader},
    {"height", &TextGetter<kHeight>, &TextSetter<kHeight>, nullptr, nullptr, kReader},
    {"align", &TextGetter<kAlign>, &TextSetter<kAlign>, nullptr, nullptr, kReader},
};

// A frame has no srcdoc, sandbox or allow property, so 'srcdoc' in frame is false. The srcdoc
// attribute itself still works on a frame through markup or setAttribute, because the shared base
// class handles it.
const MemberEntry kFrameAccessors[] = {
    FRAME_SHARED_MEMBERS,
    {"noResize", &BooleanGetter<kNoResize>, &BooleanSetter<kNoResize>, nullptr, nullptr, kReader},
};

#undef FRAME_SHARED_MEMBERS

// The frameset's other attributes, such as border, bordercolor and noresize, have no property in
// this table; script changes them through setAttribute.
const MemberEntry kFrameSetAccessors[] = {
    {"rows", &FrameSetGetter<kRows>, &FrameSetSetter<kRows>, nullptr, nullptr, kReader},
    {"cols", &FrameSetGetter<kCols>, &FrameSetSetter<kCols>, nullptr, nullptr, kReader},
};

// The count is taken from the array itself, so an entry added to the table is installed without a
// change here.
void InstallInlineFrameElement(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, "HTMLIFrameElement",
                                              kInlineFrameAccessors,
                                              std::size(kInlineFrameAccessors), nullptr, 0);
}

void InstallFrameElement(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, "HTMLFrameElement",
                                              kFrameAccessors, std::size(kFrameAccessors), nullptr,
                                              0);
}

void InstallFrameSetElement(v8::Isolate* isolate, const ScriptWorld& world,
                            v8::Local<v8::FunctionTemplate> t) {
  // Both steps work on the same template and belong in this function: V8 requires a template to be
  // complete before the first function is made from it.
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, "HTMLFrameSetElement",
                                              kFrameSetAccessors, std::size(kFrameSetAccessors),
                                              nullptr, 0);
  // The window's own handlers, which the frameset forwards to its window.
  InstallEventHandlerProperties(isolate, t, HandlerPropertyHolder::kWindowForwardingElement);
}

// The install function is only passed along here, for use when this isolate and world have no
// template for the record yet.
v8::Local<v8::FunctionTemplate> InlineFrameElementTemplate(v8::Isolate* isolate,
                                                           const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &InlineFrameElement::kWrapperTypeRecord,
                                       &InstallInlineFrameElement);
}

v8::Local<v8::FunctionTemplate> FrameElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FrameElement::kWrapperTypeRecord,
                                       &InstallFrameElement);
}

v8::Local<v8::FunctionTemplate> FrameSetElementTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FrameSetElement::kWrapperTypeRecord,
                                       &InstallFrameSetElement);
}

}  // namespace

// Fields are given by position, so their order must match WrapperTypeRecord. There must be just
// one such object per class, because code such as InterfaceOf compares record addresses, not
// contents.
const WrapperTypeRecord InlineFrameElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                                  &InlineFrameElementTemplate,
                                                                  nullptr,
                                                                  &TraceNodeWrappersOf,
                                                                  nullptr,
                                                                  "HTMLIFrameElement",
                                                                  kWrapperClassIdNode << 1,
                                                                  &HtmlElement::kWrapperTypeRecord};

// The parent is HtmlElement, as for the iframe: FrameElementBase has no script interface of its
// own. That is why the shared members are repeated on both prototypes instead of being inherited
// from a common one.
const WrapperTypeRecord FrameElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                            &FrameElementTemplate,
                                                            nullptr,
                                                            &TraceNodeWrappersOf,
                                                            nullptr,
                                                            "HTMLFrameElement",
                                                            kWrapperClassIdNode << 1,
                                                            &HtmlElement::kWrapperTypeRecord};

// Differs from the two records above only in its template function and interface name; wrappers of
// all three classes are traced by the same node function.
const WrapperTypeRecord FrameSetElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &FrameSetElementTemplate,
                                                               nullptr,
                                                               &TraceNodeWrappersOf,
                                                               nullptr,
                                                               "HTMLFrameSetElement",
                                                               kWrapperClassIdNode << 1,
                                                               &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
