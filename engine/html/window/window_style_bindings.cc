/*
 * Connects script calls on the window and on its CSS object to the document's style code. The
 * method callbacks share a pattern: check the arguments, convert them to native values, find the
 * window or document if one is needed, then return a wrapped object, a boolean or null.
 * Conversions can run page script and throw, so a callback leaves as soon as one fails and lets
 * the exception travel to the caller. InstallWindowStyleMembers places everything on the window's
 * instance template, so the members become own properties of each global rather than of its
 * prototype.
 */
#include "engine/html/window/window_style_bindings.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/cssom/custom_property_registration.h"
#include "engine/css/cssom/document_media_matcher.h"
#include "engine/css/cssom/font_face.h"
#include "engine/css/cssom/media_query_list.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/supports_property_value.h"
#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/cssom/typed_transform_value.h"
#include "engine/css/cssom/typed_unparsed_value.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/supports_condition_parser.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/frame_media_object.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// Puts a method on the instance, in the main world and in the others alike.
constexpr uint32_t kWindowMethod = kMemberOnInstance | kMethodMainWorld | kMethodOtherWorlds;

// The window an operation was called on: its receiver, else the calling context's window.
WindowObject* CalledWindow(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* object = ToWindowObject(info.GetIsolate(), info.This());
  // Reached when the receiver is not a window; the context that is current during the call then
  // supplies one.
  if (object == nullptr) object = WindowObjectOfContext(info.GetIsolate()->GetCurrentContext());
  // The kind is checked before the downcast, so callers get a real WindowObject or null and must
  // handle null.
  return object != nullptr && IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

// Hands a native object to script, wrapped against the current context's global. When wrapping
// yields an empty handle the return value is left unset, so script sees undefined unless an
// exception is pending.
void ReturnWrapper(const v8::FunctionCallbackInfo<v8::Value>& info, WrappableObject* object) {
  v8::Local<v8::Value> wrapper =
      WrapNative(object, info.GetIsolate()->GetCurrentContext()->Global(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// getComputedStyle(element, pseudoElement): a new read-only declaration of the element's style.
void GetComputedStyleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Window", "getComputedStyle");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // This test has to come before the cast below: NativeOfWrapper returns an untyped native, and
  // only HasInstance shows that it is an Element.
  if (!EngineInstanceData::From(isolate)->HasInstance(&Element::kWrapperTypeRecord, info[0])) {
    errors.ThrowTypeError(ArgumentTypeMessage(1, "Element").c_str());
    return;
  }
  auto* element = static_cast<Element*>(NativeOfWrapper(info[0].As<v8::Object>()));
  RefString pseudo;
  // Null and undefined count as no pseudo-element. Without this test they would be converted like
  // any other value and could arrive as the words "null" or "undefined".
  if (info.Length() >= 2 && !info[1]->IsUndefined() && !info[1]->IsNull()) {
    pseudo = ConvertToRefString(isolate, info[1], errors);
    // The conversion may call the argument's own toString, which can throw; going on would run
    // style code with an exception pending.
    if (errors.HadError()) return;
  }
  ReturnWrapper(info, ComputedStyleDeclaration::Construct(element, false, pseudo));
}

// getMatchedCSSRules(element, pseudoElement): the author rules that match, or null.
void GetMatchedCssRulesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Window", "getMatchedCSSRules");
  Element* element = nullptr;
  // Unlike getComputedStyle, a missing, null or undefined element is accepted here and reaches
  // MatchedStyleRules as a null pointer. Any other value that is not an Element is a type error.
  if (info.Length() >= 1 && !info[0]->IsNullOrUndefined()) {
    if (!EngineInstanceData::From(isolate)->HasInstance(&Element::kWrapperTypeRecord, info[0])) {
      errors.ThrowTypeError(ArgumentTypeMessage(1, "Element").c_str());
      return;
    }
    element = static_cast<Element*>(NativeOfWrapper(info[0].As<v8::Object>()));
  }
  RefString pseudo;
  if (info.Length() >= 2 && !info[1]->IsUndefined() && !info[1]->IsNull()) {
    pseudo = ConvertToRefString(isolate, info[1], errors);
    if (errors.HadError()) return;
  }
  WindowObject* window = CalledWindow(info);
  CssRuleList* rules = window != nullptr ? window->MatchedStyleRules(element, pseudo) : nullptr;
  // Null covers both a call for which no window was found and a window that returned no list.
  if (rules == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  ReturnWrapper(info, rules);
}

// matchMedia(query): a new media query list of the window's document.
void MatchMediaMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Window", "matchMedia");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // The query is converted before the window is looked up, so a throwing toString is reported even
  // where the result would have been null.
  RefString text = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  WindowObject* window = CalledWindow(info);
  Document* document = window != nullptr ? window->document() : nullptr;
  DocumentMediaMatcher* matcher =
      document != nullptr ? DocumentMediaMatcher::For(*document) : nullptr;
  // One test answers for the whole chain: no window, no document or no matcher each give script
  // null instead of an exception.
  if (matcher == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  ReturnWrapper(info, matcher->MatchMedia(text));
}

// A member of a dictionary argument: 1 present, 0 absent, -1 failed (the getter threw, or a
// required member is absent and a type error is thrown).
int DictionaryMember(v8::Isolate* isolate, v8::Local<v8::Object> dictionary, const char* name,
                     bool required, BindingErrorState* errors, v8::Local<v8::Value>* out) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Get can run a getter or a proxy trap. On a throw the handle stays empty and the script's own
  // exception is left pending, so no second error is raised here.
  if (!dictionary->Get(context, MemberName(isolate, name)).ToLocal(out)) return -1;
  // Only undefined counts as absent. A member set to null is present: {inherits: null} returns 1
  // and then reads as false.
  if (!(*out)->IsUndefined()) return 1;
  if (!required) return 0;
  errors->ThrowTypeError(
      DictionaryMemberMessage("PropertyDefinition", name, kMemberMustBeGiven).c_str());
  return -1;
}

// CSS.registerProperty({name, syntax, inherits, initialValue}).
void RegisterPropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "CSS", "registerProperty");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // Any object passes, arrays and functions included; what they lack shows up when the required
  // members are read.
  if (!info[0]->IsObject()) {
    errors.ThrowTypeError(ArgumentTypeMessage(1, "PropertyDefinition").c_str());
    return;
  }
  v8::Local<v8::Object> dictionary = info[0].As<v8::Object>();
  CustomPropertyDescriptor descriptor;
  v8::Local<v8::Value> value;
  // Members are read in their dictionary's order: inherits, initialValue, name, syntax.
  if (DictionaryMember(isolate, dictionary, "inherits", true, &errors, &value) < 0) return;
  // Follows JavaScript truthiness and cannot throw, so the string "false" gives true.
  descriptor.inherits = value->BooleanValue(isolate);
  int found = DictionaryMember(isolate, dictionary, "initialValue", false, &errors, &value);
  if (found < 0) return;
  // When the member is absent the descriptor keeps the value it was constructed with, and
  // RegisterCustomProperty receives that.
  if (found > 0) {
    descriptor.initial_value = ConvertToRefString(isolate, value, errors);
    if (errors.HadError()) return;
  }
  if (DictionaryMember(isolate, dictionary, "name", true, &errors, &value) < 0) return;
  descriptor.name = ConvertToRefString(isolate, value, errors);
  if (errors.HadError()) return;
  found = DictionaryMember(isolate, dictionary, "syntax", false, &errors, &value);
  if (found < 0) return;
  if (found > 0) {
    descriptor.syntax = ConvertToRefString(isolate, value, errors);
    if (errors.HadError()) return;
  }
  // The receiver here is the plain CSS object, not a window, so the window has to come from the
  // current context.
  WrappableObject* global = WindowObjectOfContext(isolate->GetCurrentContext());
  WindowObject* window =
      global != nullptr && IsWindowObject(global) ? static_cast<WindowObject*>(global) : nullptr;
  Document* document = window != nullptr ? window->document() : nullptr;
  // Tested only after the whole dictionary is read, so a bad member is reported ahead of a missing
  // document.
  if (document == nullptr) {
    errors.ThrowDomException(kInvalidStateErrorCode, "The window has no document.");
    return;
  }
  (void)RegisterCustomProperty(*document, descriptor, &errors);
}

