// The script interface of the script element, HTMLScriptElement: src (read as the resolved URL;
// one that does not resolve reads as its text), the reflected type, charset, crossOrigin,
// integrity and referrerPolicy, the booleans defer and noModule, async (true while the element's
// force-async flag holds; setting it clears the flag) and text, the text of the element's own text
// children (setting it replaces the children). Each setter writes the attribute, so a property set
// acts as the matching setAttribute: a src given to a script made by script is fetched once the
// element is connected. Main thread only.

#include <v8.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/html_script_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::TraceNodeWrappersOf;

// Shared by every entry of kScriptAccessors, those with setters included: the accessors sit on the
// prototype and exist in the main world and in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// These names are arrays with static storage because they serve as template arguments, which a
// string literal cannot. They are attribute names in lower case; the property spelling, such as
// crossOrigin for crossorigin, stands in the accessor table.
constexpr char kScriptInterface[] = "HTMLScriptElement";
constexpr char kSrc[] = "src";
constexpr char kType[] = "type";
constexpr char kCharset[] = "charset";
constexpr char kCrossOrigin[] = "crossorigin";
constexpr char kIntegrity[] = "integrity";
constexpr char kReferrerPolicy[] = "referrerpolicy";
constexpr char kDefer[] = "defer";
constexpr char kNoModule[] = "nomodule";
using Reflected = element_bindings::ReflectedAttributes<ScriptElement, kScriptInterface>;

void SrcGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScriptElement* script = HolderOf<ScriptElement>(info);
  if (script == nullptr) return;
  std::string url = script->Src();
  // An empty result stands for a src that does not resolve, and the attribute's own text is
  // answered instead.
  if (url.empty()) {
    ReturnString(info, script->GetAttributeByQualifiedName(Reflected::Name<kSrc>()));
    return;
  }
  v8::Local<v8::String> text;
  // The length is passed explicitly, so the text need not end in a null character. A string too
  // long for the script engine gives no handle, and then no return value is set.
  if (v8::String::NewFromUtf8(info.GetIsolate(), url.data(), v8::NewStringType::kNormal,
                              static_cast<int>(url.size()))
          .ToLocal(&text)) {
    info.GetReturnValue().Set(text);
  }
}

// One function is generated for each attribute, since the callback is not told which property was
// read. Presence alone counts: defer="false" still reads as true.
template <const char* kAttribute>
void BooleanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ScriptElement* script = HolderOf<ScriptElement>(info)) {
    info.GetReturnValue().Set(script->HasAttribute(Reflected::Name<kAttribute>()));
  }
}

template <const char* kAttribute>
void BooleanSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScriptElement* script = HolderOf<ScriptElement>(info);
  if (script == nullptr || info.Length() < 1) return;
  script->SetBooleanAttribute(Reflected::Name<kAttribute>(),
                              info[0]->BooleanValue(info.GetIsolate()));
}

// Not a BooleanGetter, because the attribute alone does not decide the answer: the element's
// force-async flag does too.
void AsyncGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ScriptElement* script = HolderOf<ScriptElement>(info)) {
    info.GetReturnValue().Set(script->IsAsync());
  }
}

// Goes through SetAsync rather than the plain boolean setter, as the force-async flag has to
// change along with the attribute.
void AsyncSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScriptElement* script = HolderOf<ScriptElement>(info);
  if (script == nullptr || info.Length() < 1) return;
  script->SetAsync(info[0]->BooleanValue(info.GetIsolate()));
}

void TextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ScriptElement* script = HolderOf<ScriptElement>(info))
    ReturnString(info, script->ScriptText());
}

void TextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScriptElement* script = HolderOf<ScriptElement>(info);
  if (script == nullptr || info.Length() < 1) return;
  // Conversion to a string can fail, for instance on a symbol or when an object's toString throws.
  // The error state carries the interface and property names for the message.
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kScriptInterface, "text");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // Leaves before the children are touched, so a failed conversion keeps the old script text.
  if (errors.HadError()) return;
  script->SetTextContent(value);
}

// Each entry pairs a property name with its getter and setter. For src the two differ in kind: the
// setter stores the text as given, while the getter answers the resolved URL, so setting "a.js"
// does not normally read back as "a.js".
const MemberEntry kScriptAccessors[] = {
    {"src", &SrcGetter, &Reflected::Set<kSrc>, nullptr, nullptr, kReader},
    {"type", &Reflected::Get<kType>, &Reflected::Set<kType>, nullptr, nullptr, kReader},
    {"charset", &Reflected::Get<kCharset>, &Reflected::Set<kCharset>, nullptr, nullptr, kReader},
    {"crossOrigin", &Reflected::Get<kCrossOrigin>, &Reflected::Set<kCrossOrigin>, nullptr, nullptr,
     kReader},
    {"integrity", &Reflected::Get<kIntegrity>, &Reflected::Set<kIntegrity>, nullptr, nullptr,
     kReader},
    {"referrerPolicy", &Reflected::Get<kReferrerPolicy>, &Reflected::Set<kReferrerPolicy>, nullptr,
     nullptr, kReader},
    {"defer", &BooleanGetter<kDefer>, &BooleanSetter<kDefer>, nullptr, nullptr, kReader},
    {"noModule", &BooleanGetter<kNoModule>, &BooleanSetter<kNoModule>, nullptr, nullptr, kReader},
    {"async", &AsyncGetter, &AsyncSetter, nullptr, nullptr, kReader},
    {"text", &TextGetter, &TextSetter, nullptr, nullptr, kReader},
};

void InstallScriptElement(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  // Fetches the HtmlElement template for the same world and passes it as the parent, so script
  // elements inherit its members.
  SetUpInterfaceTemplate(isolate, t, kScriptInterface,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // The signature makes the script engine reject a receiver that was not created from this
  // template or one derived from it, before a callback runs. It is made from t and so belongs to
  // this isolate and world.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kScriptAccessors, std::size(kScriptAccessors));
}

// The type record below points back to this function, as HtmlElement's record does to its own
// getter, which is how a derived interface reaches its parent's template.
v8::Local<v8::FunctionTemplate> ScriptElementTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ScriptElement::kWrapperTypeRecord,
                                       &InstallScriptElement);
}

}  // namespace

// Defined outside the unnamed namespace because it is a member of ScriptElement, but in this
// source file, where the template function it points to is visible. The last entry names
// HtmlElement's record, the same parent that InstallScriptElement gives the template; a change of
// parent has to be made in both places.
const WrapperTypeRecord ScriptElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &ScriptElementTemplate,
                                                             nullptr,
                                                             &TraceNodeWrappersOf,
                                                             nullptr,
                                                             kScriptInterface,
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
