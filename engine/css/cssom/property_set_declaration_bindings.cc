// The script interface of every style declaration (CSSStyleDeclaration): an element's inline
// style, a rule's or a keyframe's declaration block, a standalone one and a computed one
// (getComputedStyle) share one interface object and prototype. Each member looks at the record
// of its holder's native object: a computed declaration's members are its own read-only ones
// (computed_style_declaration_members.h), every other declaration's are the property set's
// (style_declaration_members.h). With them: named access to the properties (style.color),
// indexed reads of the listed names with iteration, and parentRule (null for an inline style and
// for a computed declaration).

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/cssom/computed_style_declaration_members.h"
#include "engine/css/cssom/property_set_declaration.h"
#include "engine/dom/script_interfaces/style_declaration_members.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

namespace members = style_declaration_members;
namespace computed = computed_declaration_members;

// Whether `holder` wraps a computed declaration; every other holder of the interface wraps a
// property set's declaration.
bool IsComputed(v8::Local<v8::Object> holder) {
  WrappableObject* native = NativeOfWrapper(holder);
  return native != nullptr &&
         native->GetWrapperTypeRecord() == &ComputedStyleDeclaration::kWrapperTypeRecord;
}

template <v8::FunctionCallback kSet, v8::FunctionCallback kComputed>
void ByRecord(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (IsComputed(info.Holder())) {
    kComputed(info);
  } else {
    kSet(info);
  }
}

PropertySetDeclaration* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<PropertySetDeclaration*>(NativeOfWrapper(info.Holder()));
}

void ParentRuleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* rule = IsComputed(info.Holder()) ? nullptr : Holder(info)->ParentRuleObject();
  if (rule == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(rule, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void NamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (IsComputed(info.Holder())) {
    computed::NamedGetter(name, info);
  } else {
    members::NamedGetter<PropertySetDeclaration>(name, info);
  }
}

void NamedSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (IsComputed(info.Holder())) {
    computed::NamedSetter(name, value, info);
  } else {
    members::NamedSetter<PropertySetDeclaration>(name, value, info);
  }
}

void NamedQuery(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Integer>& info) {
  if (IsComputed(info.Holder())) {
    computed::NamedQuery(name, info);
  } else {
    members::NamedQuery(name, info);
  }
}

void NamedEnumerator(const v8::PropertyCallbackInfo<v8::Array>& info) {
  if (IsComputed(info.Holder())) {
    computed::NamedEnumerator(info);
  } else {
    members::NamedEnumerator(info);
  }
}

// style[i]: the name of the i-th listed property; past the end the lookup goes on as usual.
void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (IsComputed(info.Holder())) {
    computed::IndexedGetter(index, info);
    return;
  }
  auto* declaration = static_cast<PropertySetDeclaration*>(NativeOfWrapper(info.Holder()));
  if (index >= declaration->Length()) return;
  SetReturnString(info.GetReturnValue(), declaration->Item(index));
}

using Set = PropertySetDeclaration;

const MemberEntry kAccessors[] = {
    {"cssText", &ByRecord<&members::CssTextGetter<Set>, &computed::CssTextGetter>,
     &ByRecord<&members::CssTextSetter<Set>, &computed::CssTextSetter>, nullptr, nullptr, kReader},
    {"length", &ByRecord<&members::LengthGetter<Set>, &computed::LengthGetter>, nullptr, nullptr,
     nullptr, kReader},
    {"parentRule", &ParentRuleGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kMethods[] = {
    {"getPropertyValue",
     &ByRecord<&members::GetPropertyValueMethod<Set>, &computed::GetPropertyValueMethod>, 1,
     kMethod},
    {"getPropertyPriority",
     &ByRecord<&members::GetPropertyPriorityMethod<Set>, &computed::GetPropertyPriorityMethod>, 1,
     kMethod},
    {"getPropertyShorthand",
     &ByRecord<&members::GetPropertyShorthandMethod<Set>, &computed::GetPropertyShorthandMethod>, 1,
     kMethod},
    {"isPropertyImplicit",
     &ByRecord<&members::IsPropertyImplicitMethod<Set>, &computed::IsPropertyImplicitMethod>, 1,
     kMethod},
    {"setProperty", &ByRecord<&members::SetPropertyMethod<Set>, &computed::SetPropertyMethod>, 2,
     kMethod},
    {"removeProperty",
     &ByRecord<&members::RemovePropertyMethod<Set>, &computed::RemovePropertyMethod>, 1, kMethod},
    {"item", &ByRecord<&members::ItemMethod<Set>, &computed::ItemMethod>, 1, kMethod},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kStyleDeclarationInterfaceName, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &NamedGetter, &NamedSetter, &NamedQuery, nullptr, &NamedEnumerator, {},
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
}

}  // namespace

v8::Local<v8::FunctionTemplate> StyleDeclarationInterfaceTemplate(v8::Isolate* isolate,
                                                                  const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &PropertySetDeclaration::kWrapperTypeRecord,
                                       &Install);
}

const WrapperTypeRecord PropertySetDeclaration::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,         &StyleDeclarationInterfaceTemplate, nullptr, nullptr, nullptr,
    kStyleDeclarationInterfaceName, kWrapperClassIdOther << 1};

}  // namespace engine
