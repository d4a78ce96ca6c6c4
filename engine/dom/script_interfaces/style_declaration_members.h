// The members every script interface of a style declaration (CSSStyleDeclaration) has, for any
// declaration class with GetPropertyValue, GetPropertyPriority, GetPropertyShorthand,
// IsPropertyImplicit, SetProperty, RemoveProperty, Item, CssText, SetCssText and Length:
// getPropertyValue, getPropertyPriority, getPropertyShorthand, isPropertyImplicit, setProperty,
// removeProperty and item on the prototype, then the cssText and length accessors, with named
// access to the properties (style.color, style.marginTop = "2px") for declaration classes that
// also have GetPropertyTextById and SetPropertyById.
//
//   InstallStyleDeclarationMembers<PropertySetDeclaration>(isolate, world, t, signature);
//   InstallStyleDeclarationNamedAccess<PropertySetDeclaration>(t);
//
// The mutators run in a custom-element reactions scope: writing an inline declaration changes its
// element's style attribute. Main thread.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_STYLE_DECLARATION_MEMBERS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_STYLE_DECLARATION_MEMBERS_H_

#include <stdint.h>
#include <v8.h>

#include <iterator>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"

namespace engine {

inline constexpr char kStyleDeclarationInterfaceName[] = "CSSStyleDeclaration";

namespace style_declaration_members {

template <typename Declaration>
Declaration* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Declaration*>(NativeOfWrapper(info.Holder()));
}

// The string argument at `index`: a type error when it is missing, unless `optional` (missing or
// undefined is then the empty string).
inline bool TextArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index, bool optional,
                         BindingErrorState* errors, RefString* out) {
  if (info.Length() <= index || (optional && info[index]->IsUndefined())) {
    if (optional) {
      MakeRefString(out, "");
      return true;
    }
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return false;
  }
  *out = ConvertToRefString(info.GetIsolate(), info[index], *errors);
  return !errors->HadError();
}

template <typename Declaration>
void GetPropertyValueMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kStyleDeclarationInterfaceName,
                           "getPropertyValue");
  RefString name;
  if (!TextArgument(info, 0, false, &errors, &name)) return;
  SetReturnString(info.GetReturnValue(), Holder<Declaration>(info)->GetPropertyValue(name));
}

template <typename Declaration>
void GetPropertyPriorityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kStyleDeclarationInterfaceName,
                           "getPropertyPriority");
  RefString name;
  if (!TextArgument(info, 0, false, &errors, &name)) return;
  SetReturnString(info.GetReturnValue(), Holder<Declaration>(info)->GetPropertyPriority(name));
}

template <typename Declaration>
void GetPropertyShorthandMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kStyleDeclarationInterfaceName,
                           "getPropertyShorthand");
  RefString name;
  if (!TextArgument(info, 0, false, &errors, &name)) return;
  SetReturnString(info.GetReturnValue(), Holder<Declaration>(info)->GetPropertyShorthand(name));
}

template <typename Declaration>
void IsPropertyImplicitMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kStyleDeclarationInterfaceName,
                           "isPropertyImplicit");
  RefString name;
  if (!TextArgument(info, 0, false, &errors, &name)) return;
  info.GetReturnValue().Set(Holder<Declaration>(info)->IsPropertyImplicit(name));
}

template <typename Declaration>
void SetPropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kStyleDeclarationInterfaceName,
                           "setProperty");
  RefString name;
  RefString value;
  RefString priority;
  if (!TextArgument(info, 0, false, &errors, &name) ||
      !TextArgument(info, 1, false, &errors, &value) ||
      !TextArgument(info, 2, true, &errors, &priority)) {
    return;
  }
  Holder<Declaration>(info)->SetProperty(name, value, priority);
}

template <typename Declaration>
void RemovePropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kStyleDeclarationInterfaceName,
                           "removeProperty");
  RefString name;
  if (!TextArgument(info, 0, false, &errors, &name)) return;
  SetReturnString(info.GetReturnValue(), Holder<Declaration>(info)->RemoveProperty(name));
}

template <typename Declaration>
void ItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kStyleDeclarationInterfaceName,
                           "item");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  uint32_t index = info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  SetReturnString(info.GetReturnValue(), Holder<Declaration>(info)->Item(index));
}

template <typename Declaration>
void CssTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder<Declaration>(info)->CssText());
}

template <typename Declaration>
void CssTextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kStyleDeclarationInterfaceName,
                           "cssText");
  RefString text;
  if (!TextArgument(info, 0, false, &errors, &text)) return;
  Holder<Declaration>(info)->SetCssText(text);
}

