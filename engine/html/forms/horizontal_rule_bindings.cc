// The script interface of the horizontal rule element, HTMLHRElement (align, color, noShade,
// size, width), a reflection of its attributes. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_names.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/forms/option_group_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// Flags shared by the accessor entries below: each sits on the prototype and is installed in the
// main world as well as in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// Named arrays rather than literals, because ReflectedAttributes, Name, Get and Set take them as
// template arguments and C++ does not allow a string literal there.
constexpr char kRule[] = "HTMLHRElement";
constexpr char kAlign[] = "align";
constexpr char kColor[] = "color";
constexpr char kSize[] = "size";
constexpr char kWidth[] = "width";
constexpr char kNoShade[] = "noshade";

using RuleReflected = element_bindings::ReflectedAttributes<HorizontalRuleElement, kRule>;

// Presence alone decides: an element written with noshade="false" still reads true.
void NoShadeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* rule = HolderOf<HorizontalRuleElement>(info)) {
    info.GetReturnValue().Set(rule->HasAttribute(RuleReflected::Name<kNoShade>()));
  }
}

void NoShadeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* rule = HolderOf<HorizontalRuleElement>(info);
  // A receiver that is no rule element, or a call without an argument, leaves the attribute as it
  // was.
  if (rule == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kRule, "noShade");
  const bool on = ConvertToBoolean(info.GetIsolate(), info[0], errors);
  // Checked before the attribute is touched, so a failed conversion changes nothing.
  if (errors.HadError()) return;
  if (on) {
    RefString empty;
    MakeRefString(&empty, "");
    rule->SetAttribute(RuleReflected::Name<kNoShade>(), empty);
  } else {
    (void)rule->RemoveAttribute(RuleReflected::Name<kNoShade>());
  }
}

// The first column is the property name that scripts see. It differs from the attribute for
// noShade, whose attribute is the lower-case "noshade".
const MemberEntry kRuleAccessors[] = {
    {"align", &RuleReflected::Get<kAlign>, &RuleReflected::Set<kAlign>, nullptr, nullptr, kReader},
    {"color", &RuleReflected::Get<kColor>, &RuleReflected::Set<kColor>, nullptr, nullptr, kReader},
    {"noShade", &NoShadeGetter, &NoShadeSetter, nullptr, nullptr, kReader},
    {"size", &RuleReflected::Get<kSize>, &RuleReflected::Set<kSize>, nullptr, nullptr, kReader},
    {"width", &RuleReflected::Get<kWidth>, &RuleReflected::Set<kWidth>, nullptr, nullptr, kReader},
};

void InstallRule(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kRule, kRuleAccessors,
                                              std::size(kRuleAccessors), nullptr, 0);
}

// InstallRule is handed over as a callback, to fill the template when the lookup for this isolate
// and world has to create one.
v8::Local<v8::FunctionTemplate> RuleTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &HorizontalRuleElement::kWrapperTypeRecord,
                                       &InstallRule);
}

}  // namespace

// Ties the element class to RuleTemplate and, through the last entry, to the record of
// HtmlElement, the interface it inherits from.
const WrapperTypeRecord HorizontalRuleElement::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &RuleTemplate,
    nullptr,
    &TraceNodeWrappersOf,
    nullptr,
    "HTMLHRElement",
    kWrapperClassIdNode << 1,
    &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