// CSS.supports(condition) or CSS.supports(property, value).
void SupportsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "CSS", "supports");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString first = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // The form is chosen by the number of arguments, not by their values: supports("color",
  // undefined) has two, so it takes the property and value path with undefined converted to text.
  if (info.Length() == 1) {
    info.GetReturnValue().Set(EvaluateSupportsConditionText(first, *StyleParserContext::Default()));
    return;
  }
  RefString value = ConvertToRefString(isolate, info[1], errors);
  if (errors.HadError()) return;
  info.GetReturnValue().Set(EvaluateSupportsPropertyValue(first, value));
}

// window.styleMedia: the window's media object, the same one at every read.
void StyleMediaGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  // A holder with fewer than two internal fields is not a wrapper, and NativeOfWrapper must not
  // read it. The getter then returns undefined without throwing.
  if (info.Holder()->InternalFieldCount() < 2) return;
  auto* object = static_cast<WrappableObject*>(NativeOfWrapper(info.Holder()));
  if (object == nullptr || !IsWindowObject(object)) return;
  v8::Local<v8::Value> wrapper = WrapNative(static_cast<WindowObject*>(object)->GetStyleMember(),
                                            info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MethodEntry kStyleMethods[] = {
    {"getComputedStyle", &GetComputedStyleMethod, 1, kWindowMethod},
    {"matchMedia", &MatchMediaMethod, 1, kWindowMethod},
    {"getMatchedCSSRules", &GetMatchedCssRulesMethod, 0, kWindowMethod},
};

}  // namespace

