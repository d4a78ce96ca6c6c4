// The script interface of every style declaration (CSSStyleDeclaration): an element's inline
// style, a rule's or a keyframe's declaration block and a standalone one share it. The members
// every declaration has (style_declaration_members.h), named access to the properties
// (style.color) and parentRule (null for an inline style).

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/css/cssom/property_set_declaration.h"
#include "engine/dom/script_interfaces/style_declaration_members.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

PropertySetDeclaration* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<PropertySetDeclaration*>(NativeOfWrapper(info.Holder()));
}

void ParentRuleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* rule = Holder(info)->ParentRuleObject();
  if (rule == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(rule, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kAccessors[] = {
    {"parentRule", &ParentRuleGetter, nullptr, nullptr, nullptr, kReader},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kStyleDeclarationInterfaceName, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  InstallStyleDeclarationMembers<PropertySetDeclaration>(isolate, world, t, signature);
  InstallStyleDeclarationNamedAccess<PropertySetDeclaration>(t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> DeclarationTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &PropertySetDeclaration::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

const WrapperTypeRecord PropertySetDeclaration::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,         &DeclarationTemplate,     nullptr, nullptr, nullptr,
    kStyleDeclarationInterfaceName, kWrapperClassIdOther << 1};

}  // namespace engine
