// The script interface of an element's inline style declaration (CSSStyleDeclaration):
// getPropertyValue, setProperty, removeProperty, cssText and length.

#include <v8.h>

#include <string>

#include "engine/bindings/binding_error_state.h"
#include "engine/bindings/interface_template.h"
#include "engine/bindings/script_string_cache.h"
#include "engine/bindings/script_value_conversion.h"
#include "engine/dom/custom_element_reactions_stack.h"
#include "engine/dom/inline_style_declaration.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterfaceName[] = "CSSStyleDeclaration";

InlineStyleDeclaration* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast is unchecked and relies on the receiver being an object of this interface; Install
  // hands the member definitions a signature of the template for that purpose.
  return static_cast<InlineStyleDeclaration*>(NativeOfWrapper(info.Holder()));
}

void ReturnText(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

// The string argument at `index`: a type error when it is missing.
bool TextArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                  BindingErrorState* errors, RefString* out) {
  // An argument passed as undefined still counts as present. For setProperty("color") the check at
  // index 1 finds a length of 1, so the error message is built from 2 needed and 1 given.
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return false;
  }
  *out = ConvertToRefString(info.GetIsolate(), info[index], *errors);
  // Converting a script value to a string can fail, for instance when its toString throws. False
  // tells the caller to return at once and leave the error to script.
  return !errors->HadError();
}

void GetPropertyValueMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName,
                           "getPropertyValue");
  RefString name;
  if (!TextArgument(info, 0, &errors, &name)) return;
  ReturnText(info, Holder(info)->GetPropertyValue(name));
}

void SetPropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Locals are destroyed in reverse order, so this scope, declared first, closes last: after the
  // style write and after the error state is gone. The other methods that change the style open it
  // in the same place.
  CustomElementReactionsScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "setProperty");
  RefString name;
  RefString value;
  // Both arguments are converted before the style is touched, so a failure in either leaves the
  // declaration as it was. A missing or failing name also keeps the value from being converted.
  if (!TextArgument(info, 0, &errors, &name) || !TextArgument(info, 1, &errors, &value)) return;
  Holder(info)->SetProperty(name, value);
}

void RemovePropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CustomElementReactionsScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "removeProperty");
  RefString name;
  if (!TextArgument(info, 0, &errors, &name)) return;
  // The text returned is the one the property had before the removal; it is empty for an unknown
  // name.
  ReturnText(info, Holder(info)->RemoveProperty(name));
}

void CssTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnText(info, Holder(info)->CssText());
}

void CssTextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CustomElementReactionsScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "cssText");
  RefString text;
  if (!TextArgument(info, 0, &errors, &text)) return;
  Holder(info)->SetCssText(text);
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder(info)->Length());
}

// The property a script name stands for: a camel-case name ("backgroundColor") in its dashed
// form ("background-color"), a leading "webkit" as the "-webkit-" prefix, "cssFloat" as "float";
// a dashed name as it is. The null string for a name that holds anything but ASCII.
RefString PropertyNameOfScriptName(v8::Isolate* isolate, v8::Local<v8::String> name) {
  v8::String::Utf8Value utf8(isolate, name);
  // V8 leaves the pointer null when the name could not be converted.
  if (*utf8 == nullptr) return RefString();
  std::string script_name(*utf8, utf8.length());
  // Without this case the loop below would turn the name into "css-float".
  if (script_name == "cssFloat") script_name = "float";
  std::string dashed;
  size_t start = 0;
  for (const char* prefix : {"webkit", "Webkit"}) {
    // For "webkitTransform" the character at 6 is 'T', so the result starts as "-webkit" and the
    // loop goes on from there to give "-webkit-transform"; the loop alone would give
    // "webkit-transform" with no leading dash. Both prefixes are six characters long, and the size
    // test keeps index 6 inside the name. A name such as "webkitfoo" does not match and is copied
    // as it is.
    if (script_name.rfind(prefix, 0) == 0 && script_name.size() > 6 && script_name[6] >= 'A' &&
        script_name[6] <= 'Z') {
      dashed = "-webkit";
      start = 6;
    }
  }
  for (size_t i = start; i < script_name.size(); ++i) {
    char c = script_name[i];
    // Plain char may be signed, in which case bytes from 0x80 up are negative; the cast makes the
    // comparison work on either kind of platform.
    if (static_cast<unsigned char>(c) >= 0x80) return RefString();
    // A capital at the very start gets its dash too, so "Color" becomes "-color" and is not taken
    // for "color".
    if (c >= 'A' && c <= 'Z') {
      dashed += '-';
      dashed += static_cast<char>(c - 'A' + 'a');
    } else {
      dashed += c;
    }
  }
  RefString text;
  MakeRefStringFromUtf8(&text, dashed.data(), dashed.size());
  return text;
}

