// The script interfaces of the horizontal rule and font elements: HTMLHRElement (align, color,
// noShade, size, width) and HTMLFontElement (color, face, size), each a reflection of its
// attributes. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_names.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/font_element.h"
#include "engine/html/forms/option_group_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// Despite its name, this mask serves every accessor row below, those with setters included. It
// puts the accessor on the prototype, in the main world and in the other worlds alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// These are named arrays with static storage because some are passed as template arguments, where
// C++ accepts no string literal. A new reflected attribute therefore needs its own constant here.
constexpr char kRule[] = "HTMLHRElement";
constexpr char kFont[] = "HTMLFontElement";
constexpr char kAlign[] = "align";
constexpr char kColor[] = "color";
constexpr char kSize[] = "size";
constexpr char kWidth[] = "width";
constexpr char kFace[] = "face";
// The content attribute is all lower case, while scripts see the property as noShade. The
// accessors use this spelling for the attribute, and the table and the error context use the
// other.
constexpr char kNoShade[] = "noshade";

using RuleReflected = element_bindings::ReflectedAttributes<HorizontalRuleElement, kRule>;
using FontReflected = element_bindings::ReflectedAttributes<FontElement, kFont>;

// The answer is the attribute's presence, and its text is never read, so noshade="false" still
// gives true. When no rule element is found for the receiver, no return value is set and the
// script gets undefined.
void NoShadeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* rule = HolderOf<HorizontalRuleElement>(info)) {
    info.GetReturnValue().Set(rule->HasAttribute(RuleReflected::Name<kNoShade>()));
  }
}

// Setting true writes the attribute and setting false removes it, which is the state NoShadeGetter
// reads back. A missing holder or argument ends the call before any conversion.
void NoShadeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* rule = HolderOf<HorizontalRuleElement>(info);
  if (rule == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kRule, "noShade");
  const bool on = ConvertToBoolean(info.GetIsolate(), info[0], errors);
  // The element is touched only after the conversion has succeeded, so a failed assignment leaves
  // the attribute as it was.
  if (errors.HadError()) return;
  if (on) {
    // Only presence counts for the getter. Setting true on a rule that already has the attribute
    // replaces its old text.
    RefString empty;
    MakeRefString(&empty, "");
    rule->SetAttribute(RuleReflected::Name<kNoShade>(), empty);
  } else {
    (void)rule->RemoveAttribute(RuleReflected::Name<kNoShade>());
  }
}

// Each row ties a script name to its getter and setter. Only noShade has handwritten ones, because
// it is a boolean and goes by presence; the other four come from the shared reflection template.
const MemberEntry kRuleAccessors[] = {
    {"align", &RuleReflected::Get<kAlign>, &RuleReflected::Set<kAlign>, nullptr, nullptr, kReader},
    {"color", &RuleReflected::Get<kColor>, &RuleReflected::Set<kColor>, nullptr, nullptr, kReader},
    {"noShade", &NoShadeGetter, &NoShadeSetter, nullptr, nullptr, kReader},
    {"size", &RuleReflected::Get<kSize>, &RuleReflected::Set<kSize>, nullptr, nullptr, kReader},
    {"width", &RuleReflected::Get<kWidth>, &RuleReflected::Set<kWidth>, nullptr, nullptr, kReader},
};

// The color and size constants are shared with the rule table, but these accessors are separate
// instantiations bound to FontElement and kFont, so the two interfaces do not mix.
const MemberEntry kFontAccessors[] = {
    {"color", &FontReflected::Get<kColor>, &FontReflected::Set<kColor>, nullptr, nullptr, kReader},
    {"face", &FontReflected::Get<kFace>, &FontReflected::Set<kFace>, nullptr, nullptr, kReader},
    {"size", &FontReflected::Get<kSize>, &FontReflected::Set<kSize>, nullptr, nullptr, kReader},
};

void InstallRule(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  // The row count is taken from the array itself, so a row can be added without changing this
  // call.
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kRule, kRuleAccessors,
                                              std::size(kRuleAccessors), nullptr, 0);
}

void InstallFont(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kFont, kFontAccessors,
                                              std::size(kFontAccessors), nullptr, 0);
}

// This function and the type record refer to each other: the record holds this function's address,
// and this function passes on the record's. Only addresses are exchanged, so it does not matter
// that the record is defined further down.
v8::Local<v8::FunctionTemplate> RuleTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &HorizontalRuleElement::kWrapperTypeRecord,
                                       &InstallRule);
}

v8::Local<v8::FunctionTemplate> FontTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FontElement::kWrapperTypeRecord,
                                       &InstallFont);
}

}  // namespace

// The interface name is written out again here, apart from kRule, which setup and error messages
// use; a rename has to change both.
const WrapperTypeRecord HorizontalRuleElement::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &RuleTemplate,
    nullptr,
    &TraceNodeWrappersOf,
    nullptr,
    "HTMLHRElement",
    kWrapperClassIdNode << 1,
    &HtmlElement::kWrapperTypeRecord};

// The link to HtmlElement's record is only an address, so it does not depend on that record being
// initialized first.
const WrapperTypeRecord FontElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                           &FontTemplate,
                                                           nullptr,
                                                           &TraceNodeWrappersOf,
                                                           nullptr,
                                                           "HTMLFontElement",
                                                           kWrapperClassIdNode << 1,
                                                           &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