template <typename Declaration>
void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnUnsigned32(info.GetReturnValue(), Holder<Declaration>(info)->Length());
}

// The property id a script name stands for ("backgroundColor", "webkitBoxFlex", "float" as
// "cssFloat", a dashed name as it is); 0 for a name that is no property or holds a lone surrogate.
inline int32_t PropertyIdOfScriptName(v8::Isolate* isolate, v8::Local<v8::Name> name) {
  if (!name->IsString()) return 0;
  BindingErrorState ignored(isolate, kSetterContext, kStyleDeclarationInterfaceName, "property");
  RefString text = ConvertToRefString(isolate, name, ignored);
  if (ignored.HadError() || text.IsNull()) return 0;
  return DomServices::Current().style->PropertyIdFromScriptName(text);
}

template <typename Declaration>
Declaration* NamedHolder(const v8::PropertyCallbackInfo<v8::Value>& info) {
  return static_cast<Declaration*>(NativeOfWrapper(info.Holder()));
}

// Named reads and writes (style.color) reach the properties; every other name is left to the
// object itself, and members of the interface are found before the handler runs.
template <typename Declaration>
void NamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  int32_t property = PropertyIdOfScriptName(info.GetIsolate(), name);
  if (property == 0) return;
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(),
      RefStringSpan::FromRefString(NamedHolder<Declaration>(info)->GetPropertyTextById(property))));
}

template <typename Declaration>
void NamedSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<v8::Value>& info) {
  int32_t property = PropertyIdOfScriptName(info.GetIsolate(), name);
  if (property == 0) return;
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kStyleDeclarationInterfaceName,
                           "property");
  RefString text;
  if (value->IsNullOrUndefined()) {
    MakeRefString(&text, "");
  } else {
    text = ConvertToRefString(info.GetIsolate(), value, errors);
    if (errors.HadError()) return;
  }
  NamedHolder<Declaration>(info)->SetPropertyById(property, text);
  info.GetReturnValue().Set(value);
}

// `"marginTop" in style` holds for every property name.
inline void NamedQuery(v8::Local<v8::Name> name,
                       const v8::PropertyCallbackInfo<v8::Integer>& info) {
  if (PropertyIdOfScriptName(info.GetIsolate(), name) == 0) return;
  info.GetReturnValue().Set(static_cast<int32_t>(v8::None));
}

// Enumeration lists every property's script name, sorted by code unit.
inline void NamedEnumerator(const v8::PropertyCallbackInfo<v8::Array>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Array> array;
  if (RefStringsToEngineArray(isolate, DomServices::Current().style->PropertyScriptNames())
          .ToLocal(&array)) {
    info.GetReturnValue().Set(array);
  }
}

}  // namespace style_declaration_members

// Defines the shared members on `t`, whose interface name and field count the caller has set up.
template <typename Declaration>
void InstallStyleDeclarationMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                    v8::Local<v8::FunctionTemplate> t,
                                    v8::Local<v8::Signature> signature) {
  namespace members = style_declaration_members;
  constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
  constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
  static const MemberEntry kAccessors[] = {
      {"cssText", &members::CssTextGetter<Declaration>, &members::CssTextSetter<Declaration>,
       nullptr, nullptr, kReader},
      {"length", &members::LengthGetter<Declaration>, nullptr, nullptr, nullptr, kReader},
  };
  static const MethodEntry kMethods[] = {
      {"getPropertyValue", &members::GetPropertyValueMethod<Declaration>, 1, kMethod},
      {"getPropertyPriority", &members::GetPropertyPriorityMethod<Declaration>, 1, kMethod},
      {"getPropertyShorthand", &members::GetPropertyShorthandMethod<Declaration>, 1, kMethod},
      {"isPropertyImplicit", &members::IsPropertyImplicitMethod<Declaration>, 1, kMethod},
      {"setProperty", &members::SetPropertyMethod<Declaration>, 2, kMethod},
      {"removeProperty", &members::RemovePropertyMethod<Declaration>, 1, kMethod},
      {"item", &members::ItemMethod<Declaration>, 1, kMethod},
  };
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

// Installs named access to the properties on `t`'s instances: reads give a property's text (the
// empty text when the declaration lacks it), writes set it from text (an empty text, null or
// undefined removes it), and `in` and enumeration see every property's script name.
template <typename Declaration>
void InstallStyleDeclarationNamedAccess(v8::Local<v8::FunctionTemplate> t) {
  namespace members = style_declaration_members;
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &members::NamedGetter<Declaration>, &members::NamedSetter<Declaration>, &members::NamedQuery,
      nullptr, &members::NamedEnumerator, {},
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
}

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_STYLE_DECLARATION_MEMBERS_H_