void InstallWindowStyleMembers(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> window_template) {
  v8::Local<v8::ObjectTemplate> instance_template = window_template->InstanceTemplate();
  // The signature is left empty, so V8 does not reject foreign receivers; CalledWindow and its
  // fallback decide which window is meant.
  DefineMethods(isolate, world, instance_template, window_template->PrototypeTemplate(),
                window_template, {}, kStyleMethods, std::size(kStyleMethods));
  instance_template->SetAccessor(MemberName(isolate, "styleMedia"), &StyleMediaGetter, nullptr, {},
                                 v8::DEFAULT, v8::ReadOnly);
  // The CSS namespace: a plain object per global.
  v8::Local<v8::ObjectTemplate> css = v8::ObjectTemplate::New(isolate);
  // The trailing 1 is the function's length property as script sees it. CSS.supports has it too,
  // though it also takes a second argument.
  css->Set(MemberName(isolate, "registerProperty"),
           v8::FunctionTemplate::New(isolate, &RegisterPropertyMethod, {}, {}, 1));
  css->Set(MemberName(isolate, "supports"),
           v8::FunctionTemplate::New(isolate, &SupportsMethod, {}, {}, 1));
  // DontEnum keeps the namespace out of for-in loops over the window; the interface objects below
  // are set the same way.
  instance_template->Set(MemberName(isolate, "CSS"), css, v8::DontEnum);
  instance_template->Set(MemberName(isolate, "FontFace"),
                         FontFace::kWrapperTypeRecord.template_getter(isolate, world),
                         v8::DontEnum);
  // The typed style value interfaces.
  for (const WrapperTypeRecord* record :
       {&TypedStyleValue::kWrapperTypeRecord, &TypedKeywordValue::kWrapperTypeRecord,
        &TypedNumericValue::kWrapperTypeRecord, &TypedUnitValue::kWrapperTypeRecord,
        &TypedUnparsedValue::kWrapperTypeRecord, &TypedVariableReference::kWrapperTypeRecord,
        &TypedTransformValue::kWrapperTypeRecord, &TypedTransformComponent::kWrapperTypeRecord,
        &TypedTranslate::kWrapperTypeRecord, &TypedRotate::kWrapperTypeRecord,
        &TypedScale::kWrapperTypeRecord, &TypedSkew::kWrapperTypeRecord,
        &TypedPerspective::kWrapperTypeRecord, &TypedMatrixComponent::kWrapperTypeRecord}) {
    // The property name comes from the record itself, so exposing a further interface takes only
    // another entry in the list above.
    instance_template->Set(MemberName(isolate, record->interface_name),
                           record->template_getter(isolate, world), v8::DontEnum);
  }
}

}  // namespace engine
