// The script interface of an element's accessibility properties (element.accessibleNode): one
// nullable string property per code; reading gives the value script set (null when none), and
// setting stores it, a null included.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/nodes/accessible_element_properties.h"

namespace engine {
namespace {

constexpr char kInterface[] = "AccessibleNode";

AccessibleElementProperties* HolderProperties(v8::Local<v8::Object> holder) {
  return static_cast<AccessibleElementProperties*>(NativeOfWrapper(holder));
}

// The script name of each code, in code order.
constexpr const char* kPropertyNames[kAccessiblePropertyCount] = {
    "autocomplete", "checked",  "current", "hasPopUp",        "invalid",
    "keyShortcuts", "label",    "live",    "orientation",     "placeholder",
    "pressed",      "relevant", "role",    "roleDescription",
};

template <int32_t kCode>
void PropertyGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString value;
  if (!HolderProperties(info.Holder())->Find(kCode, &value) || value.IsNull()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(value)));
}

// FIXME: the document's accessibility cache is told of the change once the engine has one.
template <int32_t kCode>
void PropertySetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kPropertyNames[kCode]);
  RefString value;
  if (!info[0]->IsNullOrUndefined()) {
    value = ConvertToRefString(info.GetIsolate(), info[0], errors);
    if (errors.HadError()) return;
  }
  HolderProperties(info.Holder())->SetString(kCode, value);
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

#define KILN_PROPERTY(code) \
  { kPropertyNames[code], &PropertyGetter<code>, &PropertySetter<code>, nullptr, nullptr, kReader }
const MemberEntry kAccessors[] = {
    KILN_PROPERTY(0),  KILN_PROPERTY(1),  KILN_PROPERTY(2),  KILN_PROPERTY(3),  KILN_PROPERTY(4),
    KILN_PROPERTY(5),  KILN_PROPERTY(6),  KILN_PROPERTY(7),  KILN_PROPERTY(8),  KILN_PROPERTY(9),
    KILN_PROPERTY(10), KILN_PROPERTY(11), KILN_PROPERTY(12), KILN_PROPERTY(13),
};
#undef KILN_PROPERTY
static_assert(std::size(kAccessors) == kAccessiblePropertyCount);

void InstallProperties(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterface, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> PropertiesTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &AccessibleElementProperties::kWrapperTypeRecord, &InstallProperties);
}

}  // namespace

extern const WrapperTypeRecordBinding kAccessibleElementPropertiesRecordBinding;
const WrapperTypeRecordBinding kAccessibleElementPropertiesRecordBinding(AccessibleElementProperties::kWrapperTypeRecord, &PropertiesTemplate);

}  // namespace engine
