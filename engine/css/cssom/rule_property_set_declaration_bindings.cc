// The script interface of a rule's declaration block (rule.style): the members every declaration
// has (style_declaration_members.h), named access to the properties (rule.style.color) and
// parentRule.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/css/cssom/rule_property_set_declaration.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/dom/script_interfaces/style_declaration_members.h"

namespace engine {
namespace {

// The accessor sits on the prototype and is defined for the main world and the other worlds alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// Nothing checks the cast: it relies on the accessor being defined with a signature made from this
// interface's template, by which V8 refuses other receivers.
RulePropertySetDeclaration* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<RulePropertySetDeclaration*>(NativeOfWrapper(info.Holder()));
}

// A declaration without a parent rule answers null to script; an unset return value would read as
// undefined.
void ParentRuleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RuleWrapper* rule = Holder(info)->parent_rule();
  if (rule == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(rule, info.Holder(), info.GetIsolate());
  // An empty handle means no wrapper was made, and the return value is then left alone.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kAccessors[] = {
    {"parentRule", &ParentRuleGetter, nullptr, nullptr, nullptr, kReader},
};

// The interface has no parent, hence the empty handle. The shared members are instantiated for
// this class and call its methods directly; parentRule is the one member added here. The signature
// has to exist before the members defined with it.
void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kStyleDeclarationInterfaceName, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  InstallStyleDeclarationMembers<RulePropertySetDeclaration>(isolate, world, t, signature);
  InstallStyleDeclarationNamedAccess<RulePropertySetDeclaration>(t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> DeclarationTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world,
                                       &RulePropertySetDeclaration::kWrapperTypeRecord, &Install);
}

}  // namespace

// Install gives the template this same interface name, so the two have to change together.
const WrapperTypeRecord RulePropertySetDeclaration::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,         &DeclarationTemplate,     nullptr, nullptr, nullptr,
    kStyleDeclarationInterfaceName, kWrapperClassIdOther << 1};

}  // namespace engine