// Named reads and writes (element.style.color) reach the properties; every other name is left to
// the object itself, and members of the interface are found before the handler runs.
void NamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Returning without setting a return value tells V8 that the handler did not take the access,
  // and the ordinary lookup goes on.
  if (!name->IsString()) return;
  RefString property = PropertyNameOfScriptName(info.GetIsolate(), name.As<v8::String>());
  // The null string for a non-ASCII name is sorted out before the style hooks are asked about it.
  if (property.IsNull() || !InlineStyleDeclaration::IsPropertyName(property)) return;
  auto* declaration = static_cast<InlineStyleDeclaration*>(NativeOfWrapper(info.Holder()));
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(declaration->GetPropertyValue(property))));
}

void NamedSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  RefString property = PropertyNameOfScriptName(info.GetIsolate(), name.As<v8::String>());
  // A name that is no property is not taken here, so V8 stores it on the object as an ordinary
  // script property: element.style.foo = 1 can be read back but never reaches the style.
  if (property.IsNull() || !InlineStyleDeclaration::IsPropertyName(property)) return;
  // Opened only once the name is known to be a property, so ordinary stores on the object do
  // without it.
  CustomElementReactionsScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "property");
  RefString text;
  // Null and undefined skip the string conversion, which would hand the words "null" or
  // "undefined" to the style as a value.
  if (value->IsNullOrUndefined()) {
    MakeRefString(&text, "");
  } else {
    text = ConvertToRefString(info.GetIsolate(), value, errors);
    if (errors.HadError()) return;
  }
  static_cast<InlineStyleDeclaration*>(NativeOfWrapper(info.Holder()))->SetProperty(property, text);
  // Setting a return value marks the write as handled. Without it V8 would also store the value on
  // the object itself, and the non-masking getter would then be passed over in favour of that
  // stored value.
  info.GetReturnValue().Set(value);
}

// The length entry has no setter.
const MemberEntry kAccessors[] = {
    {"cssText", &CssTextGetter, &CssTextSetter, nullptr, nullptr, kReader},
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
};

// The number is the count of arguments a method needs and has to agree with its TextArgument
// calls: setProperty reads indexes 0 and 1, hence 2.
const MethodEntry kMethods[] = {
    {"getPropertyValue", &GetPropertyValueMethod, 1, kMethod},
    {"setProperty", &SetPropertyMethod, 2, kMethod},
    {"removeProperty", &RemovePropertyMethod, 1, kMethod},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
  // The handler sits on the instances, while the members above go on the prototype. Non-masking
  // makes V8 consult it only when the name is found neither on the object nor along its prototype
  // chain; otherwise each call of getPropertyValue would pass through it first. The three null
  // callbacks are the query, the deleter and the enumerator, so the handler itself offers no names
  // to a for-in loop.
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &NamedGetter, &NamedSetter, nullptr, nullptr, nullptr, {},
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
}

v8::Local<v8::FunctionTemplate> DeclarationTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  // The template is asked for by the address of the type record, and the record points back to
  // this function, so either one leads to the other. Install does the setting up when a template
  // has to be made.
  return FindOrCreateInterfaceTemplate(isolate, world, &InlineStyleDeclaration::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

const WrapperTypeRecord InlineStyleDeclaration::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &DeclarationTemplate,     nullptr, nullptr, nullptr,
    "CSSStyleDeclaration",  kWrapperClassIdOther << 1};

}  // namespace engine
