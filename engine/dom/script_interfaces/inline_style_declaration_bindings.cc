// The script interface of an element's inline style declaration (CSSStyleDeclaration): the
// members every declaration has (style_declaration_members.h) and named access to the properties
// (element.style.color).

#include <v8.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/rendering/inline_style_declaration.h"
#include "engine/dom/script_interfaces/style_declaration_members.h"

namespace engine {
namespace {

constexpr const char* kInterfaceName = kStyleDeclarationInterfaceName;

// The property id a script name stands for ("backgroundColor", "webkitBoxFlex", "float" as
// "cssFloat", a dashed name as it is); 0 for a name that is no property or holds a lone surrogate.
int32_t PropertyIdOfScriptName(v8::Isolate* isolate, v8::Local<v8::Name> name) {
  if (!name->IsString()) return 0;
  BindingErrorState ignored(isolate, kSetterContext, kInterfaceName, "property");
  RefString text = ConvertToRefString(isolate, name, ignored);
  if (ignored.HadError() || text.IsNull()) return 0;
  return DomServices::Current().style->PropertyIdFromScriptName(text);
}

InlineStyleDeclaration* NamedHolder(const v8::PropertyCallbackInfo<v8::Value>& info) {
  return static_cast<InlineStyleDeclaration*>(NativeOfWrapper(info.Holder()));
}

// Named reads and writes (element.style.color) reach the properties; every other name is left to
// the object itself, and members of the interface are found before the handler runs.
void NamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  int32_t property = PropertyIdOfScriptName(info.GetIsolate(), name);
  if (property == 0) return;
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(),
      RefStringSpan::FromRefString(NamedHolder(info)->GetPropertyTextById(property))));
}

void NamedSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<v8::Value>& info) {
  int32_t property = PropertyIdOfScriptName(info.GetIsolate(), name);
  if (property == 0) return;
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "property");
  RefString text;
  if (value->IsNullOrUndefined()) {
    MakeRefString(&text, "");
  } else {
    text = ConvertToRefString(info.GetIsolate(), value, errors);
    if (errors.HadError()) return;
  }
  NamedHolder(info)->SetPropertyById(property, text);
  info.GetReturnValue().Set(value);
}

// `"marginTop" in element.style` holds for every property name.
void NamedQuery(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Integer>& info) {
  if (PropertyIdOfScriptName(info.GetIsolate(), name) == 0) return;
  info.GetReturnValue().Set(static_cast<int32_t>(v8::None));
}

// Enumeration lists every property's script name, sorted by code unit.
void NamedEnumerator(const v8::PropertyCallbackInfo<v8::Array>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<RefString> names = DomServices::Current().style->PropertyScriptNames();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(names.size()));
  for (uint32_t i = 0; i < names.size(); ++i) {
    v8::Local<v8::String> item =
        RefStringToEngineString(isolate, RefStringSpan::FromRefString(names[i]));
    if (!array->Set(context, i, item).FromMaybe(false)) return;
  }
  info.GetReturnValue().Set(array);
}

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  InstallStyleDeclarationMembers<InlineStyleDeclaration>(isolate, world, t, signature);
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &NamedGetter, &NamedSetter, &NamedQuery, nullptr, &NamedEnumerator, {},
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
}

v8::Local<v8::FunctionTemplate> DeclarationTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &InlineStyleDeclaration::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

const WrapperTypeRecord InlineStyleDeclaration::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &DeclarationTemplate,     nullptr, nullptr, nullptr,
    "CSSStyleDeclaration",  kWrapperClassIdOther << 1};

}  // namespace engine
