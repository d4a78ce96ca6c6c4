// The script interface of a rule's declaration block (rule.style): getPropertyValue,
// getPropertyPriority, setProperty, removeProperty, item, cssText, length and parentRule.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/css/cssom/rule_property_set_declaration.h"
#include "engine/css/cssom/rule_wrapper.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterfaceName[] = "CSSStyleDeclaration";

RulePropertySetDeclaration* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<RulePropertySetDeclaration*>(NativeOfWrapper(info.Holder()));
}

// The string argument at `index`: a type error when it is missing, unless `optional`.
bool TextArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index, bool optional,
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

void GetPropertyValueMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName,
                           "getPropertyValue");
  RefString name;
  if (!TextArgument(info, 0, false, &errors, &name)) return;
  SetReturnString(info.GetReturnValue(), Holder(info)->GetPropertyValue(name));
}

void GetPropertyPriorityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName,
                           "getPropertyPriority");
  RefString name;
  if (!TextArgument(info, 0, false, &errors, &name)) return;
  SetReturnString(info.GetReturnValue(), Holder(info)->GetPropertyPriority(name));
}

void SetPropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "setProperty");
  RefString name;
  RefString value;
  RefString priority;
  if (!TextArgument(info, 0, false, &errors, &name) ||
      !TextArgument(info, 1, false, &errors, &value) ||
      !TextArgument(info, 2, true, &errors, &priority)) {
    return;
  }
  Holder(info)->SetProperty(name, value, priority);
}

void RemovePropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "removeProperty");
  RefString name;
  if (!TextArgument(info, 0, false, &errors, &name)) return;
  SetReturnString(info.GetReturnValue(), Holder(info)->RemoveProperty(name));
}

void ItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "item");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  uint32_t index = info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  SetReturnString(info.GetReturnValue(), Holder(info)->Item(index));
}

void CssTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder(info)->CssText());
}

void CssTextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "cssText");
  RefString text;
  if (!TextArgument(info, 0, false, &errors, &text)) return;
  Holder(info)->SetCssText(text);
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnUnsigned32(info.GetReturnValue(), Holder(info)->Length());
}

void ParentRuleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RuleWrapper* rule = Holder(info)->parent_rule();
  if (rule == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(rule, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kAccessors[] = {
    {"cssText", &CssTextGetter, &CssTextSetter, nullptr, nullptr, kReader},
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
    {"parentRule", &ParentRuleGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kMethods[] = {
    {"getPropertyValue", &GetPropertyValueMethod, 1, kMethod},
    {"getPropertyPriority", &GetPropertyPriorityMethod, 1, kMethod},
    {"setProperty", &SetPropertyMethod, 2, kMethod},
    {"removeProperty", &RemovePropertyMethod, 1, kMethod},
    {"item", &ItemMethod, 1, kMethod},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> DeclarationTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world,
                                       &RulePropertySetDeclaration::kWrapperTypeRecord, &Install);
}

}  // namespace

const WrapperTypeRecord RulePropertySetDeclaration::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &DeclarationTemplate,     nullptr, nullptr, nullptr,
    kInterfaceName,         kWrapperClassIdOther << 1};

}  // namespace engine
